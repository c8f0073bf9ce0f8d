// The words a host program receives on a Windows host: DOS names are the host's own, so words
// pass as written and a program's runtime splits its command tail itself.
#include <cstring>

#include "platform/argmap.h"

namespace dosmake {

bool argword(const char* word, char* out, unsigned n) {
  size_t len = std::strlen(word);
  if (len + 1 > n) return false;
  std::memcpy(out, word, len + 1);
  return true;
}

void argline(char* line) {}

bool argmapoff(char** env) {
  return true;
}

}  // namespace dosmake
