/*
 * Reverses sq_pack, since a second XOR with the same tag restores the value.
 */
#include "squash.h"

int sq_unpack(int c)
{
    return c ^ SQ_TAG;
}
