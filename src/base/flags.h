// The run flags and the include directories: set from the command line, read by every subsystem.
#pragma once

#include <cstdint>

namespace dosmake {

extern int16_t traceflag;    // -=
extern int16_t usageflag;    // -?, -h, or a bad option
extern int16_t autodepflag;  // -a
extern int16_t autodepread;  // the last of .autodepend and .noautodepend read was .autodepend
extern int16_t noexecflag;   // -n
extern int16_t silentflag;   // -s
extern int16_t keepflag;     // keep going after a failed target (DOSMAKE_KEEPGOING, -k)

// A line read in the base dialect held a form that the extended dialect reads (a directive word
// of its own, a bare !include name, an inline file, a dot-directive, a second dependency line):
// a run that then fails in reading hints at the switch.
extern int16_t laterform;

extern const char* makefilename;  // "makefile" until -f names another

struct incdir {
  incdir* next;
  const char* dir;  // as written, with '/' appended where a name cannot follow directly
};
extern incdir* incdirs;

// Clears the run flags and the include directories; the makefile name is "makefile" again.
void flagsreset();

}  // namespace dosmake
