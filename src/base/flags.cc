// The run flags and the include directories.
#include "base/flags.h"

namespace dosmake {

int16_t traceflag;
int16_t usageflag;
int16_t autodepflag;
int16_t autodepread;
int16_t noexecflag;
int16_t silentflag;
int16_t laterform;
int16_t keepflag;

const char* makefilename = "makefile";
incdir* incdirs;

// Must match the initial values above, so a new flag needs its line here too. The directory list
// is only unlinked, not freed.
void flagsreset() {
  traceflag = usageflag = autodepflag = autodepread = noexecflag = silentflag = 0;
  laterform = 0;
  keepflag = 0;
  makefilename = "makefile";
  incdirs = nullptr;
}

}  // namespace dosmake
