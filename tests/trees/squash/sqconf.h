/* Mask that sq_pack and sq_unpack must share, or unpacking won't restore the value. */
#define SQ_TAG 0x5a
