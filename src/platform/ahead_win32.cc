// Status queries made ahead on a Windows host: not made; every query is the make's own.
#include "platform/ahead.h"

namespace dosmake {

void aheadstart() {}
void aheadname(const char*) {}
void aheadguess(const char*) {}
void aheadwalk() {}

}  // namespace dosmake
