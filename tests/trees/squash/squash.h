/*
 * Declares the packing pair and the string hash, and passes SQ_TAG on to their sources.
 */
#include "sqconf.h"
int sq_pack(int c);
int sq_unpack(int c);
unsigned sq_crc(const char *s);
