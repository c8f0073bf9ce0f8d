/* COUNT.H: running counts of lines, words and characters. */
struct tally {
    long lines, words, chars;
    int inword;
};

void tallyinit(struct tally *t);
void tallychar(struct tally *t, int c);
