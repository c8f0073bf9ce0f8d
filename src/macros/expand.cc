// Macro expansion into the line buffer: the three entry points, values, names, file-name macros.
#include "macros/expand.h"

#include <cstring>

#include "base/diag.h"
#include "base/flags.h"
#include "base/input.h"
#include "base/path.h"
#include "macros/dialect.h"
#include "macros/table.h"

namespace dosmake {

char linebuf[LINEMAX + 1];
char* outpos = linebuf;
char namebuf[NAMESIZE];
int linecap = LINESIZE;

static bool onemessage;  // report an overflow once for the line
static bool overflowed;  // the line has reported its overflow

static const char* overflow = "Rule line too long";
static const char* Pullp = "";
static const char* Pullend;    // where the text being pulled ends early, or null: at its end
static const cmdnames* names;  // what $@ and $** stand for
static bool extfiles;          // $@ and $** are file-name macros in this expansion
static macro* current;

// The parts of the file name that the command being expanded takes its file-name macros from:
// cut to 8.3 in the base dialect, whole in the extended one.
static char fdrive[LONGSIZE], fdir[LONGSIZE], fbase[LONGSIZE], fext[LONGSIZE];

using reader = int (*)();

void expandreset() {
  clearline();
  namebuf[0] = 0;
  overflow = "Rule line too long";
  linecap = LINESIZE;
  onemessage = overflowed = false;
  Pullp = "";
  Pullend = nullptr;
  names = nullptr;
  extfiles = false;
  current = nullptr;
  fdrive[0] = fdir[0] = fbase[0] = fext[0] = 0;
}

void clearline() {
  outpos = linebuf;
  *outpos = 0;
}

void takecapacity(int on) {
  linecap = on ? LINEMAX : LINESIZE;
  onemessage = on != 0;
  overflowed = false;
}

void outfull() {
  if (!onemessage || !overflowed) {
    overflowed = true;
    error(overflow);
  }
}

static int pullch() {
  if (Pullp == Pullend || !*Pullp) return EOFCH;
  return static_cast<unsigned char>(*Pullp++);
}

static void putname() {
  for (const char* p = namebuf; *p; ++p) outch(static_cast<unsigned char>(*p));
}

// Reads a macro name up to ")" into the name buffer, without its outer blanks. On a line end or
// the end of the text the name read so far is written out and the result is EOFCH. A name
// longer than the buffer keeps its first 511 characters.
static int readmacroname(reader next) {
  int c;
  do c = next();
  while (c == ' ');
  int len = 0;
  for (; c != ')'; c = next()) {
    if (c == '\n' || c == EOFCH) {
      namebuf[len] = 0;
      putname();
      return EOFCH;
    }
    if (len < NAMESIZE - 1) namebuf[len++] = static_cast<char>(c);
  }
  while (len > 0 && namebuf[len - 1] == ' ') --len;
  namebuf[len] = 0;
  return ')';
}

static int readname(reader next) {
  int r = readmacroname(next);
  if (r == ')') current = findmacro(namebuf);
  return r;
}

static int expanddef(reader next) {
  int r = readmacroname(next);
  if (r == ')') outch(isdef(namebuf) ? '1' : '0');
  return r;
}

static bool filemacro(int c) {
  if (extfiles) {
    // "$**" is read before "$*".
    if (c == '@') {
      if (names && names->target)
        for (const char* p = names->target; *p; ++p) outch(static_cast<unsigned char>(*p));
      return true;
    }
    if (c == '*' && Pullp != Pullend && *Pullp == '*') {
      ++Pullp;
      if (names && names->dependencies) names->dependencies(names->arg);
      return true;
    }
  }
  switch (c) {
    case '*':
      mergepath(namebuf, fdrive, fdir, fbase, nullptr);
      break;
    case '<':
      mergepath(namebuf, fdrive, fdir, fbase, fext);
      break;
    case ':':
      mergepath(namebuf, fdrive, fdir, nullptr, nullptr);
      break;
    case '.':
      mergepath(namebuf, nullptr, nullptr, fbase, fext);
      break;
    case '&':
      std::strcpy(namebuf, fbase);
      break;
    default:
      return false;
  }
  putname();
  return true;
}

// Expands the value of the current macro in place. Inner references never see the file-name
// macros: only a macro used directly in a command does.
static void expandvalue(bool allowdef, bool allowfile) {
  macro* m = current;
  if (!m) return;
  const char* saved = Pullp;
  const char* savedend = Pullend;
  Pullp = m->value;
  Pullend = nullptr;
  if (traceflag) message("Pullp = %s", m->value);
  m->flags |= MACEXPANDING;
  int c = pullch();
  while (c != EOFCH) {
    if (c != '$') {
      outch(c);
      c = pullch();
      continue;
    }
    c = pullch();
    if (c == '(') {
      if (readname(pullch) == EOFCH) break;
      expandvalue(allowdef, false);
      c = pullch();
    } else if (allowdef && c == 'd') {
      int d = pullch();
      if (d == '(') {
        if (expanddef(pullch) == EOFCH) break;
        c = pullch();
      } else {
        outch('$');
        outch('d');
        c = d;
      }
    } else if (allowfile && filemacro(c)) {
      c = pullch();
    } else {
      outch('$');
    }
  }
  m->flags &= static_cast<uint8_t>(~MACEXPANDING);
  Pullp = saved;
  Pullend = savedend;
}

// Expands a line from the makefile stream, from its first character c to its line end.
static void expandline(int c, bool directive) {
  clearline();
  while (c != '\n' && c != EOFCH) {
    if (c != '$') {
      outch(c);
      c = nextch();
      continue;
    }
    c = nextch();
    if (c == '(') {
      if (readname(nextch) == EOFCH) return;
      if (current)
        expandvalue(directive, false);
      else if (directive)
        outch('0');
      c = nextch();
    } else if (directive && c == 'd') {
      int d = nextch();
      if (d == '(') {
        if (expanddef(nextch) == EOFCH) return;
        c = nextch();
      } else {
        outch('$');
        outch('d');
        c = d;
      }
    } else {
      outch('$');
    }
  }
}

void expanddirective(int c) {
  takecapacity(extended());
  overflow = "If statement too long";
  expandline(c, true);
}

void expandrule(int c) {
  takecapacity(extended());
  overflow = "Rule line too long";
  expandline(c, false);
}

// Expands the stored text from start up to end (null: its end) as a command, appending to the
// line buffer.
static void expandpart(const char* start, const char* end) {
  Pullp = start;
  Pullend = end;
  int c = pullch();
  while (c != EOFCH) {
    if (c != '$') {
      outch(c);
      c = pullch();
      continue;
    }
    c = pullch();
    if (c == '(') {
      if (readname(pullch) == EOFCH) break;
      expandvalue(false, true);
      c = pullch();
    } else if (filemacro(c)) {
      c = pullch();
    } else {
      outch('$');
    }
  }
}

void setcmdnames(const cmdnames* n) {
  names = n;
}

bool bracegroup(const char* p, const char** open, const char** close) {
  // Groups are found from the left in the stored text. A "{" without a "}" after it is an
  // ordinary character; a "{" inside a group is one of its characters.
  const char* o = std::strchr(p, '{');
  const char* c = o ? std::strchr(o + 1, '}') : nullptr;
  if (!c) return false;
  *open = o;
  *close = c;
  return true;
}

// Takes the file-name macros from filename and the capacity for a command.
static void startcommand(const char* filename) {
  if (extmaking())
    splitlong(filename, fdrive, fdir, fbase, fext);
  else
    splitpath(filename, fdrive, fdir, fbase, fext);
  takecapacity(extmaking());
  overflow = "Command too long";
  clearline();
  extfiles = extmaking() != 0;
}

static void endcommand() {
  extfiles = false;
  Pullp = "";
  Pullend = nullptr;
}

void expandcommand(const char* command, const char* filename) {
  startcommand(filename);
  if (extfiles && names && names->implicit) {
    // Brace groups are dropped and the text outside and inside each is expanded in turn:
    // "cc -c{ $<}" gives "cc -c main.c".
    const char* p = command;
    const char *open, *close;
    while (bracegroup(p, &open, &close)) {
      expandpart(p, open);
      expandpart(open + 1, close);
      p = close + 1;
    }
    expandpart(p, nullptr);
  } else {
    expandpart(command, nullptr);
  }
  endcommand();
}

void expandpiece(const char* start, const char* end, const char* filename, bool quiet) {
  startcommand(filename);
  if (quiet) onemessage = overflowed = true;
  expandpart(start, end);
  endcommand();
}

}  // namespace dosmake
