// The rule by which a command tail becomes words, the same on every host.
#include "platform/launch.h"

namespace dosmake {

int splitwords(char* s, char** words, int max) {
  int n = 0;
  char* p = s;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) return n;
    if (n == max) return -1;
    words[n++] = p;
    char* w = p;  // the word is copied down over the quotes it loses
    // A quote that begins the word groups and goes with its partner; any other quote stays, and
    // the blanks up to its partner stay in the word too.
    bool lead = *p == '"', quoted = lead;
    if (lead) ++p;
    for (; *p && (quoted || (*p != ' ' && *p != '\t')); ++p) {
      if (*p == '"') {
        quoted = !quoted;
        if (lead) {
          lead = false;
          continue;
        }
      }
      *w++ = *p;
    }
    bool end = !*p;
    *w = 0;
    if (end) return n;
    ++p;
  }
}

}  // namespace dosmake
