/*
 * Prints one greeting line built from the two strings word() supplies.
 */
#include <stdio.h>
#include "words.h"

int main(void)
{
    printf("%s, %s!\n", word(0), word(1));
    return 0;
}
