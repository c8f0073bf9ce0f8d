/* TALLY: counts the lines, words and characters of its standard input. */
#include <stdio.h>
#include "COUNT.H"

int main(void)
{
    struct tally t;
    int c;

    tallyinit(&t);
    while ((c = getchar()) != EOF)
        tallychar(&t, c);
    printf("%ld lines, %ld words, %ld characters\n", t.lines, t.words, t.chars);
    return 0;
}
