// Command-line options: the run flags, -D/-U/-I/-f, the include-directory list, the usage text.
#pragma once

#include <cstdint>

namespace dosmake {

extern int16_t traceflag;    // -=
extern int16_t usageflag;    // -?, -h, or a bad option
extern int16_t autodepflag;  // -a
extern int16_t autodepread;  // the last of .autodepend and .noautodepend read was .autodepend
extern int16_t noexecflag;   // -n
extern int16_t silentflag;   // -s

extern const char* makefilename;  // "makefile" until -f names another

struct incdir {
  incdir* next;
  const char* dir;  // as written, with '/' appended where a name cannot follow directly
};
extern incdir* incdirs;

// Applies every leading "-" argument from argv[1] on; returns the first other argument or null.
char** parseargs(int argc, char** argv);

// Applies one option, given its text after the "-".
void setoption(const char* text);

// Applies an option that takes the rest of its argument (-D, -I, -U, -f).
void argoption(const char* text);

// Defines NAME=VALUE, or NAME as "1" when there is no '='.
void definearg(const char* s);

// Adds an include directory at the head of the list.
void inclib(const char* dir);

// A new copy of dir with '/' appended unless it is empty or ends in '/', '\' or ':'.
char* dirprefix(const char* dir);

// Reverses the include-directory list into command-line order.
void reverseinclibs();

// Writes the usage text and ends the run with status 0.
[[noreturn]] void usage();

}  // namespace dosmake
