// The built-in commands: the table of names, and the commands that touch no files.
#include "doscmd/builtins.h"

#include <cctype>
#include <cstring>

#include "doscmd/batch.h"
#include "doscmd/env.h"
#include "doscmd/filecmds.h"
#include "doscmd/out.h"
#include "doscmd/shell.h"
#include "doscmd/words.h"
#include "platform/clock.h"
#include "platform/dosfs.h"

namespace dosmake {

struct builtin {
  const char* name;
  command fn;
};

// The interpreter's own 24 commands, then the words of the batch language, which also work at
// the command line as they do at the DOS prompt.
static const builtin builtins[] = {
    {"break", cmdbreak}, {"cd", cmdcd},       {"chdir", cmdcd},      {"cls", cmdcls},
    {"copy", cmdcopy},   {"ctty", cmdctty},   {"date", cmddate},     {"del", cmddel},
    {"dir", cmddir},     {"echo", cmdecho},   {"erase", cmddel},     {"md", cmdmd},
    {"mkdir", cmdmd},    {"path", cmdpath},   {"prompt", cmdprompt}, {"rem", cmdrem},
    {"ren", cmdren},     {"rename", cmdren},  {"set", cmdset},       {"time", cmdtime},
    {"type", cmdtype},   {"ver", cmdver},     {"verify", cmdverify}, {"vol", cmdvol},
    {"call", cmdcall},   {"for", cmdfor},     {"goto", cmdgoto},     {"if", cmdif},
    {"pause", cmdpause}, {"shift", cmdshift},
};
static const int ninternal = 24;  // the commands that may be glued to their arguments

command findbuiltin(const char* word, unsigned len) {
  for (const builtin& c : builtins)
    if (std::strlen(c.name) == len && samestart(c.name, word, len)) return c.fn;
  return nullptr;
}

unsigned builtinprefix(const char* word, unsigned len) {
  for (int i = 0; i < ninternal; ++i) {
    unsigned n = static_cast<unsigned>(std::strlen(builtins[i].name));
    if (n < len && samestart(builtins[i].name, word, n) && std::strchr(".\\/,;=+", word[n]))
      return n;
  }
  return 0;
}

bool ownsredirection(command c) {
  return c == cmdrem || c == cmdif || c == cmdfor;
}

// The argument text without its leading and trailing blanks, in place.
static char* trimmed(char* s) {
  s = skipblanks(s);
  size_t n = std::strlen(s);
  while (n && (s[n - 1] == ' ' || s[n - 1] == '\t')) s[--n] = 0;
  return s;
}

// break and verify: "NAME is on", or set by ON or OFF. The host has nothing for either to do.
static int onoff(char* args, const char* name, bool* flag) {
  char* a = trimmed(args);
  if (!*a) {
    say("%s is %s\n", name, *flag ? "on" : "off");
    return 0;
  }
  if (sameword(a, "on")) {
    *flag = true;
  } else if (sameword(a, "off")) {
    *flag = false;
  } else {
    return fail("Must specify ON or OFF");
  }
  return 0;
}

static bool breakon, verifyon;

int cmdbreak(char* args, batch* b) {
  return onoff(args, "BREAK", &breakon);
}

int cmdverify(char* args, batch* b) {
  return onoff(args, "VERIFY", &verifyon);
}

int cmdcls(char* args, batch* b) {
  say("\x1b[2J\x1b[H");  // what the console driver takes for clearing the screen
  return 0;
}

int cmdctty(char* args, batch* b) {
  char* a = trimmed(args);
  if (!*a) return fail("Required parameter missing");
  // The console is the only device the host offers.
  if (devicename(a) != condevice) return fail("Invalid device");
  return 0;
}

const char versiontext[] = "doscmd Version 1.0";

void saydate() {
  static const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  dosclock c;
  clockread(&c);
  say("%s %02d-%02d-%04d", weekdays[c.weekday], c.month, c.day, c.year);
}

int cmddate(char* args, batch* b) {
  if (*trimmed(args)) return fail("The system date cannot be set from here");
  say("Current date is ");
  saydate();
  say("\n");
  return 0;
}

int cmdtime(char* args, batch* b) {
  if (*trimmed(args)) return fail("The system time cannot be set from here");
  dosclock c;
  clockread(&c);
  int hour = c.hour % 12 ? c.hour % 12 : 12;
  say("Current time is %2d:%02d:%02d.%02d%c\n", hour, c.minute, c.second, c.hundredths,
      c.hour < 12 ? 'a' : 'p');
  return 0;
}

int cmdecho(char* args, batch* b) {
  // "echo." prints the text after the dot as it is, an empty line when there is none.
  if (args[0] == '.') {
    say("%s\n", args + 1);
    return 0;
  }
  char* text = skipblanks(args);
  char copy[linemax];
  std::strcpy(copy, text);
  char* word = trimmed(copy);
  if (!*word) {
    say("ECHO is %s\n", echoon ? "on" : "off");
  } else if (sameword(word, "on")) {
    echoon = true;
  } else if (sameword(word, "off")) {
    echoon = false;
  } else {
    say("%s\n", text);
  }
  return 0;
}

// The text after a command that takes a value, as in "path=x" and "prompt $g": blanks and
// one '=' skipped.
static char* valueof(char* args) {
  char* a = skipblanks(args);
  if (*a == '=') a = skipblanks(a + 1);
  return a;
}

int cmdpath(char* args, batch* b) {
  char* a = trimmed(valueof(args));
  if (!*a) {
    const char* p = envget("PATH");
    if (p)
      say("PATH=%s\n", p);
    else
      say("No Path\n");
    return 0;
  }
  if (std::strcmp(a, ";") == 0) a[0] = 0;  // "path ;" clears the search path
  return envset("PATH", a) ? 0 : fail("Out of environment space");
}

int cmdprompt(char* args, batch* b) {
  return envset("PROMPT", valueof(args)) ? 0 : fail("Out of environment space");
}

int cmdrem(char* args, batch* b) {
  return keepstatus;
}

int cmdset(char* args, batch* b) {
  char* a = skipblanks(args);
  if (!*a) {
    for (char** e = shellenv(); *e; ++e) say("%s\n", *e);
    return 0;
  }
  char* eq = std::strchr(a, '=');
  if (!eq || eq == a) return fail("Syntax error");
  *eq = 0;
  // Names are kept in capitals; the value is kept exactly, blanks and all.
  for (char* p = a; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return envset(a, eq + 1) ? 0 : fail("Out of environment space");
}

int cmdver(char* args, batch* b) {
  say("\n%s\n\n", versiontext);
  return 0;
}

int cmdvol(char* args, batch* b) {
  // Drive letters are not mapped on the host: there is the one volume, without a label.
  if (*trimmed(args)) return fail("Invalid drive specified");
  say("\n Volume has no label\n");
  return 0;
}

}  // namespace dosmake
