#include <stdio.h>
#include "..\inc\calc.h"
#include <zlib.h>

int main()
{
    if (add(40, 2) != 42) return 1;
    printf("%s passed\n", ZLIB_VERSION);
    return 0;
}
