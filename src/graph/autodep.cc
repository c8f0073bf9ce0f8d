// The object-file dependency check (not yet built: every object file is judged by its times).
#include "graph/autodep.h"

namespace dosmake {

uint32_t autodepend(const char*) {
  return 0;
}
int readrecord(int, unsigned char*) {
  return 0;
}

}  // namespace dosmake
