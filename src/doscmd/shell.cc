// The command interpreter's core.
// Sections: state and start, redirection, finding a command, running a line, the prompt.
#include "doscmd/shell.h"

#include <cstring>

#include "doscmd/batch.h"
#include "doscmd/builtins.h"
#include "doscmd/env.h"
#include "doscmd/out.h"
#include "doscmd/words.h"
#include "platform/clock.h"
#include "platform/cmdline.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/dosname.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/launch.h"

namespace doscmd {

// The host's services.
using namespace dosmake;

// --- state and start

int laststatus;
int errorlevel;
bool echoon = true;
bool stopping;
long commandsleft = -1;

void shellreset() {
  laststatus = errorlevel = 0;
  echoon = true;
  stopping = false;
  commandsleft = -1;
  envinit(nullptr);
  batchreset();
  builtinsreset();
}

void refuselong(batch* b) {
  laststatus = errorlevel = fail("Line too long");
  if (b) stopping = true;
}

// The command line from the arguments after the switch. The launch that started us split the
// tail into words and removed the quotes that began them; a word that holds blanks gets its
// quotes back, and an empty word comes back as "" so that it still counts as a parameter. Quotes
// around a word without blanks cannot be told from none, so such a word stays bare, and so does
// a word that holds a quote: its quotes were kept, and hold its blanks (-DX="a b"). The first word
// is taken as it is, so that a whole command line can come as one argument, as in doscmd /c "dir
// *.c" from a host shell. The blanks at the end go: the make adds one after the command word. False
// when the line is longer than a line buffer holds.
static bool joinargs(int argc, char** argv, int first, char* out) {
  size_t size = 1;
  for (int i = first; i < argc; ++i) size += std::strlen(argv[i]) + 3;
  char* all = new char[size];
  size_t n = 0;
  for (int i = first; i < argc; ++i) {
    if (i > first) all[n++] = ' ';
    bool quote =
        i > first &&
        (!argv[i][0] || (std::strpbrk(argv[i], " \t") != nullptr && !std::strchr(argv[i], '"')));
    if (quote) all[n++] = '"';
    size_t len = std::strlen(argv[i]);
    std::memcpy(all + n, argv[i], len);
    n += len;
    if (quote) all[n++] = '"';
  }
  while (n && (all[n - 1] == ' ' || all[n - 1] == '\t')) --n;
  bool fits = n < linemax;
  if (fits) {
    std::memcpy(out, all, n);
    out[n] = 0;
  }
  delete[] all;
  return fits;
}

// Reads commands from standard input until its end or "exit", as at the DOS prompt.
static void interactive() {
  // One character more than a line holds, to tell a line that fits from a longer one.
  static char line[linemax + 1];
  while (!stopping) {
    if (echoon) showprompt();
    if (conreadline(line, sizeof line) < 0) break;
    if (std::strlen(line) >= linemax)
      refuselong(nullptr);
    else
      runcommand(line, nullptr, false);
    if (echoon && !stopping) say("\n");
  }
}

// The text of doscmd /?.
static const char shellhelp[] =
    "Starts the doscmd command interpreter.\n"
    "\n"
    "DOSCMD [/C command]\n"
    "\n"
    "  /C command  Runs the command, then ends with its status.\n"
    "\n"
    "Without /C, commands are read from standard input. A built-in command followed by /?\n"
    "shows its own help.\n";

int interpreter(int argc, char** argv, char** envp) {
  hoststart(argc, argv, envp);
  envinit(hostenv());
  static char line[linemax];
  if (argc < 2) {
    interactive();
    return laststatus;
  }
  if (std::strcmp(argv[1], "/?") == 0) {
    say("%s", shellhelp);
    return 0;
  }
  // "/c" alone, or glued to the command word as in "/cdir".
  if (argv[1][0] != '/' || (argv[1][1] != 'c' && argv[1][1] != 'C')) {
    say("Invalid switch - %s\n", argv[1]);
    return 1;
  }
  // Started by the make, the line comes whole through its channel, with the quotes that the
  // split words lost; the blank the make puts after the command word goes.
  long got = hostcmdline(line, linemax);
  if (got >= static_cast<long>(linemax)) return fail("Line too long");
  if (got >= 0) {
    while (got > 0 && (line[got - 1] == ' ' || line[got - 1] == '\t')) line[--got] = 0;
    runcommand(line, nullptr, false);
    return laststatus;
  }
  bool glued = argv[1][2] != 0;
  if (glued) argv[1] += 2;
  // A line cut to fit could do something else (lose its redirection): it is refused whole.
  if (!joinargs(argc, argv, glued ? 1 : 2, line)) return fail("Line too long");
  runcommand(line, nullptr, false);
  return laststatus;
}

// --- redirection

struct redirs {
  char in[linemax];
  char out[linemax];
  bool append;
};

// Copies line to cmd without its redirections, which go into r: "echo hi >out.txt" gives
// "echo hi " and out.txt. Text in double quotes is left alone. False when a redirection names
// no file.
static bool parseredir(const char* line, char* cmd, redirs* r) {
  r->in[0] = r->out[0] = 0;
  r->append = false;
  unsigned n = 0;
  bool quoted = false;
  for (const char* p = line; *p;) {
    if (*p == '"') quoted = !quoted;
    if (quoted || (*p != '<' && *p != '>')) {
      if (n + 1 < linemax) cmd[n++] = *p;
      ++p;
      continue;
    }
    char* target = *p == '<' ? r->in : r->out;
    if (*p == '>') {
      r->append = p[1] == '>';
      if (r->append) ++p;
    }
    ++p;
    while (*p == ' ' || *p == '\t') ++p;
    unsigned t = 0;
    while (*p && *p != ' ' && *p != '\t' && *p != '<' && *p != '>') {
      if (t + 1 < linemax) target[t++] = *p;
      ++p;
    }
    target[t] = 0;
    if (t == 0) return false;
  }
  cmd[n] = 0;
  return true;
}

// --- finding a command

// What word names: a batch file, else a program, by the search the make shares.
static cmdkind findfile(const char* word, char* out) {
  return cmdfind(word, envget("PATH"), out, linemax);
}

// --- running a line

// The end of the command word that starts at p.
static char* wordend(char* p) {
  while (*p && *p != ' ' && *p != '\t' && *p != '<' && *p != '>') ++p;
  return p;
}

// Whether a program or batch file named by the first len characters of p is in the current
// directory.
static bool inhere(const char* p, unsigned len) {
  char* word = new char[linemax];
  char* out = new char[linemax];
  std::memcpy(word, p, len);
  word[len] = 0;
  bool found = cmdfind(word, nullptr, out, linemax) != cmdnone;
  delete[] word;
  delete[] out;
  return found;
}

// The built-in that starts p, with the text after its name in *args; null when p names none.
// The DOS programs whose work the interpreter does are its own unless the current directory
// holds a program of the name, as the DOS directory came after it.
static command lookup(char* p, char** args) {
  char* e = wordend(p);
  unsigned len = static_cast<unsigned>(e - p);
  if (command c = findbuiltin(p, len)) {
    if (isprogramwork(c) && inhere(p, len)) return nullptr;
    *args = e;
    return c;
  }
  unsigned n = builtinprefix(p, len);
  if (!n) return nullptr;
  *args = p + n;
  return findbuiltin(p, n);
}

// Runs a program or batch file named by the first word of p.
static int runexternal(char* p, batch* b, bool call) {
  char* e = wordend(p);
  // Batch files called from batch files nest this deeply, so the buffers are not on the stack.
  char* word = new char[linemax];
  char* found = new char[linemax];
  size_t n = static_cast<size_t>(e - p);
  std::memcpy(word, p, n);
  word[n] = 0;
  char* args = skipblanks(e);
  int status = keepstatus;
  switch (findfile(word, found)) {
    case cmdnone:
      status = fail("Bad command or file name");
      break;
    case cmdbatch:
      if (b && !call) {
        // Without call a batch file does not come back: it takes the caller's place.
        std::strcpy(b->chainfile, found);
        std::strcpy(b->chainword, word);
        std::strcpy(b->chainargs, args);
        b->chained = true;
        break;
      }
      // The batch's own commands leave their status.
      status = runbatch(found, word, args, b) ? 1 : keepstatus;
      break;
    case cmdprogram:
      // The program's words are handed over as the launch splits the tail.
      status = hostlaunch(found, args, shellenv());
      if (status < 0) {
        status = fail("Bad command or file name");
      } else {
        if ((status >> 8) == 1) hostbreak();  // the program was ended by Ctrl-C: so is everything
        errorlevel = status & 0xFF;
        status = errorlevel;
      }
      break;
  }
  delete[] word;
  delete[] found;
  return status;
}

// Runs the built-in c with its argument text; "/?" as the first word shows its help instead.
static int runbuiltin(command c, char* args, batch* b) {
  char* a = skipblanks(args);
  if (a[0] == '/' && a[1] == '?' && (!a[2] || a[2] == ' ' || a[2] == '\t')) {
    say("%s", builtinhelp(c));
    return 0;
  }
  return c(args, b);
}

// Runs one command with its redirections (one stage of a pipe, or a whole line).
static int runstage(char* p, batch* b, bool call) {
  char* args;
  command c = lookup(p, &args);
  if (c && ownsredirection(c)) return runbuiltin(c, args, b);
  int status;
  // Batch files called from batch files nest this deeply, so the buffers are not static.
  char* cmd = new char[linemax];
  redirs* r = new redirs;
  if (!parseredir(p, cmd, r)) {
    status = fail("Syntax error");
  } else {
    int savedin = -1, savedout = -1;
    if (r->in[0] && (savedin = redirect(0, r->in, false)) < 0) {
      status = fail("File not found");
    } else if (r->out[0] && (savedout = redirect(1, r->out, r->append)) < 0) {
      status = fail("File creation error");
    } else {
      char* q = skipblanks(cmd);
      c = *q ? lookup(q, &args) : nullptr;
      if (!*q)
        status = keepstatus;
      else if (c)
        status = runbuiltin(c, args, b);
      else
        status = runexternal(q, b, call);
    }
    // Output the disk refused fails the command; the redirection leaves no cut file.
    if (savedout >= 0 && !unredirect(1, savedout)) status = fail("Insufficient disk space");
    if (savedin >= 0) unredirect(0, savedin);
  }
  delete r;
  delete[] cmd;
  return status;
}

// The places of the pipe signs of a line outside double quotes, each replaced by the end of a
// stage; returns the count of stages, or 0 when the line has no pipe. A remark is never divided.
static int splitpipe(char* p, char** stages, int max) {
  char* args;
  if (lookup(p, &args) == cmdrem) return 0;
  int n = 0;
  bool quoted = false;
  stages[n++] = p;
  for (char* q = p; *q; ++q) {
    if (*q == '"') quoted = !quoted;
    if (*q != '|' || quoted) continue;
    if (n == max) return -1;
    *q = 0;
    stages[n++] = q + 1;
  }
  return n > 1 ? n : 0;
}

// Runs a pipe as DOS does, one stage after the other: each stage writes a temporary file that
// the next one reads, held open from its making to its end and never opened again by a name. The
// status is the last stage's; every temporary file is closed, which removes it. A stage whose
// output the disk refused ends the pipe, as the stages after it would read a cut text.
static int runpipe(char** stages, int n, batch* b) {
  for (int i = 0; i < n; ++i)
    if (!*skipblanks(stages[i])) return fail("Syntax error");
  int from = -1;  // the file the stage reads
  int status = 0;
  for (int i = 0; i < n && !stopping; ++i) {
    bool last = i == n - 1;
    int to = last ? -1 : pipefile();  // the file it writes
    if (!last && to < 0) {
      status = fail("Intermediate file error during pipe");
      break;
    }
    int savedin = from >= 0 ? redirectpipe(0, from) : -1;
    int savedout = last ? -1 : redirectpipe(1, to);
    if ((from >= 0 && savedin < 0) || (!last && savedout < 0)) {
      if (savedin >= 0) unredirect(0, savedin);
      if (savedout >= 0) unredirect(1, savedout);
      if (to >= 0) closepipe(to);
      status = fail("Intermediate file error during pipe");
      break;
    }
    // A batch file in a pipe comes back, so that what it writes goes on down the pipe.
    status = runstage(skipblanks(stages[i]), b, true);
    if (status != keepstatus) {
      laststatus = status;
      if (status) errorlevel = status;
    }
    bool written = savedout < 0 || unredirect(1, savedout);
    if (savedin >= 0) unredirect(0, savedin);
    if (from >= 0) closepipe(from);
    from = to;
    if (!written) {
      status = fail("Insufficient disk space");
      break;
    }
  }
  if (from >= 0) closepipe(from);
  return status;
}

int runcommand(char* line, batch* b, bool call) {
  char* p = skipblanks(line);
  while (*p == '@') p = skipblanks(p + 1);
  if (!*p) return laststatus;
  if (commandsleft == 0) {
    stopping = true;
    return laststatus = 1;
  }
  if (commandsleft > 0) --commandsleft;
  char* stages[64];
  int n = splitpipe(p, stages, 64);
  int status;
  if (n < 0)
    status = fail("Syntax error");
  else if (n > 0)
    status = runpipe(stages, n, b);
  else
    status = runstage(p, b, call);
  if (status != keepstatus) {
    laststatus = status;
    if (status) errorlevel = status;
  }
  return laststatus;
}

// --- the prompt

void showprompt() {
  const char* p = envget("PROMPT");
  if (!p) p = "$p$g";
  char buf[linemax];
  dosclock now;
  for (; *p; ++p) {
    if (*p != '$') {
      say("%c", *p);
      continue;
    }
    if (!*++p) break;
    switch (doslower(*p)) {
      case 'p':
        if (currentdir(buf, sizeof buf)) say("%s", buf);
        break;
      case 'g':
        say(">");
        break;
      case 'l':
        say("<");
        break;
      case 'b':
        say("|");
        break;
      case 'q':
        say("=");
        break;
      case '$':
        say("$");
        break;
      case '_':
        say("\n");
        break;
      case 'e':
        say("\x1b");
        break;
      case 'h':
        say("\b");
        break;
      case 'v':
        say("%s", versiontext);
        break;
      case 't':
        clockread(&now);
        say("%2d:%02d:%02d.%02d", now.hour, now.minute, now.second, now.hundredths);
        break;
      case 'd':
        saydate();
        break;
      default:
        break;  // the drive ($n) and unknown codes show nothing
    }
  }
}

}  // namespace doscmd
