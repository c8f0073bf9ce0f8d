// Dot-directives of the extended dialect: the word after the leading ".", its trace, its syntax;
// the search lists (.path.EXT) and the order of the rule search (.suffixes).
#include "reader/dotdir.h"

#include "base/diag.h"
#include "base/flags.h"
#include "base/input.h"
#include "graph/graph.h"
#include "graph/paths.h"
#include "macros/expand.h"
#include "platform/dosname.h"
#include "reader/lineword.h"

namespace dosmake {

namespace {

// When the line begins with "." and word (ignoring case) followed by anything but a letter,
// returns the rest of the line after the word, else null.
const char* afterword(const char* word) {
  const char* p = linebuf + 1;
  for (; *word; ++word, ++p)
    if (doslower(*p) != *word) return nullptr;
  char next = doslower(*p);
  if (next >= 'a' && next <= 'z') return nullptr;
  return p;
}

// ".suffixes: .c .asm": the word, blanks, an optional ":" and the list.
void suffixesline(const char* p) {
  if (traceflag) message("dotdirective(.suffixes)\n");
  while (isblank(*p)) p++;
  if (*p == ':') p++;
  setsuffixes(p);
}

// ".precious: lib.lib": the word, blanks, an optional ":", then names read as dependency words
// are marked: a failed or interrupted command never deletes them.
void preciousline(char* p) {
  if (traceflag) message("dotdirective(.precious)\n");
  while (isblank(*p)) p++;
  if (*p == ':') p++;
  for (;;) {
    while (*p == ' ') p++;
    if (!*p) break;
    char* word = p;
    while (*p && *p != ' ') p++;
    if (*p) *p++ = 0;
    word = unquote(word);
    char* dir = splitdir(word);
    if (traceflag) message("precious(%s)\n", word);
    markprecious(word, dir);
  }
}

// ".path.obj = obj;lib", ext after the second dot: without its "=" the line is not one of these
// but the rule from the extension "path" (".path.c:"). Returns 1 when it was taken.
int pathline(const char* ext) {
  char* from = linebuf + (ext - linebuf);
  char* end = from;
  while (*end && *end != '=' && !isblank(*end)) end++;
  char* p = end;
  while (isblank(*p)) p++;
  if (*p != '=') return 0;
  char* value = p + 1;
  if (*value == ' ') value++;  // one blank after the "=" belongs to it, as for a macro
  *end = 0;
  for (char* c = from; *c; c++) *c = doslower(*c);
  if (traceflag) message("dotdirective(.path.%s)\n", from);
  setpath(from, value);
  return 1;
}

}  // namespace

int dotdirective() {
  if (linebuf[0] != '.') return 0;
  // ".autodepend" and ".noautodepend" stand alone on their line (a trailing blank allowed).
  static const struct {
    const char* word;
    int16_t value;
  } switches[] = {{"autodepend", 1}, {"noautodepend", 0}, {"swap", -1}, {"noswap", -1}};
  for (const auto& w : switches) {
    const char* rest = afterword(w.word);
    if (!rest) continue;
    if (traceflag) message("dotdirective(.%s)\n", w.word);
    if (*rest == ' ') ++rest;
    if (*rest)
      error("Command syntax error");
    else if (w.value >= 0)
      autodepread = w.value;
    // .swap and .noswap ask a DOS make to swap itself out while commands run: nothing to do.
    return 1;
  }
  if (const char* rest = afterword("precious")) {
    preciousline(linebuf + (rest - linebuf));
    return 1;
  }
  if (const char* rest = afterword("suffixes")) {
    suffixesline(rest);
    return 1;
  }
  if (const char* rest = afterword("path"))
    if (*rest == '.') return pathline(rest + 1);
  return 0;
}

}  // namespace dosmake
