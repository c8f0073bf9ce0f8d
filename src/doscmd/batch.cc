// Batch files and the batch language.
// Sections: loading and lines, expansion, the run, goto/shift/call/pause, if, for.
#include "doscmd/batch.h"

#include <algorithm>
#include <cstring>

#include "doscmd/env.h"
#include "doscmd/filecmds.h"
#include "doscmd/out.h"
#include "doscmd/shell.h"
#include "doscmd/words.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/files.h"

namespace doscmd {

// The host's services.
using namespace dosmake;

// --- loading and lines

// Reads the whole file; the text ends at the first Ctrl-Z, the DOS end-of-file mark.
static bool load(batch* b, const char* file) {
  int h = fileopen(file);
  if (h < 0) return false;
  long cap = 4096, size = 0;
  char* text = new char[cap];
  int r;
  while ((r = fileread(h, text + size, static_cast<unsigned>(cap - size))) > 0) {
    size += r;
    if (size == cap) {
      char* bigger = new char[cap * 2];
      std::memcpy(bigger, text, size);
      delete[] text;
      text = bigger;
      cap *= 2;
    }
  }
  fileclose(h);
  if (char* eof = static_cast<char*>(std::memchr(text, 0x1A, size))) size = eof - text;
  delete[] b->text;
  b->text = text;
  b->size = size;
  b->pos = 0;
  return true;
}

// Whether c separates batch parameters: blanks, tabs, commas, semicolons and '='.
static bool paramsep(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=';
}

// The parameters: %0 is the word the file was called by, then the words of args. Double quotes
// group separators into one parameter and are kept.
static void setparams(batch* b, const char* word, const char* args) {
  std::strcpy(b->paramtext, word);
  size_t n = std::strlen(b->paramtext);
  if (n + 1 + std::strlen(args) < linemax) {
    b->paramtext[n] = ' ';
    std::strcpy(b->paramtext + n + 1, args);
  }
  b->nparams = 0;
  b->shift = 0;
  char* p = b->paramtext;
  while (*p && b->nparams < 64) {
    while (paramsep(*p)) ++p;
    if (!*p) break;
    b->params[b->nparams++] = p;
    bool quoted = false;
    while (*p && (quoted || !paramsep(*p))) {
      if (*p == '"') quoted = !quoted;
      ++p;
    }
    if (*p) *p++ = 0;
  }
}

enum lineread { endoffile, fullline, longline };

// The next line without its line end; a line longer than a line buffer holds is passed over
// and reported as longline.
static lineread nextline(batch* b, char* line) {
  if (b->pos >= b->size) return endoffile;
  unsigned n = 0;
  bool fits = true;
  while (b->pos < b->size) {
    char c = b->text[b->pos++];
    if (c == '\n') break;
    if (c == '\r') continue;
    if (n + 1 < linemax)
      line[n++] = c;
    else
      fits = false;
  }
  line[n] = 0;
  return fits ? fullline : longline;
}

// --- expansion

// Appends s at *n; false when it does not fit.
static bool put(char* out, unsigned* n, const char* s) {
  while (*s) {
    if (*n + 1 >= linemax) return false;
    out[(*n)++] = *s++;
  }
  return true;
}

bool expandline(const char* line, batch* b, char* out) {
  unsigned n = 0;
  bool fits = true;
  for (const char* p = line; *p && fits;) {
    if (*p != '%') {
      char c[2] = {*p++, 0};
      fits = put(out, &n, c);
      continue;
    }
    ++p;
    if (*p == '%') {  // %%v of a for loop is %v once the line is expanded
      fits = put(out, &n, "%");
      ++p;
    } else if (*p >= '0' && *p <= '9') {
      int i = b->shift + (*p - '0');
      if (i < b->nparams) fits = put(out, &n, b->params[i]);
      ++p;
    } else if (const char* close = std::strchr(p, '%')) {
      // %NAME%: the variable's value, nothing when it is not set.
      char* name = new char[linemax];
      size_t len = static_cast<size_t>(close - p);
      std::memcpy(name, p, len);
      name[len] = 0;
      if (const char* v = len ? envget(name) : nullptr) fits = put(out, &n, v);
      delete[] name;
      p = close + 1;
    }
    // A '%' that opens nothing is dropped, as in "100%".
  }
  out[n] = 0;
  return fits;
}

// --- the run

// With echo on, a command is shown before it runs: a blank line, the prompt and the command.
static void showcommand(const char* command) {
  if (!echoon) return;
  say("\n");
  showprompt();
  say("%s\n", command);
}

int runbatch(const char* file, const char* word, const char* args, batch* parent) {
  int depth = parent ? parent->depth + 1 : 1;
  // Each nested call holds its file in memory; a call without end runs out of it.
  if (depth > 64) return fail("Insufficient memory");
  laststatus = 0;  // a batch file that runs nothing succeeds
  batch* b = new batch{};
  b->depth = depth;
  int status = 0;
  if (!load(b, file)) {
    status = fail("Batch file missing");
  } else {
    setparams(b, word, args);
    char* raw = new char[linemax];
    char* line = new char[linemax];
    for (;;) {
      lineread got;
      while (!b->stop && !b->chained && !stopping && (got = nextline(b, raw)) != endoffile) {
        // A line cut to fit could do something else: it is refused, and the run ends.
        if (got == longline || !expandline(raw, b, line)) {
          refuselong(b);
          break;
        }
        char* p = skipblanks(line);
        if (*p == ':') continue;  // a label
        bool quiet = *p == '@';
        if (quiet) p = skipblanks(p + 1);
        if (!*p) continue;
        if (!quiet) showcommand(p);
        runcommand(p, b, false);
      }
      if (!b->chained || stopping) break;
      // Another batch file takes this one's place, with its own parameters.
      b->chained = false;
      std::strcpy(raw, b->chainword);
      std::strcpy(line, b->chainargs);
      if (!load(b, b->chainfile)) {
        laststatus = errorlevel = fail("Batch file missing");
        break;
      }
      setparams(b, raw, line);
    }
    delete[] raw;
    delete[] line;
  }
  delete[] b->text;
  delete b;
  return status;
}

// --- goto, shift, call, pause

int cmdgoto(char* args, batch* b) {
  if (!b) return keepstatus;  // at the command line there is nowhere to go
  char* label = skipblanks(args);
  if (*label == ':') ++label;
  char* e = label;
  while (*e && *e != ' ' && *e != '\t') ++e;
  *e = 0;
  b->jumped = true;
  char* line = new char[linemax];
  b->pos = 0;
  bool found = false;
  while (!found && nextline(b, line) != endoffile) {
    char* p = skipblanks(line);
    if (*p != ':') continue;
    char* name = ++p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    *p = 0;
    // Only the first 8 characters of a label count, as in DOS.
    found = *label && samestart(name, label, 8);  // goes on after the label
  }
  delete[] line;
  if (found) return keepstatus;
  b->stop = true;
  return fail("Label not found");
}

int cmdshift(char* args, batch* b) {
  if (b && b->shift < b->nparams) ++b->shift;
  return keepstatus;
}

int cmdcall(char* args, batch* b) {
  runcommand(args, b, true);
  return keepstatus;
}

int cmdpause(char* args, batch* b) {
  say("Press any key to continue . . .");
  char line[linemax];
  conreadline(line, sizeof line);
  if (!coninteractive()) say("\n");  // a terminal has echoed the key's line end
  return 0;
}

// --- if

// Copies the next word of an if into out: up to a blank, a tab or "==", outside double quotes.
// *p moves past it.
static char* ifword(char** p, char* out) {
  char* e = skipblanks(*p);
  unsigned n = 0;
  bool quoted = false;
  for (; *e && (quoted || (*e != ' ' && *e != '\t' && !(e[0] == '=' && e[1] == '='))); ++e) {
    if (*e == '"') quoted = !quoted;
    if (n + 1 < linemax) out[n++] = *e;
  }
  out[n] = 0;
  *p = e;
  return out;
}

// Whether a file of that name exists, or one the pattern matches: directories do not count.
// A device is there in every directory, so "dir\nul" asks whether the directory exists.
static bool exists(const char* name) {
  if (devicename(name) != notdevice) {
    char dir[linemax];
    std::strcpy(dir, name);
    char* sep = std::strrchr(dir, '\\');
    if (char* slash = std::strrchr(dir, '/'); slash > sep) sep = slash;
    if (!sep) return true;
    sep[1] = 0;
    return isdirectory(dir);
  }
  matchset* m = new matchset;
  bool any = matchfiles(name, m);
  if (any) {
    keepkind(&m->list, false);
    any = m->list.count > 0;
  }
  freelisting(&m->list);
  delete m;
  return any;
}

// The condition of an if; -1 after the message for a malformed one. *p moves past it.
static int condition(char** p) {
  char* w = new char[linemax];
  int cond = -1;
  ifword(p, w);
  if (sameword(w, "errorlevel")) {
    ifword(p, w);
    // errorlevel runs from 0 to 255: a larger number is held at 256, which it never reaches.
    int level = 0;
    for (char* d = w; *d && level >= 0; ++d) {
      if (*d < '0' || *d > '9')
        level = -1;
      else if (level < 256)
        level = std::min(level * 10 + (*d - '0'), 256);
    }
    if (*w && level >= 0) cond = errorlevel >= level;
  } else if (sameword(w, "exist")) {
    if (*ifword(p, w)) cond = exists(w);
  } else if (*w) {
    // A==B: the words are compared exactly, letter case and quotes included. An empty A, as
    // from "if %1==x" without a parameter, is a syntax error.
    char* q = skipblanks(*p);
    if (q[0] == '=' && q[1] == '=') {
      *p = q + 2;
      char* second = new char[linemax];
      if (*ifword(p, second)) cond = std::strcmp(w, second) == 0;
      delete[] second;
    }
  }
  delete[] w;
  if (cond < 0) fail("Syntax error");
  return cond;
}

int cmdif(char* args, batch* b) {
  char* p = skipblanks(args);
  bool negate = samestart(p, "not", 3) && (p[3] == ' ' || p[3] == '\t');
  if (negate) p += 3;
  int cond = condition(&p);
  if (cond < 0) return 1;
  char* rest = skipblanks(p);
  if (!*rest) return fail("Syntax error");
  if (cond == negate) return keepstatus;
  runcommand(rest, b, false);
  return keepstatus;
}

// --- for

// A for loop of the command line itself is running (a batch file keeps its own).
static bool toplevelfor;

void batchreset() {
  toplevelfor = false;
}

// Runs the command once for a value of the variable: every %v in it becomes the value. A line
// that the values make too long is refused.
static void forone(const char* command, char var, const char* value, batch* b) {
  char* line = new char[linemax];
  unsigned n = 0;
  bool fits = true;
  for (const char* p = command; *p && fits;) {
    if (p[0] == '%' && p[1] == var) {
      fits = put(line, &n, value);
      p += 2;
    } else {
      char c[2] = {*p++, 0};
      fits = put(line, &n, c);
    }
  }
  line[n] = 0;
  if (!fits) {
    refuselong(b);
    delete[] line;
    return;
  }
  // Each command of the loop is shown as it runs, unless it starts with '@'.
  char* p = skipblanks(line);
  if (*p != '@') showcommand(p);
  runcommand(p, b, false);
  delete[] line;
}

static bool setsep(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == ';';
}

int cmdfor(char* args, batch* b) {
  // A for inside a for of the same file is refused; a batch file called by one has its own.
  bool* infor = b ? &b->infor : &toplevelfor;
  if (*infor) return fail("FOR cannot be nested");
  char* p = skipblanks(args);
  if (p[0] != '%' || !p[1] || p[1] == ' ' || p[1] == '\t') return fail("Syntax error");
  char var = p[1];
  p = skipblanks(p + 2);
  if (!samestart(p, "in", 2)) return fail("Syntax error");
  p = skipblanks(p + 2);
  if (*p != '(') return fail("Syntax error");
  char* set = p + 1;
  char* close = std::strchr(set, ')');
  if (!close) return fail("Syntax error");
  *close = 0;
  p = skipblanks(close + 1);
  if (!samestart(p, "do", 2) || (p[2] != ' ' && p[2] != '\t')) return fail("Syntax error");
  char* command = skipblanks(p + 2);
  if (!*command) return fail("Syntax error");

  *infor = true;
  if (b) b->jumped = false;
  for (char* item = set;;) {
    while (setsep(*item)) ++item;
    if (!*item) break;
    char* end = item;
    while (*end && !setsep(*end)) ++end;
    bool last = !*end;
    *end = 0;
    if (haswild(item)) {
      // A pattern stands for the files it matches, named with the directory as written.
      matchset* m = new matchset;
      if (matchfiles(item, m)) {
        for (int i = 0; i < m->list.count; ++i) {
          if (m->list.entries[i].isdir) continue;
          char* value = new char[linemax];
          std::strcpy(value, m->prefix);
          std::strcat(value, m->list.entries[i].name);
          forone(command, var, value, b);
          delete[] value;
          if (stopping || (b && (b->stop || b->chained || b->jumped))) break;
        }
      }
      freelisting(&m->list);
      delete m;
    } else {
      forone(command, var, item, b);
    }
    if (last || stopping || (b && (b->stop || b->chained || b->jumped))) break;
    item = end + 1;
  }
  *infor = false;
  return keepstatus;
}

}  // namespace doscmd
