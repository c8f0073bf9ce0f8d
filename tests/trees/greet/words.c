/*
 * Looks up a string by its position in a static table.
 */
#include "words.h"

static const char *words[] = {"Hello", "DOS"};

const char *word(int n)
{
    return words[n];
}
