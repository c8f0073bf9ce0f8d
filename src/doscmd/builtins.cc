// The built-in commands: the table of names, and the commands that touch no files.
#include "doscmd/builtins.h"

#include <cctype>
#include <cstring>

#include "doscmd/batch.h"
#include "doscmd/compare.h"
#include "doscmd/env.h"
#include "doscmd/filecmds.h"
#include "doscmd/out.h"
#include "doscmd/shell.h"
#include "doscmd/words.h"
#include "platform/clock.h"
#include "platform/dosfs.h"

namespace doscmd {

// The host's services.
using namespace dosmake;

// Turns command words into handler functions through one table, and holds the handlers whose work
// stays within the interpreter: messages, environment variables, the echo, break and verify flags,
// and the request to stop. A name lookup yields a function pointer, and the later questions about
// a command (its help, how its redirections are treated) compare that pointer, so two names with
// one handler behave alike. Handlers receive the text after the name in a buffer they may cut up
// in place, and return a status or keepstatus. The order of the table carries meaning, because its
// leading rows are told apart by index alone.
struct builtin {
  const char* name;
  command fn;
  bool glued;  // may be glued to its arguments, as in "cd.." and "echo."
  const char* help;
};

static const char breakhelp[] = "Sets or shows extended Ctrl+C checking.\n\nBREAK [ON | OFF]\n";
static const char callhelp[] =
    "Runs a batch file from within another, then goes on with the next line.\n\n"
    "CALL [path]name [parameters]\n";
static const char cdhelp[] =
    "Shows the name of the current directory, or changes it.\n\nCD [path]\nCHDIR [path]\n";
static const char clshelp[] = "Clears the screen.\n\nCLS\n";
static const char copyhelp[] =
    "Copies files, or joins files into one.\n\n"
    "COPY [/A | /B] source [+ source ...] [destination] [/A | /B] [/V] [/Y | /-Y]\n\n"
    "  /A  Text: the source ends at its first Ctrl-Z; the copy ends with one.\n"
    "  /B  Binary: every byte is copied.\n";
static const char comphelp[] =
    "Compares two files, or sets of files, byte by byte.\n\n"
    "COMP [data1] [data2] [/D] [/A] [/L] [/C]\n\n"
    "  data1  The first file, or a pattern or directory for a set of files.\n"
    "  data2  The second: a file, a directory holding files of the same names, or a pattern.\n"
    "  /D     Shows the bytes that differ in decimal.\n"
    "  /A     Shows the bytes that differ as characters.\n"
    "  /L     Shows line numbers in place of offsets.\n"
    "  /C     Ignores letter case.\n";
static const char cttyhelp[] = "Changes the device for console input and output.\n\nCTTY device\n";
static const char datehelp[] = "Shows the date.\n\nDATE\n";
static const char delhelp[] =
    "Deletes files.\n\nDEL [path]name [/P]\nERASE [path]name [/P]\n\n"
    "  /P  Asks before each file is deleted.\n";
static const char dirhelp[] =
    "Lists the files and subdirectories of a directory.\n\nDIR [path][name] [/P] [/W] [/B]\n\n"
    "  /P  Pauses after each screen (accepted, has no effect).\n"
    "  /W  Wide: names only, five to a line.\n"
    "  /B  Bare: names only, one to a line.\n";
static const char echohelp[] =
    "Shows a message, or turns the showing of commands on or off.\n\n"
    "ECHO [ON | OFF]\nECHO [message]\nECHO.[message]\n";
static const char exithelp[] =
    "Ends the command interpreter.\n\nEXIT [n]\n\n  n  The exit status, taken modulo 256 (0 when "
    "none).\n";
static const char fchelp[] =
    "Compares two files, or sets of files, and shows the differences.\n\n"
    "FC [/A] [/C] [/L] [/LBn] [/N] [/T] [/W] [/nnnn] file1 file2\n"
    "FC /B file1 file2\n\n"
    "  /A     Shows only the first and last line of each set of differences.\n"
    "  /B     Compares byte by byte (the default for .exe, .com, .sys, .obj, .lib, .bin).\n"
    "  /C     Ignores letter case.\n"
    "  /L     Compares as text, line by line.\n"
    "  /LBn   Looks up to n lines ahead for the files to agree again (100).\n"
    "  /N     Shows line numbers.\n"
    "  /T     Shows tabs as they are, not spread to the next eighth column.\n"
    "  /W     Compares runs of blanks and tabs as one blank.\n"
    "  /nnnn  The lines that must agree for the files to agree again (2).\n";
// This text holds plain percent signs, so it has to be printed as an argument of "%s" and not as a
// format itself.
static const char forhelp[] =
    "Runs a command for each name of a set.\n\nFOR %v IN (set) DO command\n\n"
    "  In a batch file, write %%v for %v.\n";
static const char gotohelp[] = "Goes on at a labelled line of a batch file.\n\nGOTO label\n";
static const char ifhelp[] =
    "Runs a command when a condition holds.\n\n"
    "IF [NOT] ERRORLEVEL n command\nIF [NOT] EXIST name command\n"
    "IF [NOT] string1==string2 command\n";
static const char mdhelp[] = "Creates a directory.\n\nMD path\nMKDIR path\n";
static const char pathhelp[] =
    "Shows or sets the search path for programs.\n\nPATH [dir[;dir...]]\nPATH ;\n\n"
    "  ;  Clears the search path.\n";
static const char pausehelp[] = "Waits for a key (a line of input).\n\nPAUSE\n";
static const char prompthelp[] =
    "Sets the prompt.\n\nPROMPT [text]\n\n"
    "  $P directory  $G >  $L <  $B |  $Q =  $$ $  $_ line end\n"
    "  $T time  $D date  $V version  $E escape  $H backspace\n";
static const char rdhelp[] = "Removes an empty directory.\n\nRD path\nRMDIR path\n";
static const char remhelp[] = "Starts a remark: the rest of the line is not run.\n\nREM [text]\n";
static const char renhelp[] =
    "Renames files.\n\nREN [path]name newname\nRENAME [path]name newname\n";
static const char sethelp[] =
    "Shows, sets or removes environment variables.\n\nSET [name=[value]]\n";
static const char shifthelp[] = "Moves the parameters of a batch file down by one.\n\nSHIFT\n";
static const char timehelp[] = "Shows the time.\n\nTIME\n";
static const char typehelp[] = "Shows the contents of a file.\n\nTYPE [path]name\n";
static const char verhelp[] = "Shows the version of the command interpreter.\n\nVER\n";
static const char verifyhelp[] =
    "Sets or shows whether written files are verified.\n\nVERIFY [ON | OFF]\n";
static const char volhelp[] = "Shows the volume label.\n\nVOL\n";

// The interpreter's own 24 commands (those the make hands it as built-ins), then the words that
// work at the command line as they do at the DOS prompt and in batch files, then the file
// comparisons, which DOS kept as programs beside the interpreter.
static const builtin builtins[] = {
    {"break", cmdbreak, true, breakhelp},
    {"cd", cmdcd, true, cdhelp},
    {"chdir", cmdcd, true, cdhelp},
    {"cls", cmdcls, true, clshelp},
    {"copy", cmdcopy, true, copyhelp},
    {"ctty", cmdctty, true, cttyhelp},
    {"date", cmddate, true, datehelp},
    {"del", cmddel, true, delhelp},
    {"dir", cmddir, true, dirhelp},
    {"echo", cmdecho, true, echohelp},
    {"erase", cmddel, true, delhelp},
    {"md", cmdmd, true, mdhelp},
    {"mkdir", cmdmd, true, mdhelp},
    {"path", cmdpath, true, pathhelp},
    {"prompt", cmdprompt, true, prompthelp},
    {"rem", cmdrem, true, remhelp},
    {"ren", cmdren, true, renhelp},
    {"rename", cmdren, true, renhelp},
    {"set", cmdset, true, sethelp},
    {"time", cmdtime, true, timehelp},
    {"type", cmdtype, true, typehelp},
    {"ver", cmdver, true, verhelp},
    {"verify", cmdverify, true, verifyhelp},
    {"vol", cmdvol, true, volhelp},
    {"rd", cmdrd, true, rdhelp},
    {"rmdir", cmdrd, true, rdhelp},
    {"exit", cmdexit, false, exithelp},
    {"call", cmdcall, false, callhelp},
    {"for", cmdfor, false, forhelp},
    {"goto", cmdgoto, false, gotohelp},
    {"if", cmdif, false, ifhelp},
    {"pause", cmdpause, false, pausehelp},
    {"shift", cmdshift, false, shifthelp},
    {"comp", cmdcomp, false, comphelp},
    {"fc", cmdfc, false, fchelp},
};

// The lengths are compared first, which turns the prefix test into a whole-word test: "cd.." with
// len 2 finds cd, with len 4 it finds nothing. The word need not be terminated at len.
command findbuiltin(const char* word, unsigned len) {
  for (const builtin& c : builtins)
    if (std::strlen(c.name) == len && samestart(c.name, word, len)) return c.fn;
  return nullptr;
}

// The character after the name settles the match, so shorter names may stand before longer ones:
// for "rename.x" the row ren fails on the 'a' that follows it. "echo.hi" gives 4, while "exit.x"
// gives 0 because exit is not marked glued.
unsigned builtinprefix(const char* word, unsigned len) {
  for (const builtin& c : builtins) {
    unsigned n = static_cast<unsigned>(std::strlen(c.name));
    // The test n < len has to come before strchr: a name that fills the whole word could have the
    // terminator at word[n], and strchr finds a terminator in every string.
    if (c.glued && n < len && samestart(c.name, word, n) && std::strchr(".\\/,;=+", word[n]))
      return n;
  }
  return 0;
}

// The first entries of the table are the interpreter's own 24 commands.
static const int nhanded = 24;

// The index is compared with nhanded, so vol at index 23 is the last row reported as handed. A row
// inserted above it would push vol out of that group unless nhanded grows too.
const char* builtinname(int i, bool* handed) {
  int n = static_cast<int>(sizeof builtins / sizeof builtins[0]);
  // Past either end *handed is left unset, so a caller must look at the returned name before it
  // reads the flag.
  if (i < 0 || i >= n) return nullptr;
  *handed = i < nhanded;
  return builtins[i].name;
}

// The search is by handler, so cd and chdir both end at the cd row; this works because rows that
// share a handler share their text. A pointer that is not in the table, null included, gives an
// empty string.
const char* builtinhelp(command c) {
  for (const builtin& b : builtins)
    if (b.fn == c) return b.help;
  return "";
}

bool isprogramwork(command c) {
  return c == cmdcomp || c == cmdfc;
}

// cmdif and cmdfor pass the rest of their text on to runcommand, so redirection marks must still
// be in it when they get it. In a for loop they then apply to each run of the command.
bool ownsredirection(command c) {
  return c == cmdrem || c == cmdif || c == cmdfor;
}

// The argument text without its leading and trailing blanks, in place.
static char* trimmed(char* s) {
  // Leading blanks are passed over by moving the pointer and trailing ones are overwritten with
  // terminators, so callers must go on with the returned pointer, and the caller's buffer is
  // changed.
  s = skipblanks(s);
  size_t n = std::strlen(s);
  while (n && (s[n - 1] == ' ' || s[n - 1] == '\t')) s[--n] = 0;
  return s;
}

// break and verify: "NAME is on", or set by ON or OFF. The host has nothing for either to do.
static int onoff(char* args, const char* name, bool* flag) {
  // The flag changes only on an exact ON or OFF in any letter case; other text fails and leaves
  // the setting as it was.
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

// These outlive the batch file that sets them, and are read back only when break or verify is
// given without an argument.
static bool breakon, verifyon;

// The echo setting and the stop request are separate state and stay as they are.
void builtinsreset() {
  breakon = verifyon = false;
}

int cmdbreak(char* args, batch* b) {
  return onoff(args, "BREAK", &breakon);
}

int cmdverify(char* args, batch* b) {
  return onoff(args, "VERIFY", &verifyon);
}

int cmdcls(char* args, batch* b) {
  // Erasing need not move the cursor, so the second sequence puts it at the top left.
  say("\x1b[2J\x1b[H");  // what the console driver takes for clearing the screen
  return 0;
}

// Nothing is switched here: naming the console succeeds without effect, and a missing or different
// device is an error.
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
  // The weekday counts from 0 for Sunday. No line end is written, so that the date can stand
  // inside a prompt; cmddate adds its own.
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
  // Hours go from 24 to 12 with 0 shown as 12: 0 becomes 12 with 'a', 12 stays 12 with 'p', and 13
  // becomes 1 with 'p'.
  int hour = c.hour % 12 ? c.hour % 12 : 12;
  say("Current time is %2d:%02d:%02d.%02d%c\n", hour, c.minute, c.second, c.hundredths,
      c.hour < 12 ? 'a' : 'p');
  return 0;
}

int cmdecho(char* args, batch* b) {
  // "echo." prints the text after the dot as it is, an empty line when there is none.
  if (args[0] == '.') {
    // The dot is tested before ON and OFF, so "echo.on" prints "on" and leaves the echo setting
    // alone. Blanks after the dot are kept.
    say("%s\n", args + 1);
    return 0;
  }
  // Trimming cuts its buffer, so it is done on a copy: "echo off " still matches OFF, while a
  // message is printed from the original with its trailing blanks. The copy needs linemax bytes
  // because the text can be nearly a whole line.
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
  // Just one '=' is taken: "path = x" gives "x", but "path==x" gives "=x". The result points into
  // args.
  if (*a == '=') a = skipblanks(a + 1);
  return a;
}

int cmdpath(char* args, batch* b) {
  // Trailing blanks are cut so that they do not become part of the last directory. "path =" leaves
  // nothing here and therefore shows the path, which is why clearing it needs the ";" form.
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
  // Unlike in cmdpath, the value is not trimmed at its end, so a blank typed after "$p$g" stays in
  // the prompt.
  return envset("PROMPT", valueof(args)) ? 0 : fail("Out of environment space");
}

int cmdrem(char* args, batch* b) {
  // A remark between a command and an "if errorlevel" must not disturb the status being tested.
  return keepstatus;
}

int cmdset(char* args, batch* b) {
  char* a = skipblanks(args);
  if (!*a) {
    // The list ends at a null pointer, and its strings are printed as they stand.
    for (char** e = shellenv(); *e; ++e) say("%s\n", *e);
    return 0;
  }
  char* eq = std::strchr(a, '=');
  // The first '=' divides name from value, so "a=b=c" sets A to "b=c". A name alone or an empty
  // name is refused before anything is changed. Blanks before the '=' belong to the name.
  if (!eq || eq == a) return fail("Syntax error");
  *eq = 0;
  // Names are kept in capitals; the value is kept exactly, blanks and all.
  for (char* p = a; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return envset(a, eq + 1) ? 0 : fail("Out of environment space");
}

int cmdexit(char* args, batch* b) {
  char* a = trimmed(args);
  // The status modulo 256, however many digits it has.
  int status = 0;
  for (char* d = a; *d; ++d) {
    if (*d < '0' || *d > '9') return fail("Syntax error");
    // Reducing at each digit gives the same result as reducing the whole number and keeps the sum
    // at 2559 or less, so long input cannot overflow: 300 goes 3, 30, 44.
    status = (status * 10 + (*d - '0')) % 256;
  }
  // Set only after the whole argument has passed, so a malformed exit leaves the interpreter
  // running. The loops in runbatch and cmdfor watch this flag, which ends nested batch files as
  // well.
  stopping = true;
  return status;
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

}  // namespace doscmd
