#include <string.h>
#include "ROMAN.H"

static const int values[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
static const char *digits[] = {"M", "CM", "D", "CD", "C", "XC", "L", "XL", "X", "IX", "V",
                               "IV", "I"};

char *roman(int n, char *buf)
{
    int i;
    buf[0] = 0;
    for (i = 0; i < 13; i++)
        while (n >= values[i]) {
            strcat(buf, digits[i]);
            n -= values[i];
        }
    return buf;
}
