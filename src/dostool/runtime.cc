// The runtime table: the names of the DOS compilers' own startup modules and C runtime
// libraries, as the field's links name them. The host runtime does their work, so a link drops
// them when no file of that name is found.
#include <string>

#include "dostool/names.h"
#include "platform/dosname.h"

namespace dostool {

namespace {

// DOS patterns, matched ignoring case ('?' one character or none).
const char* const runtimes[] = {
    "c0?.obj", "c0??.obj", "c0?32.obj",  "setargv.obj", "wildargs.obj", "c?.lib",     "math?.lib",
    "emu.lib", "fp87.lib", "?libc?.lib", "?libc??.lib", "noeh?.lib",    "noeh32.lib",
};

}  // namespace

bool runtimename(const std::string& name, const char* ext) {
  std::string last = withext(name, ext).substr(lastpart(name));
  for (const char* pattern : runtimes)
    if (dosmake::wildmatch(pattern, last.c_str())) return true;
  return false;
}

}  // namespace dostool
