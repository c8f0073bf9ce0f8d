#include <stdio.h>
#include <stdlib.h>
#include "roman.h"

int main(int argc, char *argv[])
{
    char buf[20];
    int i;
    for (i = 1; i < argc; i++) {
        int n = atoi(argv[i]);
        if (n < 1 || n > 3999) {
            printf("%s: out of range\n", argv[i]);
            return 1;
        }
        printf("%d = %s\n", n, roman(n, buf));
    }
    return 0;
}
