/*
 * Checks that unpacking reverses packing for one character, exiting with 1 if not.
 */
#include <stdio.h>
#include "squash.h"

int main()
{
    if (sq_unpack(sq_pack('x')) != 'x') return 1;
    printf("squash ok, crc %u\n", sq_crc("squash"));
    return 0;
}
