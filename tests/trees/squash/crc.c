/*
 * Hashes a string by multiplying by 31 and adding each byte: "ab" gives 97 * 31 + 98 = 3105, an
 * empty string 0.
 */
#include "squash.h"

unsigned sq_crc(const char *s)
{
    unsigned crc = 0;
    while (*s) crc = crc * 31 + (unsigned char)*s++;
    return crc;
}
