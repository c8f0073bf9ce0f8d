/*
 * Prints the system it was built for, chosen at compile time by whether UNIX is defined.
 */
#include <stdio.h>
#ifdef UNIX
#include <unistd.h>
#define SYSTEM "a host"
#else
#include <dos.h>
#define SYSTEM "DOS"
#endif

int main(void)
{
    printf("built for %s\n", SYSTEM);
    return 0;
}
