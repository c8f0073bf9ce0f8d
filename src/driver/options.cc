// Command-line options: the option table, the run flags, -D/-I/-U/-f and the usage text.
#include "driver/options.h"

#include <cstring>

#include "base/diag.h"
#include "exec/parallel.h"
#include "macros/dialect.h"
#include "macros/table.h"

namespace dosmake {

struct option {
  int16_t ch;
  int16_t kind;  // 0: a flag; 1: takes the rest of its argument
  int16_t* flag;
};

// Sorted by character code, for the bisection in setoption.
static const option opttab[] = {
    {'=', 0, &traceflag},  {'?', 0, &usageflag},   {'D', 1, nullptr}, {'I', 1, nullptr},
    {'U', 1, nullptr},     {'a', 0, &autodepflag}, {'f', 1, nullptr}, {'h', 0, &usageflag},
    {'n', 0, &noexecflag}, {'s', 0, &silentflag},
};

// Whether s is one or more decimal digits and nothing else.
static bool alldigits(const char* s) {
  if (!*s) return false;
  for (; *s; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

char** parseargs(int argc, char** argv) {
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    // The extended dialect's "-j N": the count as the next argument when that is all digits.
    if (extended() && std::strcmp(argv[i], "-j") == 0 && i + 1 < argc && alldigits(argv[i + 1])) {
      setjobsarg(argv[++i]);
      continue;
    }
    setoption(argv[i] + 1);
  }
  return i < argc ? argv + i : nullptr;
}

void setoption(const char* text) {
  int c = static_cast<signed char>(text[0]);
  if (c == 'j' && extended()) {
    // -jN sets the count of programs run at once, -j alone lets the processors decide.
    setjobsarg(text[1] ? text + 1 : "auto");
    return;
  }
  if (c == 'k' && !text[1] && extended()) {
    setkeeparg();
    return;
  }
  int lo = 0, hi = static_cast<int>(sizeof opttab / sizeof opttab[0]) - 1;
  const option* found = nullptr;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    if (opttab[mid].ch == c) {
      found = &opttab[mid];
      break;
    }
    if (opttab[mid].ch < c)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  if (!found) {
    // The message shows the whole argument, its "-" included.
    message("Incorrect command line argument: %s", text - 1);
    message("\n\n");
    usageflag = 1;
  } else if (found->kind == 0) {
    *found->flag = 1;
  } else {
    argoption(text);
  }
}

void argoption(const char* text) {
  const char* rest = text + 1;
  switch (text[0]) {
    case 'D':
      definearg(rest);
      break;
    case 'I':
      inclib(newstr(rest));
      break;
    case 'U':
      undefine(rest);
      break;
    case 'f':
      makefilename = newstr(rest);
      break;
  }
}

macro* definearg(const char* s) {
  const char* eq = std::strchr(s, '=');
  if (!eq) return define(s, "1");
  // The name is copied out so that the caller's string stays as it was.
  size_t len = static_cast<size_t>(eq - s);
  char* name = static_cast<char*>(getmem(static_cast<unsigned>(len + 1)));
  std::memcpy(name, s, len);
  name[len] = 0;
  return define(name, eq + 1);
}

void inclib(const char* dir) {
  if (traceflag) message("inclib(%s)\n", dir);
  incdir* d = static_cast<incdir*>(getmem(sizeof(incdir)));
  d->dir = dirprefix(dir);
  // Prepending leaves -Ia -Ib as b, a, so reverseinclibs must run once, after the last option.
  d->next = incdirs;
  incdirs = d;
}

char* dirprefix(const char* dir) {
  size_t len = std::strlen(dir);
  // The empty test comes first, since dir[len - 1] would otherwise read before the string.
  bool ends = len == 0 || dir[len - 1] == '/' || dir[len - 1] == '\\' || dir[len - 1] == ':';
  // Two spare bytes hold an added '/' and the closing zero.
  char* p = static_cast<char*>(getmem(static_cast<unsigned>(len + 2)));
  std::memcpy(p, dir, len);
  if (!ends) p[len++] = '/';
  p[len] = 0;
  return p;
}

void reverseinclibs() {
  incdir* prev = nullptr;
  for (incdir* d = incdirs; d;) {
    // Saved first, because the next line overwrites the link to the rest of the list.
    incdir* next = d->next;
    d->next = prev;
    prev = d;
    d = next;
  }
  incdirs = prev;
}

void usage() {
  message("Syntax: MAKE [options ...] target[s]\n");
  message("\n");
  message("    -Dsymbol           defines symbol\n");
  message("    -Dsymbol=string    defines symbol to string\n");
  message("    -Idirectory        names an include directory\n");
  message("    -ffilename         uses filename as the makefile\n");
  message("    -a                 performs auto-dependancy checks for include files\n");
  message("    -n                 prints commands but does not do them\n");
  message("    -s                 silent, does not print commands before doing them\n");
  message("    -? or -h           prints this message\n");
  endrun(0);
}

}  // namespace dosmake
