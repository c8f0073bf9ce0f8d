/* main.c: greets the names given on the command line, or the world. */
#include "greet.h"

int main(int argc, char **argv) {
  int i;
  if (argc < 2) greet("world");
  for (i = 1; i < argc; i++) greet(argv[i]);
  return 0;
}
