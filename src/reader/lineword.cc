// The directory a word of a makefile line may have after it.
#include "reader/lineword.h"

#include <cstring>

namespace dosmake {

static char emptydir[1];

char* splitdir(char* word) {
  size_t len = std::strlen(word);
  if (len == 0 || word[len - 1] != '>') return emptydir;
  char* close = word + len - 1;
  char* open = close;
  while (open != word && *--open != '<') {
  }
  if (*open != '<') return emptydir;
  *open = 0;
  // "x.c<src>" gives "src\", "x.c<c:>" gives "c:", "x.c<src/>" gives "src/".
  char before = close[-1];
  if (close - 1 != open && (before == ':' || before == '\\' || before == '/'))
    *close = 0;
  else
    *close = '\\';
  return open + 1;
}

}  // namespace dosmake
