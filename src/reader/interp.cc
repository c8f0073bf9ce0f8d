// The line interpreter: process reads one makefile line by line into macros and the graph.
#include "reader/interp.h"

#include <cstring>

#include "base/diag.h"
#include "base/flags.h"
#include "base/input.h"
#include "macros/dialect.h"
#include "macros/expand.h"
#include "macros/table.h"
#include "platform/files.h"
#include "reader/control.h"
#include "reader/dotdir.h"
#include "reader/inlines.h"
#include "reader/lineword.h"

namespace dosmake {

const char* curfile;
ifframe* ifstack;

static char emptydir[1];

void interpreset() {
  curfile = nullptr;
  ifstack = nullptr;
}

// Where the macro name of a definition line ends: at the first "=", blank or separating ":".
static int namestop(const char* text) {
  int stop = 0;
  for (; text[stop]; ++stop) {
    char c = text[stop];
    if (c == '=' || c == ' ') break;
    if (c == ':' && (text[stop + 1] == ' ' || text[stop + 1] == 0)) break;
  }
  return stop;
}

bool isdefinition(const char* text) {
  int stop = namestop(text);
  if (stop == 0) return false;
  while (text[stop] == ' ') ++stop;
  return text[stop] == '=';
}

// Whether text begins with one of the extended dialect's dot-directives (any case).
static bool dotword(const char* text) {
  if (text[0] != '.') return false;
  static const char* const words[] = {"autodepend", "noautodepend", "suffixes", "path.",
                                      "precious",   "swap",         "noswap"};
  for (const char* w : words) {
    const char* p = text + 1;
    const char* q = w;
    while (*q && (*p | 0x20) == *q) ++p, ++q;
    if (!*q && (q[-1] == '.' || !((*p | 0x20) >= 'a' && (*p | 0x20) <= 'z'))) return true;
  }
  return false;
}

void process(const char* name) {
  if (traceflag) message("process(%s)\n", name);
  const char* savedfile = msgfile;
  int32_t savedline = lineno;
  ifframe* savedstack = ifstack;
  ifstack = nullptr;
  curfile = name;
  msgfile = name;
  lineno = 1;
  for (;;) {
    bool indented = false;
    int c;
    while (isblank(c = nextch())) indented = true;
    if (c == '!') {
      control();
      continue;
    }
    if (c == EOFCH) break;
    if (c == '\n') continue;
    expandrule(c);
    // A command line may stand only in the command block of a rule. The extended dialect reads
    // an indented definition (in an indented !if branch) as a definition.
    if (indented && !(extended() && isdefinition(linebuf))) {
      if (isdefinition(linebuf)) laterform = 1;
      error("Command syntax error");
    } else {
      interprule();
    }
  }
  if (ifstack) {
    error("Unexpected end of file in conditional started at line %ld", ifstack->line);
    ifstack = nullptr;
  }
  ifstack = savedstack;
  closefile();
  lineno = savedline;
  msgfile = savedfile;
}

// An implicit-rule header such as ".c.obj:" at header in the line buffer, with the directory
// of a path rule (null for an ordinary rule).
static void interpheader(char* header, const char* dir) {
  char* source = header + 1;
  char* dot = std::strpbrk(source, extended() ? ".{" : ".");
  // The extended dialect's target directory: .c{obj}.obj: and {src}.c{obj}.obj:.
  const char* tdir = nullptr;
  if (dot && *dot == '{') {
    char* close = std::strpbrk(dot + 1, "{}");
    if (!close || *close != '}' || close[1] != '.') {
      error("Command syntax error");
      return;
    }
    *dot = 0;
    *close = 0;
    char* t = dot + 1;
    while (*t == ' ') ++t;
    char* e = close;
    while (e > t && e[-1] == ' ') *--e = 0;
    tdir = newstr(t);
    dot = close + 1;
  }
  // A brace after a path rule's or target directory's header names yet another directory.
  if (!dot || ((dir || tdir) && std::strpbrk(dot + 1, "{}"))) {
    error("Command syntax error");
    return;
  }
  *dot = 0;
  char* target = dot + 1;
  char* colon = std::strchr(target, ':');
  if (!colon) {
    error("Command syntax error");
    return;
  }
  *colon = 0;
  for (char* p = colon + 1; *p; ++p)
    if (*p != ' ') {
      error("Command syntax error");
      return;
    }
  // ".c .obj :" means ".c.obj:".
  if (char* b = std::strchr(source, ' ')) *b = 0;
  if (char* b = std::strchr(target, ' ')) *b = 0;
  extnode* to = defineextension(newstr(target));
  extnode* from = defineextension(newstr(source));
  rulenode* rule = defineedepend(to, from, dir, tdir);
  rule->commands = readcmds();
}

// Whether text starts an implicit-rule header: ".c.obj:", but not "..\x" or "./x".
static bool isheader(const char* text) {
  return text[0] == '.' && text[1] != '.' && text[1] != '/' && text[1] != '\\';
}

// A path rule header "{src}.c.obj:" in the line buffer: the directory up to the first "}",
// then an implicit-rule header.
static void interppathrule() {
  char* close = std::strchr(linebuf, '}');
  if (!close || !isheader(close + 1)) {
    error("Command syntax error");
    return;
  }
  *close = 0;
  interpheader(close + 1, newstr(linebuf + 1));
}

void interprule() {
  if (linebuf[0] == ' ') {
    // A leading macro reference expanded to blanks: the line belongs to no rule.
    interpcmd(nullptr);
    return;
  }
  if (traceflag) message("interprule: %s\n", linebuf);
  if (!extended() && (linebuf[0] == '{' || dotword(linebuf))) laterform = 1;
  if (extended()) {
    if (dotdirective()) return;
    if (linebuf[0] == '{') {
      interppathrule();
      return;
    }
  }
  if (isheader(linebuf)) {
    interpheader(linebuf, nullptr);
    return;
  }
  // A ':' is a separator only before a blank or the end, so "c:\src\x.obj" stays one name.
  int stop = namestop(linebuf);
  if (stop == 0) {
    error("Command syntax error");
    return;
  }
  int q = stop;
  while (linebuf[q] == ' ') ++q;
  if (linebuf[q] == '=') {
    char* value = linebuf + q + 1;
    if (*value == ' ') ++value;  // one blank after the '=' at most
    linebuf[stop] = 0;
    define(linebuf, value);
    return;
  }
  definetargets(linebuf);
}

// The directory of a file record: a copy, or the one empty string that every record without a
// directory shares.
static char* keepdir(char* dir) {
  return *dir ? newstr(dir) : emptydir;
}

// The name of a target as written, for its messages, beside name, the copy that the record
// lower-cases: a name without capitals is the same either way.
static const char* writtenname(const char* word, const char* name) {
  for (const char* p = word; *p; ++p)
    if (*p >= 'A' && *p <= 'Z') return newstr(word);
  return name;
}

// Defines one target word (cut in place) and reports a redefinition.
static filenode* definetarget(char* word) {
  char* dir = splitdir(word);
  char* name = newstr(word);
  const char* written = writtenname(word, name);
  filenode* f = definefile(name, keepdir(dir));
  if (f->commands || f->depends) {
    laterform = 1;  // a second dependency line, which the extended dialect reads
    error("Redefinition of target '%s'", written);
  }
  return f;
}

// A target of a rule line read in the extended dialect, kept in the frame of the call that
// defined it; the last target's call walks them left to right.
struct linetarget {
  filenode* file;
  const char* written;  // the name as written, for the message
  bool hadcommands;     // it had commands before this line
  linetarget* next;
};

// Cuts the first target word of a dependency line at its end. Returns the text after it with its
// blanks skipped and says whether that is the ':' after the last target ("a b : c" cuts "a" and
// returns "b : c"); null after "Command syntax error" when the line has no target word.
static char* cuttarget(char* text, bool* last) {
  char* p = text;
  while (*p && *p != ' ' && !(*p == ':' && (p[1] == ' ' || p[1] == 0))) ++p;
  if (p == text) {
    error("Command syntax error");
    return nullptr;
  }
  char* end = p;
  while (*p == ' ') ++p;
  *last = *p == ':' && (p[1] == ' ' || p[1] == 0);
  *end = 0;
  return p;
}

// The next dependency word at *p, cut at its end, with *p moved past it; null at the line's end.
static char* nextdepend(char** p) {
  while (**p == ' ') ++*p;
  if (!**p) return nullptr;
  char* word = *p;
  while (**p && **p != ' ') ++*p;
  if (**p) *(*p)++ = 0;
  return word;
}

// A dependency word of the extended dialect: unquoted, and "{DIRS}NAME" taken as the first
// DIR\NAME that exists along the ";"-list DIRS, else NAME. The result stands in the line buffer
// or in the name buffer, or is the word itself.
static char* dependword(char* word) {
  word = unquote(word);
  if (word[0] != '{') return word;
  char* close = std::strchr(word, '}');
  if (!close) return word;
  *close = 0;
  char* name = unquote(close + 1);
  size_t len = std::strlen(name);
  for (char* dir = word + 1; *dir;) {
    char* end = dir;
    while (*end && *end != ';') ++end;
    size_t d = static_cast<size_t>(end - dir);
    // No separator before a name that begins with one, or after a directory that ends in one.
    bool sep = d && name[0] != '\\' && end[-1] != '\\' && end[-1] != '/' && end[-1] != ':';
    if (d && d + sep + len < static_cast<size_t>(NAMEBUFSIZE)) {
      std::memcpy(namebuf, dir, d);
      if (sep) namebuf[d] = '\\';
      std::memcpy(namebuf + d + sep, name, len + 1);
      if (fileexists(namebuf)) return namebuf;
    }
    dir = *end ? end + 1 : end;
  }
  return name;
}

// definetargets for a line read in the extended dialect, where a target may have several
// dependency lines: each target of the line appends the line's dependencies to a list of its own,
// and only a line with commands replaces commands, reporting that after its block.
static filenode* definelisted(char* text, linetarget* first, linetarget** link) {
  bool last;
  char* p = cuttarget(text, &last);
  if (!p) return nullptr;
  text = unquote(text);  // ".\Release\a.lib" names .\release\a.lib
  if (last && traceflag) message("target = '%s'\n", text);
  linetarget here;
  char* dir = splitdir(text);
  char* name = newstr(text);
  here.written = writtenname(text, name);
  here.file = definefile(name, keepdir(dir));
  here.hadcommands = here.file->commands != nullptr;
  here.next = nullptr;
  *link = &here;
  if (!first) first = &here;
  if (!last) return definelisted(p, first, &here.next);

  ++p;  // the separating ':'
  for (linetarget* t = first; t; t = t->next) ownlist(t->file);
  while (char* word = nextdepend(&p)) {
    word = dependword(word);
    char* depdir = splitdir(word);
    filenode* file = definefile(newstr(word), keepdir(depdir));
    for (linetarget* t = first; t; t = t->next) linkdepend(t->file, file);
  }
  cmdnode* block = readcmds();
  if (block) {
    for (linetarget* t = first; t; t = t->next) {
      if (t->hadcommands) error("Redefinition of target '%s'", t->written);
      t->file->commands = block;
    }
  }
  return here.file;
}

filenode* definetargets(char* text) {
  if (extended()) {
    linetarget* first = nullptr;
    return definelisted(text, nullptr, &first);
  }
  bool last;
  char* p = cuttarget(text, &last);
  if (!p) return nullptr;
  if (!last) {
    // Another target follows: every target of the line shares the last one's lists.
    filenode* f = definetarget(text);
    filenode* r = definetargets(p);
    if (!r) return nullptr;
    f->commands = r->commands;
    f->depends = r->depends;
    if (r->depends) r->depends->owner = nullptr;  // shared: no target owns it alone
    return r;
  }
  if (traceflag) message("target = '%s'\n", text);
  filenode* f = definetarget(text);
  ++p;  // the separating ':'
  while (char* word = nextdepend(&p)) {
    char* dir = splitdir(word);
    adddepend(f, newstr(word), keepdir(dir));
  }
  f->commands = readcmds();
  return f;
}

cmdnode* readcmds() {
  cmdnode *head = nullptr, *last = nullptr;
  // The command after a ";" on the rule line comes first, read as an indented line would be.
  int32_t line;
  if (const char* first = takeaftersemi(&line)) {
    takecapacity(extended());
    clearline();
    for (const char* p = first; *p; ++p) outch(static_cast<unsigned char>(*p));
    head = last = interpcmd(nullptr);
    readinline(last, line);
  }
  for (;;) {
    int c = nextch();
    if (c == '\n') continue;  // empty and comment lines neither belong to the block nor end it
    if (c == '!' && extended()) {
      // The extended dialect reads a directive at the left margin as one of the block, so an
      // !if there selects the rule's commands.
      control();
      continue;
    }
    if (!isblank(c)) {
      unreadch(c);  // the first character of the next line for process
      return head;
    }
    c = nextch();
    if (c == '!') {
      control();
      continue;
    }
    if (c == EOFCH) return head;
    if (c == '\n') continue;
    // The line is copied under the overflow message in force, that of the last line expanded.
    takecapacity(extended());
    outpos = linebuf;
    *outpos = 0;
    for (; c != '\n' && c != EOFCH; c = nextch()) outch(c);
    last = interpcmd(last);
    // In the extended dialect the lines after it may be the content of inline files it opens.
    if (extended()) readinline(last, c == '\n' ? lineno - 1 : lineno);
    if (!head) head = last;
  }
}

cmdnode* interpcmd(cmdnode* previous) {
  if (traceflag) message("interpcmd: %s\n", linebuf);
  char* p = linebuf;
  while (*p == ' ') ++p;
  // An inline file's opener: its content lines will be read as makefile lines.
  if (!extended()) {
    const char* amp = std::strstr(p, "&&");
    if (std::strstr(p, "<<") || (amp && amp[2] && amp[2] != ' ')) laterform = 1;
  }
  if (traceflag) message("xcmd = '%s'\n", p);
  return addcommand(previous, newstr(p));
}

}  // namespace dosmake
