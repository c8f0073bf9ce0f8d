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
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/launch.h"

namespace dosmake {

// --- state and start

int laststatus;
int errorlevel;
bool echoon = true;

int fail(const char* msg) {
  say("%s\n", msg);
  return 1;
}

// Appends text to out (size linemax), cutting what does not fit; false when it cut.
static bool append(char* out, const char* text) {
  size_t len = std::strlen(out);
  size_t n = std::strlen(text);
  bool fits = len + n < linemax;
  if (!fits) n = linemax - 1 - len;
  std::memcpy(out + len, text, n);
  out[len + n] = 0;
  return fits;
}

// The command line from the arguments after the switch. The launch that started us split the
// tail into words and removed their quotes; a word that holds blanks gets its quotes back, and
// an empty word comes back as "" so that it still counts as a parameter. Quotes around a word
// without blanks cannot be told from none, so such a word stays bare. The first word is taken
// as it is, so that a whole command line can come as one argument, as in doscmd /c "dir *.c"
// from a host shell. False when the line does not fit in linemax.
static bool joinargs(int argc, char** argv, int first, char* out) {
  out[0] = 0;
  bool fits = true;
  for (int i = first; i < argc && fits; ++i) {
    if (i > first) fits = append(out, " ");
    bool quote = i > first && (!argv[i][0] || std::strpbrk(argv[i], " \t") != nullptr);
    if (quote) fits = fits && append(out, "\"");
    fits = fits && append(out, argv[i]);
    if (quote) fits = fits && append(out, "\"");
  }
  return fits;
}

// Reads commands from standard input until its end or "exit", as at the DOS prompt.
static void interactive() {
  static char line[linemax];
  for (;;) {
    if (echoon) showprompt();
    if (conreadline(line, linemax) < 0) break;
    char* p = skipblanks(line);
    if (sameword(p, "exit")) break;
    runcommand(p, nullptr, false);
    if (echoon) say("\n");
  }
}

int doscmd(int argc, char** argv, char** envp) {
  hoststart(argc, argv, envp);
  envinit(hostenv());
  static char line[linemax];
  if (argc < 2) {
    interactive();
    return laststatus;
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

enum filekind { nofile, batchfile, programfile };

// Whether the name (after its last separator) has an extension.
static const char* extension(const char* name) {
  const char* base = name;
  for (const char* p = name; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  return std::strrchr(base, '.');
}

// Whether the name is a file that can be run: a directory named WORD.bat is no batch file.
static bool isfile(const char* name) {
  return fileexists(name) && !isdirectory(name);
}

// Tries the candidate dir+word, with the probes of one search pass: the ".bat" file in the batch
// pass, the ".com" and ".exe" files in the program pass (the host's native programs answer to
// ".exe"). A word with an extension is tried as it is, in the pass its extension belongs to.
static bool probe(const char* dir, const char* word, bool batchpass, char* out) {
  out[0] = 0;
  append(out, dir);
  size_t len = std::strlen(out);
  if (len && out[len - 1] != ':' && out[len - 1] != '/' && out[len - 1] != '\\') append(out, "\\");
  append(out, word);
  len = std::strlen(out);
  const char* ext = extension(word);
  if (ext) {
    bool isbat = sameword(ext, ".bat");
    return isbat == batchpass && isfile(out);
  }
  static const char* const batexts[] = {".bat", nullptr};
  static const char* const progexts[] = {".com", ".exe", nullptr};
  for (const char* const* e = batchpass ? batexts : progexts; *e; ++e) {
    out[len] = 0;
    append(out, *e);
    if (isfile(out)) return true;
  }
  out[len] = 0;
  return false;
}

// Finds what word names: a batch file (as WORD.bat in the current directory, then along PATH),
// else a program (.com, .exe along the same directories). A word with a directory part is looked
// for only there.
static filekind findfile(const char* word, char* out) {
  bool hasdir = std::strpbrk(word, "\\/:") != nullptr;
  const char* path = hasdir ? nullptr : envget("PATH");
  // A host PATH separates its entries with ':' where DOS uses ';'.
  char sep = path && !std::strchr(path, ';') ? ':' : ';';
  for (int pass = 0; pass < 2; ++pass) {
    bool batchpass = pass == 0;
    if (probe("", word, batchpass, out)) return batchpass ? batchfile : programfile;
    for (const char* p = path; p && *p;) {
      const char* end = std::strchr(p, sep);
      size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
      char dir[linemax];
      if (n >= linemax) n = linemax - 1;
      std::memcpy(dir, p, n);
      dir[n] = 0;
      if (n && probe(dir, word, batchpass, out)) return batchpass ? batchfile : programfile;
      p = end ? end + 1 : nullptr;
    }
  }
  return nofile;
}

// --- running a line

// The end of the command word that starts at p.
static char* wordend(char* p) {
  while (*p && *p != ' ' && *p != '\t' && *p != '<' && *p != '>') ++p;
  return p;
}

// The built-in that starts p, with the text after its name in *args; null when p names none.
static command lookup(char* p, char** args) {
  char* e = wordend(p);
  unsigned len = static_cast<unsigned>(e - p);
  if (command c = findbuiltin(p, len)) {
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
  char word[linemax];
  size_t n = static_cast<size_t>(e - p);
  std::memcpy(word, p, n);
  word[n] = 0;
  char* args = skipblanks(e);
  char found[linemax];
  switch (findfile(word, found)) {
    case nofile:
      return fail("Bad command or file name");
    case batchfile:
      if (b && !call) {
        // Without call a batch file does not come back: it takes the caller's place.
        std::strcpy(b->chainfile, found);
        std::strcpy(b->chainword, word);
        std::strcpy(b->chainargs, args);
        b->chained = true;
        return keepstatus;
      }
      // The batch's own commands leave their status.
      return runbatch(found, word, args, b) ? 1 : keepstatus;
    case programfile:
      break;
  }
  int status = hostlaunch(found, args, shellenv());
  if (status < 0) return fail("Bad command or file name");
  if ((status >> 8) == 1) hostbreak();  // the program was ended by Ctrl-C: so is everything
  errorlevel = status & 0xFF;
  return errorlevel;
}

int runcommand(char* line, batch* b, bool call) {
  char* p = skipblanks(line);
  while (*p == '@') p = skipblanks(p + 1);
  if (!*p) return laststatus;
  char* args;
  command c = lookup(p, &args);
  int status;
  if (c && ownsredirection(c)) {
    status = c(args, b);
  } else {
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
          status = c(args, b);
        else
          status = runexternal(q, b, call);
      }
      if (savedout >= 0) unredirect(1, savedout);
      if (savedin >= 0) unredirect(0, savedin);
    }
    delete r;
    delete[] cmd;
  }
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
    switch (*p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : *p) {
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

}  // namespace dosmake
