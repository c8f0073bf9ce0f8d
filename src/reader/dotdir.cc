// Dot-directives that find files: .suffixes orders the implicit-rule search, .path.EXT lists
// where files of an extension are searched for.
#include "reader/dotdir.h"

#include <cstring>

#include "driver/diag.h"
#include "driver/options.h"
#include "graph/locate.h"
#include "macros/expand.h"

namespace dosmake {

namespace {

bool isblank(char c) {
  return c == ' ' || c == '\t';
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text after word at the start of line when it begins with it, ignoring case; else null.
char* after(char* line, const char* word) {
  for (; *word; line++, word++)
    if (lower(*line) != *word) return nullptr;
  return line;
}

// ".suffixes: .c .asm": the word, blanks, ":" and the list.
bool suffixesline() {
  char* p = after(linebuf, ".suffixes");
  if (!p || (*p && *p != ':' && !isblank(*p))) return false;
  if (traceflag) message("dotdirective(.suffixes)\n");
  while (isblank(*p)) p++;
  if (*p != ':') {
    error("Command syntax error");
    return true;
  }
  setsuffixes(p + 1);
  return true;
}

// ".path.obj = obj;lib": without its "=" the line is the rule from the extension "path".
bool pathline() {
  char* ext = after(linebuf, ".path.");
  if (!ext) return false;
  char* end = ext;
  while (*end && *end != '=' && !isblank(*end)) end++;
  char* p = end;
  while (isblank(*p)) p++;
  if (*p != '=') return false;
  char* value = p + 1;
  if (*value == ' ') value++;  // one blank after the "=" belongs to it, as for a macro
  *end = 0;
  for (char* c = ext; *c; c++) *c = lower(*c);
  if (traceflag) message("dotdirective(.path.%s)\n", ext);
  setpath(ext, value);
  return true;
}

}  // namespace

bool interpdot() {
  return linebuf[0] == '.' && (suffixesline() || pathline());
}

}  // namespace dosmake
