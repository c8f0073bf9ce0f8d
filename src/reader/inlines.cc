// Inline files while reading: openers found in the stored command, content lines through the
// character reader, the rests of the closing lines appended to the command.
#include "reader/inlines.h"

#include <cstring>
#include <string>

#include "base/diag.h"
#include "base/flags.h"
#include "base/input.h"
#include "macros/dialect.h"
#include "macros/expand.h"

namespace dosmake {

namespace {

// The openers of text, in order, linked after *link; returns how many. "&&" before a blank or
// the end opens nothing, and an "&" right after a "$" is the macro "$&": "$&&|" is "$&" and "&|".
// ("$$" is no escape in commands, so "$$&&|" holds "$&" too.)
unsigned findopeners(const char* text, int32_t line, inlinenode** link) {
  unsigned n = 0;
  for (const char* p = text; *p; ++p) {
    if (p[0] != '&' || p[1] != '&' || !p[2] || p[2] == ' ') continue;
    if (p > text && p[-1] == '$') continue;
    inlinenode* in = static_cast<inlinenode*>(getmem(sizeof(inlinenode)));
    in->next = nullptr;
    in->delim = p[2];
    in->offset = static_cast<unsigned>(p - text);
    in->line = line;
    in->content = nullptr;
    in->count = 0;
    *link = in;
    link = &in->next;
    ++n;
    p += 2;
  }
  return n;
}

// Reads one line of the content into the line buffer, through the character reader; the result
// is the character that ended it (line feed or the end of the input).
int readline() {
  takecapacity(extended());  // the capacity and message of its command line
  clearline();
  int c;
  while ((c = nextch()) != '\n' && c != EOFCH) outch(c);
  return c;
}

// The content of one inline file up to its closing line; false at the end of the input, which is
// reported. The closing line's rest is appended to rests.
bool readcontent(inlinenode* in, std::string* rests) {
  cmdnode* last = nullptr;
  for (;;) {
    int end = readline();
    char* p = linebuf;
    if (*p == ' ') ++p;  // the blank standing for the indentation
    if (*p == in->delim) {
      rests->append(p + 1);
      if (traceflag) message("readinline(%c, %d)\n", in->delim, static_cast<int>(in->count));
      return true;
    }
    // A last line without its line end is content; the end of the input itself is not.
    if (end != EOFCH || *p) {
      last = addcommand(last, newstr(p));
      if (!in->content) in->content = last;
      ++in->count;
    }
    if (end == EOFCH) {
      error("Unexpected end of file in inline file started at line %ld", in->line);
      return false;
    }
  }
}

}  // namespace

void readinline(cmdnode* cmd, int32_t line) {
  if (!findopeners(cmd->text, line, &cmd->inlines)) return;
  std::string rests;
  for (inlinenode* in = cmd->inlines; in; in = in->next)
    if (!readcontent(in, &rests)) break;
  if (rests.empty()) return;
  // The rests join the command in the line buffer, under its capacity: what does not fit is cut,
  // with the overflow message in force given once.
  takecapacity(extended());
  clearline();
  for (const char* p = cmd->text; *p; ++p) outch(static_cast<unsigned char>(*p));
  for (char c : rests) outch(static_cast<unsigned char>(c));
  cmd->text = newstr(linebuf);
}

}  // namespace dosmake
