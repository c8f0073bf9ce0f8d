// Macro expansion into the line buffer: the three entry points, values, names, file-name macros.
#include "macros/expand.h"

#include <cstring>
#include <string>

#include "base/diag.h"
#include "base/flags.h"
#include "base/input.h"
#include "base/path.h"
#include "macros/dialect.h"
#include "macros/table.h"

namespace dosmake {

char linebuf[LINEMAX + 1];
char* outpos = linebuf;
char namebuf[NAMEBUFSIZE];
int linecap = LINESIZE;

static bool onemessage;  // report an overflow once for the line
static bool overflowed;  // the line has reported its overflow

static const char* overflow = "Rule line too long";
static const char* Pullp = "";
static const char* Pullend;    // where the text being pulled ends early, or null: at its end
static const cmdnames* names;  // what $@ and $** stand for
static bool extfiles;          // $@ and $** are file-name macros in this expansion
static macro* current;
static bool bracerefs;  // "${NAME}" is a reference in this expansion (the extended dialect)
static bool latebind;   // references to undefined names are kept: an extended rule line
static int defstate;    // whether the rule line is a definition: 0 not yet known, 1 yes, 2 no
static bool semicmd;    // a ";" after the rule's ":" starts its first command

// The command that followed a ";" on the rule line expanded last, and the line it ended on.
static std::string aftersemi;
static bool hasaftersemi;
static int32_t aftersemiline;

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
  bracerefs = latebind = semicmd = false;
  defstate = 0;
  aftersemi.clear();
  hasaftersemi = false;
  aftersemiline = 0;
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

// In the extended dialect, where the text of a reference is a substitution "NAME:OLD=NEW": its
// ":", the first one that an "=" follows; else null.
static char* substitution(char* text) {
  char* colon = std::strchr(text, ':');
  return colon && std::strchr(colon + 1, '=') ? colon : nullptr;
}

static void outtext(const char* text) {
  for (const char* p = text; *p; ++p) outch(static_cast<unsigned char>(*p));
}

static void putname() {
  outtext(namebuf);
}

// Reads a macro name up to close (")" or "}") into the name buffer, without its outer blanks. On
// a line end or the end of the text the name read so far is written out and the result is
// EOFCH. A name longer than the buffer keeps its first 511 characters.
static int readmacroname(reader next, int close = ')') {
  int c;
  do c = next();
  while (c == ' ');
  int len = 0;
  for (; c != close; c = next()) {
    // A line feed ends a line read from the stream; in a stored text of the extended dialect
    // (content continued by "^") it is an ordinary character of the reference.
    if ((c == '\n' && (next == nextch || !bracerefs)) || c == EOFCH) {
      namebuf[len] = 0;
      putname();
      return EOFCH;
    }
    if (len < NAMEBUFSIZE - 1) namebuf[len++] = static_cast<char>(c);
  }
  namebuf[len] = 0;
  // The NEW of a substitution keeps its blanks: "$(OBJS:.obj=.obj )".
  if (!bracerefs || !substitution(namebuf))
    while (len > 0 && namebuf[len - 1] == ' ') namebuf[--len] = 0;
  return close;
}

// Whether c, after a "$", opens a reference: "(" always, "{" in the extended dialect.
static bool opensref(int c) {
  return c == '(' || (c == '{' && bracerefs);
}

// What an expansion counts besides $(NAME), and how its text ends.
struct forms {
  bool line;       // a line of the makefile stream: a line feed ends it, a ";" may end a rule line
  bool directive;  // a reference to an undefined macro gives "0"
  bool defs;       // $d(NAME) counts, here and in the values that references expand
  bool files;      // the file-name macros count, and in references the extended file-name forms
  bool inner;      // the file-name macros count in the values that references here expand
};

static int reference(reader next, int open, const forms& f);

// Whether the rule line in the line buffer, as far as it is formed, is a macro definition of
// the extended dialect's late binding: 1 yes, 2 no, 0 not known yet. A line beginning with "."
// or "{", and the definitions of the dialect's own switches, bind at once.
static int definitionstate() {
  const char* p = linebuf;
  while (*p && *p != '=' && *p != ' ' && !(*p == ':' && (p[1] == ' ' || p[1] == 0))) ++p;
  const char* q = p;
  while (*q == ' ') ++q;
  if (!*q) return 0;
  if (*q != '=' || p == linebuf || *linebuf == '.' || *linebuf == '{') return 2;
  std::string name(linebuf, static_cast<size_t>(p - linebuf));
  return name == "DOSMAKE_EXTENSIONS" || name == "DOSMAKE_JOBS" ? 2 : 1;
}

// A reference just read (its name in the name buffer, its whole text in text) to a macro not
// defined, in a definition line read in the extended dialect, is copied into the value as
// written, to be expanded when the value is used; true when it was.
static bool keepreference(int open, const char* text) {
  if (!latebind || knownmacro(namebuf, true)) return false;
  if (!defstate) defstate = definitionstate();
  if (defstate != 1) return false;
  outch('$');
  outch(open);
  outtext(text);
  outch(open == '{' ? '}' : ')');
  return true;
}

// Whether the line buffer holds an odd number of double quotes: a reference then stands in a
// string of an !if condition.
static bool instring() {
  bool odd = false;
  for (const char* p = linebuf; p < outpos; ++p)
    if (*p == '"') odd = !odd;
  return odd;
}

// Whether the rule line formed so far has the ":" that separates targets (before a blank or at
// the end) with no "=" before it, and no "{" after it still open: a ";" then starts the rule's
// first command, while one in "{inc;hdr}defs.h" separates the directories of a search list.
static bool separated() {
  const char* p = linebuf;
  for (;; ++p) {
    if (!*p || *p == '=') return false;
    if (*p == ':' && (p[1] == ' ' || p[1] == 0)) break;
  }
  bool open = false;
  for (; *p; ++p)
    if (*p == '{' || *p == '}') open = *p == '{';
  return !open;
}

static int expanddef(reader next) {
  int r = readmacroname(next);
  if (r == ')') outch(isdef(namebuf) ? '1' : '0');
  return r;
}

// Writes what the extended dialect's $@ ('@'), $** ('*') or $? ('?') stands for.
static void writecmdnames(int form) {
  if (!names) return;
  if (form == '@') {
    if (names->target) outtext(names->target);
  } else if (form == '*') {
    if (names->dependencies) names->dependencies(names->arg);
  } else if (names->newer) {
    names->newer(names->arg);
  }
}

static bool filemacro(int c) {
  if (extfiles) {
    // "$**" is read before "$*".
    bool both = c == '*' && Pullp != Pullend && *Pullp == '*';
    if (both) ++Pullp;
    if (c == '@' || c == '?' || both) {
      writecmdnames(c);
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

// The rest of a rule line after its ";", blanks skipped, unexpanded, from the stream.
static void readaftersemi() {
  int c;
  do c = nextch();
  while (c == ' ');
  aftersemi.clear();
  for (; c != '\n' && c != EOFCH; c = nextch()) aftersemi += static_cast<char>(c);
  hasaftersemi = !aftersemi.empty();
  aftersemiline = c == '\n' ? lineno - 1 : lineno;
}

// Expands the text that next delivers, from its character c already read to its end (on the
// stream, its line end), with the forms f allows.
static void expandtext(reader next, int c, const forms& f) {
  while (c != EOFCH && !(c == '\n' && f.line)) {
    if (c != '$') {
      if (c == ';' && f.line && semicmd && separated()) {
        readaftersemi();
        return;
      }
      outch(c);
      c = next();
      continue;
    }
    c = next();
    if (opensref(c)) {
      if (reference(next, c, f) == EOFCH) return;
      c = next();
    } else if (f.defs && c == 'd') {
      int d = next();
      if (d == '(') {
        if (expanddef(next) == EOFCH) return;
        c = next();
      } else {
        outch('$');
        outch('d');
        c = d;
      }
    } else if (f.files && filemacro(c)) {
      c = next();
    } else {
      outch('$');
    }
  }
}

// Expands the value of the current macro in place with the forms f allows.
static void expandvalue(const forms& f) {
  macro* m = current;
  if (!m) return;
  const char* saved = Pullp;
  const char* savedend = Pullend;
  Pullp = m->value;
  Pullend = nullptr;
  if (traceflag) message("Pullp = %s", m->value);
  m->flags |= MACEXPANDING;
  expandtext(pullch, pullch(), f);
  m->flags &= static_cast<uint8_t>(~MACEXPANDING);
  Pullp = saved;
  Pullend = savedend;
}

// The text from start to the end of the line buffer with every OLD replaced by NEW, from the
// left and without overlapping, written back in its place under the capacity in force.
static void substitute(char* start, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  std::string text(start, static_cast<size_t>(outpos - start));
  std::string result;
  for (size_t at = 0;;) {
    size_t found = text.find(from, at);
    if (found == std::string::npos) {
      result.append(text, at, std::string::npos);
      break;
    }
    result.append(text, at, found - at);
    result += to;
    at = found + from.size();
  }
  outpos = start;
  *outpos = 0;
  for (char c : result) outch(static_cast<unsigned char>(c));
}

// Whether name is one of the extended dialect's file-name forms "@", "<", "*", "**", "?", with
// one modifier "D" or "F" after it; the form in *form and the modifier (or 0) in *mod.
static bool fileform(const char* name, const char** form, char* mod) {
  static const char* const forms[] = {"**", "@", "<", "*", "?"};
  for (const char* f : forms) {
    size_t n = std::strlen(f);
    if (std::strncmp(name, f, n) != 0) continue;
    char m = name[n];
    if (m && ((m != 'D' && m != 'F') || name[n + 1])) return false;
    *form = f;
    *mod = m;
    return true;
  }
  return false;
}

// Writes what the file-name form stands for, each of its names changed by the modifier: "D" its
// drive and directory with their separator (".\" for a name without either), "F" its base name
// and extension; the names of a list joined by single blanks.
static void writefileform(const char* form, char mod) {
  char* start = outpos;
  switch (form[0]) {
    case '@':
    case '?':
      writecmdnames(form[0]);
      break;
    case '*':
      if (form[1]) {
        writecmdnames('*');
        break;
      }
      mergepath(namebuf, fdrive, fdir, fbase, nullptr);
      putname();
      break;
    default:
      mergepath(namebuf, fdrive, fdir, fbase, fext);
      putname();
      break;
  }
  if (!mod) return;
  std::string list(start, static_cast<size_t>(outpos - start));
  outpos = start;
  *outpos = 0;
  static char drive[LONGSIZE], dir[LONGSIZE], base[LONGSIZE], ext[LONGSIZE];
  bool first = true;
  for (size_t at = 0; at < list.size();) {
    size_t end = list.find(' ', at);
    if (end == std::string::npos) end = list.size();
    if (end > at) {
      std::string word = list.substr(at, end - at);
      splitlong(word.c_str(), drive, dir, base, ext);
      if (mod == 'D') {
        mergepath(namebuf, drive, dir, nullptr, nullptr);
        if (!namebuf[0]) std::strcpy(namebuf, ".\\");
      } else {
        mergepath(namebuf, nullptr, nullptr, base, ext);
      }
      if (!first) outch(' ');
      first = false;
      putname();
    }
    at = end + 1;
  }
}

// After a "$" and the character open ("(" or "{", read): reads the reference to its end and
// writes what it stands for, with the forms f of the text it stands in: in a directive an
// undefined macro gives "0" (outside a string of the extended dialect); the extended dialect's
// file-name forms count in a command and the value of a macro it uses directly. Inner references
// never see the file-name macros: only a macro used directly in a command does. In the extended
// dialect the reference may end in a substitution ":OLD=NEW", applied to what it gives. EOFCH
// when the text ended in it.
static int reference(reader next, int open, const forms& f) {
  if (readmacroname(next, open == '{' ? '}' : ')') == EOFCH) return EOFCH;
  static char text[NAMEBUFSIZE];  // the whole text, which late binding keeps
  if (latebind) std::memcpy(text, namebuf, NAMEBUFSIZE);
  char* colon = bracerefs ? substitution(namebuf) : nullptr;
  std::string from, to;
  if (colon) {
    char* eq = std::strchr(colon + 1, '=');
    from.assign(colon + 1, static_cast<size_t>(eq - colon - 1));
    to = eq + 1;
    *colon = 0;
    while (colon > namebuf && colon[-1] == ' ') *--colon = 0;
    colon = namebuf;  // marks the substitution from here on
  }
  if (keepreference(open, text)) return open;
  char* start = outpos;
  const char* form;
  char mod;
  if (f.files && extfiles && fileform(namebuf, &form, &mod)) {
    writefileform(form, mod);
  } else if (const char* value = bracerefs ? builtinvalue(namebuf) : nullptr) {
    outtext(value);
  } else if ((current = findmacro(namebuf)) != nullptr) {
    expandvalue({false, false, f.defs, f.inner, false});
  } else if (f.directive && !(bracerefs && instring())) {
    // An undefined macro gives "0" in a condition; inside a string of the extended dialect,
    // nothing: "$(CFG)" == "" tests for an unset macro.
    outch('0');
  }
  if (colon) substitute(start, from, to);
  return open;
}

// Expands a line from the makefile stream, from its first character c to its line end.
static void expandline(int c, bool directive) {
  clearline();
  bracerefs = extended() != 0;
  defstate = 0;
  expandtext(nextch, c, {true, directive, directive, false, false});
}

void expanddirective(int c) {
  takecapacity(extended());
  overflow = "If statement too long";
  expandline(c, true);
}

void expandrule(int c) {
  takecapacity(extended());
  overflow = "Rule line too long";
  hasaftersemi = false;
  latebind = semicmd = extended() != 0;
  expandline(c, false);
  latebind = semicmd = false;
}

void expandmessage(int c) {
  takecapacity(extended());
  overflow = "If statement too long";
  expandline(c, false);
}

const char* takeaftersemi(int32_t* line) {
  if (!hasaftersemi) return nullptr;
  hasaftersemi = false;
  *line = aftersemiline;
  return aftersemi.c_str();
}

// Expands the stored text from start up to end (null: its end) as a command, appending to the
// line buffer.
static void expandpart(const char* start, const char* end) {
  Pullp = start;
  Pullend = end;
  expandtext(pullch, pullch(), {false, false, false, true, true});
}

void setcmdnames(const cmdnames* n) {
  names = n;
}

// Steps over a "${NAME}" reference at p, which neither opens nor closes a brace group: the
// character after its "}", or p itself when none stands there.
static const char* overbraceref(const char* p) {
  if (p[0] != '$' || p[1] != '{') return p;
  const char* end = std::strchr(p + 2, '}');
  return end ? end + 1 : p + std::strlen(p);
}

bool bracegroup(const char* p, const char** open, const char** close) {
  // Groups are found from the left in the stored text. A "{" without a "}" after it is an
  // ordinary character; a "{" inside a group is one of its characters.
  const char* o = p;
  for (;;) {
    o = std::strpbrk(o, "${");
    if (!o) return false;
    if (*o == '{') break;
    o = o[1] == '{' ? overbraceref(o) : o + 1;
  }
  const char* c = o + 1;
  for (;;) {
    c = std::strpbrk(c, "$}");
    if (!c) return false;
    if (*c == '}') break;
    c = c[1] == '{' ? overbraceref(c) : c + 1;
  }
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
  extfiles = bracerefs = extmaking() != 0;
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
