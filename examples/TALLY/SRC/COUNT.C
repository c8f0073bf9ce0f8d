/* COUNT.C: the counting of one character at a time. */
#include "COUNT.H"

void tallyinit(struct tally *t)
{
    t->lines = t->words = t->chars = 0;
    t->inword = 0;
}

void tallychar(struct tally *t, int c)
{
    int blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';

    t->chars++;
    if (c == '\n')
        t->lines++;
    if (!blank && !t->inword)
        t->words++;
    t->inword = !blank;
}
