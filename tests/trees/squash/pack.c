/*
 * Packs a value by XOR with SQ_TAG, which sq_unpack undoes.
 */
#include "squash.h"

int sq_pack(int c)
{
    return c ^ SQ_TAG;
}
