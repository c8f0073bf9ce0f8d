// Blanks, switches and letter case in command arguments.
#include "doscmd/words.h"

#include "platform/dosname.h"

namespace doscmd {

char* skipblanks(char* s) {
  while (*s == ' ' || *s == '\t') ++s;
  return s;
}

static bool isletter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isswitch(const char* word) {
  if (word[0] != '/') return false;
  const char* p = word + 1;
  // The optional '-' is stepped over first, so "/-y" is judged by its 'y'; "/-" alone leaves no
  // letter and fails.
  if (*p == '-') ++p;
  return isletter(p[0]) && !p[1];
}

bool samestart(const char* a, const char* b, unsigned n) {
  for (unsigned i = 0; i < n; ++i) {
    if (dosmake::doslower(a[i]) != dosmake::doslower(b[i])) return false;
    // Both characters are equal here, so a zero ends both words; going on would read past them.
    if (!a[i]) return true;
  }
  return true;
}

bool sameword(const char* a, const char* b) {
  // The largest count leaves the terminating zero to end the comparison.
  return samestart(a, b, ~0u);
}

}  // namespace doscmd
