// Command-line options: the option table setting the run flags, -D/-U/-I/-f, the include-directory
// list, the usage text.
#pragma once

#include "base/flags.h"

namespace dosmake {

// Applies every leading "-" argument from argv[1] on; returns the first other argument or null.
char** parseargs(int argc, char** argv);

// Applies one option, given its text after the "-".
void setoption(const char* text);

// Applies an option that takes the rest of its argument (-D, -I, -U, -f).
void argoption(const char* text);

struct macro;

// Defines NAME=VALUE, or NAME as "1" when there is no '='; returns the macro.
macro* definearg(const char* s);

// Adds an include directory at the head of the list.
void inclib(const char* dir);

// A new copy of dir with '/' appended unless it is empty or ends in '/', '\' or ':'.
char* dirprefix(const char* dir);

// Reverses the include-directory list into command-line order.
void reverseinclibs();

// Writes the usage text and ends the run with status 0.
[[noreturn]] void usage();

}  // namespace dosmake
