// Directives: the directive word, !include, !undef, !error, and the !if chains with skipping.
#include "reader/control.h"

#include <cstring>

#include "base/diag.h"
#include "base/flags.h"
#include "base/input.h"
#include "macros/dialect.h"
#include "macros/expand.h"
#include "macros/table.h"
#include "platform/dosname.h"
#include "reader/evalif.h"
#include "reader/interp.h"

namespace dosmake {

namespace {

enum cntrlkind {
  KNONE,
  KINCLUDE,
  KUNDEF,
  KIF,
  KELIF,
  KELSE,
  KENDIF,
  KERROR,
  KIFDEF,
  KIFNDEF,
  KMESSAGE
};

cntrlkind kind = KNONE;  // the kind of the directive word read last

// Files included inside one another beyond this depth end the run: a file that includes
// itself would otherwise nest until memory or the stack gave out.
constexpr int MAXINCLUDE = 32;
int incdepth = 0;

// Reads the directive word into the name buffer and sets the directive kind; returns the first
// character of the argument (a line feed when there is none) or -1.
int parsecntrl();

enum skipmode { SKIPSEEK, SKIPREST, SKIPELSE };
enum skipresult { SKIPATELSE, SKIPATELIF, SKIPATENDIF, SKIPATEOF };

// Skips the lines of a branch that is not read; says where the skip stopped.
skipresult skipbranch(skipmode mode);

// Opens a frame for a branch that begins on the line just read.
void pushif(int16_t state);

}  // namespace

void controlreset() {
  kind = KNONE;
  incdepth = 0;
}

namespace {

int isletterch(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int isdigitch(int c) {
  return c >= '0' && c <= '9';
}

// Consumes the line from c, already read, up to and including its line feed.
void skipline(int c) {
  while (c != '\n' && c != EOFCH) c = nextch();
}

void popif() {
  if (ifstack != nullptr) ifstack = ifstack->next;
}

// The name of an !include, cut out of the expanded argument in the line buffer into the name
// buffer; 0 after reporting what is wrong with it.
int includename() {
  char* end = linebuf + strlen(linebuf);
  while (end > linebuf && end[-1] == ' ') end--;
  *end = '\0';
  char* text = linebuf;
  while (*text == ' ') text++;
  if (traceflag) message("Expanded to: '%s'\n", text);
  char open = *text;
  if (open != '"' && open != '<' && open && extended()) {
    // The extended dialect's bare name: !include rules.mak takes the whole text as the name.
    size_t len = static_cast<size_t>(end - text);
    if (len >= static_cast<size_t>(NAMEBUFSIZE)) {
      error("Filename too long");
      return 0;
    }
    memcpy(namebuf, text, len + 1);
    return 1;
  }
  if (open != '"' && open != '<') {
    if (open) laterform = 1;  // a bare name, which the extended dialect reads
    error("Bad filename format in include statement");
    return 0;
  }
  size_t len = static_cast<size_t>(end - text);
  if (len < 2 || end[-1] != (open == '"' ? '"' : '>')) {
    error("No filename ending");
    return 0;
  }
  len -= 2;
  if (len >= static_cast<size_t>(NAMEBUFSIZE)) {
    error("Filename too long");
    return 0;
  }
  memcpy(namebuf, text + 1, len);
  namebuf[len] = '\0';
  return 1;
}

// Opens the include file named in the name buffer: the name itself, then under each include
// directory in order. Returns the path that opened (in the line buffer or the name buffer), or
// null.
const char* seekinclude() {
  if (traceflag) message("opening %s\n", namebuf);
  if (openfile(namebuf)) return namebuf;
  size_t len = strlen(namebuf);
  for (incdir* d = incdirs; d != nullptr; d = d->next) {
    size_t dirlen = strlen(d->dir);
    if (dirlen + len > static_cast<size_t>(linecap)) continue;  // no such path can be formed
    memcpy(linebuf, d->dir, dirlen);
    memcpy(linebuf + dirlen, namebuf, len + 1);
    if (traceflag) message("opening %s\n", linebuf);
    if (openfile(linebuf)) return linebuf;
  }
  return nullptr;
}

void doinclude(int c) {
  expanddirective(c);
  if (!includename()) return;

  const char* saved = curfile;
  int32_t offset = tellfile();
  closefile();  // only one makefile is open at a time
  const char* path = seekinclude();
  if (path == nullptr) {
    error("Unable to open include file '%s'", namebuf);
  } else {
    path = newstr(path);
    if (incdepth >= MAXINCLUDE) fatal("Include file '%s' nested too deeply", path);
    incdepth++;
    process(path);
    incdepth--;
  }
  curfile = saved;
  // The rest of the including file cannot be read: going on would interpret a makefile that
  // ends short of what was written, so the run ends here.
  if (!reopenfile(saved, offset)) fatal("Unable to reopen file '%s'", saved);
}

// Reads the macro name of !undef, !ifdef or !ifndef from c into the name buffer and consumes the
// line: a letter or "_", then letters, digits, "_" and "$", of which 32 count; the rest of the
// line is ignored. 0, with nothing consumed, when the name does not begin as it must.
int directivename(int c) {
  if (!isletterch(c) && c != '_') return 0;
  int n = 0;
  while (isletterch(c) || isdigitch(c) || c == '_' || c == '$') {
    if (n < MACSIGNIFICANT) namebuf[n++] = static_cast<char>(c);
    c = nextch();
  }
  namebuf[n] = '\0';
  skipline(c);
  return 1;
}

void doundef(int c) {
  if (!directivename(c)) {
    error("Bad undef statement syntax");
    skipline(c);
    return;
  }
  undefine(namebuf);
}

[[noreturn]] void doerror(int c) {
  // The text is taken unexpanded; what does not fit the line buffer is dropped.
  int n = 0;
  takecapacity(extended());
  while (c != '\n' && c != EOFCH) {
    if (n < linecap) linebuf[n++] = static_cast<char>(c);
    c = nextch();
  }
  linebuf[n] = '\0';
  fatal("Error directive: %s", linebuf);
}

// !message: the text expanded as a rule line is, blanks at both ends removed, printed as it
// stands (plain output, also under -n and -s).
void domessage(int c) {
  expandmessage(c);
  char* end = outpos;
  while (end > linebuf && end[-1] == ' ') --end;
  *end = 0;
  char* text = linebuf;
  while (*text == ' ') ++text;
  message("%s\n", text);
}

// A chain opened by a condition already evaluated, as !if opens it.
void openchain(bool holds) {
  if (holds) {
    pushif(1);
    return;
  }
  switch (skipbranch(SKIPSEEK)) {
    case SKIPATELSE:
      pushif(2);
      break;
    case SKIPATELIF:
      pushif(1);
      break;
    default:
      break;
  }
}

void doif(int c) {
  expanddirective(c);
  openchain(evalif(linebuf) != 0);
}

// !ifdef NAME is !if $d(NAME), !ifndef NAME is !if !$d(NAME). A bad name counts as false, so
// the chain stays whole and its !else and !endif are not misplaced.
void doifdef(int c, bool defined) {
  if (!directivename(c)) {
    error(defined ? "Bad ifdef statement syntax" : "Bad ifndef statement syntax");
    skipline(c);
    openchain(false);
    return;
  }
  openchain((isdef(namebuf) != 0) == defined);
}

void doelif(int c) {
  skipline(c);  // a branch of this chain has been read, so the condition does not matter
  if (ifstack == nullptr || ifstack->state == 2) {
    error("Misplaced elif statement");
    return;
  }
  skipbranch(SKIPREST);
  popif();
}

void doelse(int c) {
  skipline(c);
  if (ifstack == nullptr || ifstack->state == 2) {
    error("Misplaced else statement");
    return;
  }
  skipbranch(SKIPELSE);
  popif();
}

void doendif(int c) {
  skipline(c);
  if (ifstack == nullptr) {
    error("Misplaced endif statement");
    return;
  }
  popif();
}

// Whether the directive word in the name buffer is word: in its case in the base dialect,
// ignoring ASCII case in the extended one.
bool isword(const char* word) {
  if (!extended()) return strcmp(namebuf, word) == 0;
  const char* p = namebuf;
  for (; *word; ++p, ++word)
    if (doslower(*p) != *word) return false;
  return *p == 0;
}

int parsecntrl() {
  if (traceflag) message("parsecntrl()\n");
  int c = nextch();
  while (isblank(c)) c = nextch();
  // A line holding only "!" is ignored, also as the last line of a file without a line feed.
  if (c == '\n' || c == EOFCH) {
    kind = KNONE;
    return c;
  }
  int n = 0;
  while (isletterch(c)) {
    if (n < NAMEBUFSIZE - 1) namebuf[n++] = static_cast<char>(c);  // no word that long matches
    c = nextch();
  }
  namebuf[n] = '\0';
  while (isblank(c)) c = nextch();

  static const struct {
    const char* word;
    cntrlkind kind;
  } words[] = {{"include", KINCLUDE}, {"undef", KUNDEF}, {"elif", KELIF},  {"if", KIF},
               {"endif", KENDIF},     {"else", KELSE},   {"error", KERROR}};
  for (const auto& w : words) {
    if (isword(w.word)) {
      kind = w.kind;
      // "!else if C" is "!elif C" in the extended dialect: read as a plain !else, it would take
      // the branch whatever C is. Anything else after !else is ignored, as in the base dialect.
      if (kind == KELSE && extended() && doslower(static_cast<char>(c)) == 'i') {
        c = nextch();
        if (doslower(static_cast<char>(c)) != 'f') return c;
        c = nextch();
        if (isletterch(c)) return c;
        kind = KELIF;
      }
      return c;
    }
  }
  if (extended()) {
    static const struct {
      const char* word;
      cntrlkind kind;
    } later[] = {{"ifdef", KIFDEF}, {"ifndef", KIFNDEF}, {"elseif", KELIF}, {"message", KMESSAGE}};
    for (const auto& w : later) {
      if (isword(w.word)) {
        kind = w.kind;
        return c;
      }
    }
  }
  if (!extended()) {
    // A word of the extended dialect, or a word in another case, hints at the switch.
    static const char* const later[] = {"include", "undef", "elif",   "if",     "endif",  "else",
                                        "error",   "ifdef", "ifndef", "elseif", "message"};
    for (const char* w : later) {
      const char* p = namebuf;
      const char* q = w;
      while (*q && doslower(*p) == *q) ++p, ++q;
      if (!*q && !*p) laterform = 1;
    }
  }
  error("Unknown preprocessor statement");
  skipline(c);
  kind = KNONE;
  return c == EOFCH ? EOFCH : '\n';
}

}  // namespace

void control() {
  if (traceflag) message("control()\n");
  int c = parsecntrl();
  switch (kind) {
    case KNONE:
      skipline(c);
      break;
    case KINCLUDE:
      doinclude(c);
      break;
    case KUNDEF:
      doundef(c);
      break;
    case KIF:
      doif(c);
      break;
    case KELIF:
      doelif(c);
      break;
    case KELSE:
      doelse(c);
      break;
    case KENDIF:
      doendif(c);
      break;
    case KERROR:
      doerror(c);
    case KIFDEF:
      doifdef(c, true);
      break;
    case KIFNDEF:
      doifdef(c, false);
      break;
    case KMESSAGE:
      domessage(c);
      break;
  }
}

namespace {

skipresult skipbranch(skipmode mode) {
  int32_t start = lineno - 1;
  int depth = 0;
  for (;;) {
    int c = nextch();
    while (isblank(c)) c = nextch();
    if (c == EOFCH) {
      error("Unexpected end of file in conditional started at line %ld", start);
      return SKIPATEOF;
    }
    if (c != '!') {
      skipline(c);  // unread: nothing on a skipped line is expanded
      continue;
    }
    c = parsecntrl();
    switch (kind) {
      case KIF:
      case KIFDEF:
      case KIFNDEF:
        depth++;
        break;
      case KENDIF:
        if (--depth < 0) {
          skipline(c);
          return SKIPATENDIF;
        }
        break;
      case KELSE:
        if (depth > 0) break;
        if (mode == SKIPSEEK) {
          skipline(c);
          return SKIPATELSE;
        }
        if (mode == SKIPREST) {
          mode = SKIPELSE;
        } else {
          error("Misplaced else statement");
        }
        break;
      case KELIF:
        if (depth > 0) break;
        if (mode == SKIPSEEK) {
          expanddirective(c);  // consumes the line
          if (evalif(linebuf)) return SKIPATELIF;
          continue;
        }
        if (mode == SKIPELSE) error("Misplaced elif statement");
        break;
      default:
        break;
    }
    skipline(c);
  }
}

void pushif(int16_t state) {
  ifframe* frame = static_cast<ifframe*>(getmem(sizeof(ifframe)));
  frame->next = ifstack;
  frame->state = state;
  frame->line = lineno - 1;
  ifstack = frame;
}

}  // namespace

}  // namespace dosmake
