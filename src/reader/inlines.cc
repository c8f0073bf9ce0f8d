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
// ("$$" is no escape in commands, so "$$&&|" holds "$&" too.) "<<" opens a file named by what
// follows it up to a blank or the end, possibly nothing; "$<<" is "$<" and "<".
unsigned findopeners(const char* text, int32_t line, inlinenode** link) {
  unsigned n = 0;
  for (const char* p = text; *p; ++p) {
    bool amp = p[0] == '&' && p[1] == '&' && p[2] && p[2] != ' ';
    bool named = p[0] == '<' && p[1] == '<';
    if (!amp && !named) continue;
    if (p > text && p[-1] == '$') continue;
    inlinenode* in = static_cast<inlinenode*>(getmem(sizeof(inlinenode)));
    in->next = nullptr;
    in->offset = static_cast<unsigned>(p - text);
    in->line = line;
    in->content = nullptr;
    in->count = 0;
    in->keep = false;
    if (amp) {
      in->delim = p[2];
      in->span = 3;
      in->name = nullptr;
    } else {
      const char* end = p + 2;
      while (*end && *end != ' ') ++end;
      in->delim = '<';
      in->span = static_cast<unsigned>(end - p);
      std::string name(p + 2, end);
      in->name = newstr(name.c_str());
    }
    *link = in;
    link = &in->next;
    ++n;
    p += in->span - 1;
  }
  return n;
}

// Reads one line of the content into the line buffer, through the character reader; the result
// is the character that ended it (line feed or the end of the input). A line that ends in "^"
// goes on with the next one, the "^" and the line end becoming one line feed.
int readline() {
  takecapacity(extended());  // the capacity and message of its command line
  clearline();
  int c;
  for (;;) {
    while ((c = nextch()) != '\n' && c != EOFCH) outch(c);
    if (c != '\n' || outpos == linebuf || outpos[-1] != '^') return c;
    outpos[-1] = '\n';
  }
}

bool isletter(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// After the "<<" of a closing line: blanks, then KEEP or NOKEEP (any case, then a blank or the
// end) sets keep; returns the rest, which joins the command.
const char* closingword(const char* p, bool* keep) {
  const char* q = p;
  while (*q == ' ') ++q;
  for (const char* word : {"keep", "nokeep"}) {
    size_t n = 0;
    while (word[n] && q[n] && (q[n] | 0x20) == word[n]) ++n;
    if (word[n] || isletter(q[n])) continue;
    if (word[0] == 'k') *keep = true;
    return q + n;
  }
  return p;
}

// The content of one inline file up to its closing line; false at the end of the input, which is
// reported. The closing line's rest is appended to rests.
bool readcontent(inlinenode* in, std::string* rests) {
  cmdnode* last = nullptr;
  for (;;) {
    int end = readline();
    char* p = linebuf;
    if (*p == ' ') ++p;  // the blank standing for the indentation
    bool closes = in->name ? p[0] == '<' && p[1] == '<' : *p == in->delim;
    if (closes) {
      rests->append(in->name ? closingword(p + 2, &in->keep) : p + 1);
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
