// Status queries made ahead on a Windows host: not made; every query is the make's own.
#include "platform/ahead.h"

namespace dosmake {

void aheadstart() {}
uint32_t aheadname(const char*) {
  return 0;
}
uint32_t aheadguess(const char*) {
  return 0;
}
void aheadwalk() {}

}  // namespace dosmake
