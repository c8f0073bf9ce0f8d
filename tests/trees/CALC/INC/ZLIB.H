/* Not the compression library: the calculator's own version header, which the system's
   zlib.h must not replace. */
#define ZLIB_VERSION "calc 1.0"
