// Dot-directives of the extended dialect: the word after the leading ".", its trace, its syntax.
#include "reader/dotdir.h"

#include "base/diag.h"
#include "base/flags.h"
#include "macros/expand.h"

namespace dosmake {

namespace {

int lowerch(int c) {
  return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// When the line begins with "." and word (ignoring case) followed by anything but a letter,
// returns the rest of the line after the word, else null.
const char* afterword(const char* word) {
  const char* p = linebuf + 1;
  for (; *word; ++word, ++p)
    if (lowerch(static_cast<unsigned char>(*p)) != *word) return nullptr;
  int next = lowerch(static_cast<unsigned char>(*p));
  if (next >= 'a' && next <= 'z') return nullptr;
  return p;
}

}  // namespace

int dotdirective() {
  if (linebuf[0] != '.') return 0;
  // ".autodepend" and ".noautodepend" stand alone on their line (a trailing blank allowed).
  static const struct {
    const char* word;
    int16_t value;
  } switches[] = {{"autodepend", 1}, {"noautodepend", 0}};
  for (const auto& w : switches) {
    const char* rest = afterword(w.word);
    if (!rest) continue;
    if (traceflag) message("dotdirective(.%s)\n", w.word);
    if (*rest == ' ') ++rest;
    if (*rest)
      error("Command syntax error");
    else
      autodepread = w.value;
    return 1;
  }
  return 0;
}

}  // namespace dosmake
