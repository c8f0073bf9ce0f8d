#include <stdio.h>
#include "calc.h"
#include "zlib.h"

int main(void)
{
    printf("%s: 2+3=%d 2*3=%d\n", ZLIB_VERSION, add(2, 3), mul(2, 3));
    return 0;
}
