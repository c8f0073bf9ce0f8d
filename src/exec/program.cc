// A command's program: the internal command table, the program search along PATH, the interpreter
// route through COMSPEC, and the end of the run after Ctrl-C or a critical-error abort.
#include "exec/program.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "base/diag.h"
#include "base/flags.h"
#include "macros/dialect.h"
#include "macros/expand.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/jobs.h"
#include "platform/launch.h"

namespace dosmake {

bool interpflag;

namespace {

// What the last searchcommand found: the file, or null.
const char* searched;

// The command interpreter's built-in commands, in byte order for the bisection.
const char* const internals[] = {
    "break", "cd",     "chdir", "cls",  "copy",  "ctty", "date",   "del",
    "dir",   "echo",   "erase", "md",   "mkdir", "path", "prompt", "rem",
    "ren",   "rename", "set",   "time", "type",  "ver",  "verify", "vol",
};
constexpr int NINTERNALS = sizeof internals / sizeof internals[0];

// The extended dialect's table: the same with "exit", "if", "rd" and "rmdir".
const char* const extinternals[] = {
    "break",  "cd",    "chdir", "cls",  "copy",  "ctty", "date",   "del", "dir", "echo",
    "erase",  "exit",  "if",    "md",   "mkdir", "path", "prompt", "rd",  "rem", "ren",
    "rename", "rmdir", "set",   "time", "type",  "ver",  "verify", "vol",
};
constexpr int NEXTINTERNALS = sizeof extinternals / sizeof extinternals[0];

// The programs of DOS whose work the interpreter does, in the extended dialect: the file
// comparisons. A program of the name in the current directory (the project's own) still runs;
// along PATH a program of the name is never the one a makefile means (a mail tool, the shell's
// history editor), so it is passed over.
const char* const standins[] = {"comp", "fc"};
constexpr int NSTANDINS = sizeof standins / sizeof standins[0];

bool isstandin(const char* word) {
  for (const char* s : standins)
    if (std::strcmp(word, s) == 0) return true;
  return false;
}

constexpr unsigned CMDLIMIT = 128;  // the interpreter's command line, at most 127
// In the extended dialect: more than any command from the line buffer can need.
constexpr unsigned EXTCMDLIMIT = 16400;
// No host file has a longer name: a candidate built from PATH that would not be shorter names
// nothing, and the search passes over it.
constexpr unsigned HOSTPATHSIZE = 4096;

// Room for any program word as written (it comes from the line buffer) or a candidate built from
// PATH, and a probe's extension.
char candidate[(LINEMAX > HOSTPATHSIZE ? LINEMAX : HOSTPATHSIZE) + 5];
char interpcmd[EXTCMDLIMIT];
// The directory the last interpreter run ended in, as it reported it; "" when none.
char interpdir[HOSTPATHSIZE];

// The targets of the command that runs and their files' states before it.
std::vector<const char*> guardnames;
std::vector<filestate> guardbefore;

// A ".bat" named with its extension goes to the interpreter like one found by probing, since
// the launch itself cannot run a batch file.
bool isbatch(const char* ext) {
  return (ext[1] | 0x20) == 'b' && (ext[2] | 0x20) == 'a' && (ext[3] | 0x20) == 't' && !ext[4];
}

// Ends the run after Ctrl-C, a critical-error abort, or SIGTERM or SIGHUP while the command was
// the current one. The target goes only when the command had started to write it: its
// existence, size or modification time moved.
[[noreturn]] void interrupted() {
  for (size_t i = 0; i < guardnames.size(); i++) {
    const filestate& before = guardbefore[i];
    filestate after = filestat(guardnames[i]);
    if (after.exists &&
        (!before.exists || after.size != before.size || after.mtimens != before.mtimens))
      fileremove(guardnames[i]);
  }
  endrun(1);
}

}  // namespace

bool isinternal(const char* word) {
  const char* const* table = internals;
  int lo = 0, hi = NINTERNALS - 1;
  if (extmaking()) {
    table = extinternals;
    hi = NEXTINTERNALS - 1;
  }
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = std::strcmp(word, table[mid]);
    if (c == 0) return true;
    if (c < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return false;
}

const char* standinname(int i) {
  return i >= 0 && i < NSTANDINS ? standins[i] : nullptr;
}

const char* internalname(int i, bool extended) {
  if (extended) return i >= 0 && i < NEXTINTERNALS ? extinternals[i] : nullptr;
  return i >= 0 && i < NINTERNALS ? internals[i] : nullptr;
}

void programreset() {
  interpflag = false;
  searched = nullptr;
  guardnames.clear();
  guardbefore.clear();
  interpdir[0] = 0;
}

void appendarg(unsigned limit, char* buf, const char* text) {
  size_t have = std::strlen(buf), add = std::strlen(text);
  if (have + add >= limit) fatal("Command arguments too long");
  std::memcpy(buf + have, text, add + 1);
}

bool tryprogram(char* candidate) {
  size_t n = std::strlen(candidate);
  for (size_t i = n; i-- > 0;) {
    char c = candidate[i];
    if (c == '\\' || c == '/') break;
    if (c == '.') {
      if (!programexists(candidate)) return false;
      if (isbatch(candidate + i)) interpflag = true;
      return true;
    }
  }
  if (isinternal(candidate)) {
    interpflag = true;
    return true;
  }
  for (const char* ext : {".com", ".exe", ".bat"}) {
    std::strcpy(candidate + n, ext);
    if (programexists(candidate)) {
      if (ext[1] == 'b') {
        interpflag = true;
        candidate[n] = 0;
      }
      return true;
    }
  }
  candidate[n] = 0;
  return false;
}

char* findprogram(const char* program) {
  size_t len = std::strlen(program);
  if (len > LINEMAX) return nullptr;  // longer than any command line can hold
  std::memcpy(candidate, program, len + 1);
  // The probes answer for the directories as they are now, whatever changed since the last
  // command.
  namenews();
  if (tryprogram(candidate)) return candidate;

  const char* path = hostgetenv("PATH");
  if (!path) return nullptr;
  // c:\bin;c:\dos tries c:\bin\tool and c:\dos\tool; an entry "c:" gives c:tool. Host
  // directories along PATH have names of any length (package stores, versioned tool
  // directories), so an entry is searched whatever its length.
  for (const char* entry = path;;) {
    const char* end = std::strchr(entry, ';');
    if (!end) end = entry + std::strlen(entry);
    size_t n = end - entry;
    char last = n ? entry[n - 1] : 0;
    size_t sep = n && last != ':' && last != '/' && last != '\\' ? 1 : 0;
    if (n + sep + len < HOSTPATHSIZE) {
      std::memcpy(candidate, entry, n);
      if (sep) candidate[n] = '\\';
      std::memcpy(candidate + n + sep, program, len + 1);
      if (tryprogram(candidate)) return candidate;
    }
    // A ';' at the very end adds no empty entry.
    if (!*end || !end[1]) return nullptr;
    entry = end + 1;
  }
}

namespace {

// The file to run for the command as the sequential run and the jobs of a parallel one both find
// it, or null; with interpflag set on return the command goes to the interpreter instead.
const char* commandfile(const char* program, bool tointerp) {
  interpflag = tointerp;
  if (tointerp) return nullptr;
  if (extmaking() && isstandin(program)) {
    // Only the current directory is searched; with no program there the interpreter runs it.
    std::strcpy(candidate, program);
    namenews();
    if (tryprogram(candidate)) return candidate;
    interpflag = true;
    return nullptr;
  }
  return findprogram(program);
}

unsigned interplimit() {
  return extmaking() ? EXTCMDLIMIT : CMDLIMIT;
}

// Forms the interpreter's command tail "/c PROGRAM ARGS" in interpcmd; the interpreter named by
// COMSPEC, or null.
const char* interpline(const char* program, const char* args) {
  unsigned limit = interplimit();
  const char* p = hostgetenv("COMSPEC");
  interpcmd[0] = hostswitchchar();
  interpcmd[1] = 'c';
  interpcmd[2] = ' ';
  interpcmd[3] = 0;
  appendarg(limit, interpcmd, program);
  appendarg(limit, interpcmd, " ");
  appendarg(limit, interpcmd, args);
  if (traceflag && p) message("s = %s cmd = %s\n", p, interpcmd);
  return p;
}

}  // namespace

int runprogram(const char* program, const char* args, bool tointerp) {
  const char* p = commandfile(program, tointerp);
  if (interpflag) {
    p = interpline(program, args);
    args = interpcmd;
  }
  if (!p) fatal("Unable to execute command: %s", program);
  // The interpreter gets its line unmapped (it maps names itself), and with its quotes through
  // the channel: "/c " and then the line.
  int status = interpflag ? interplaunch(p, args, interpcmd + 3, interpdir, sizeof interpdir)
                          : hostlaunch(p, args);
  if (status == -1) fatal("Unable to execute command: %s", program);
  int how = (status >> 8) & 0xff;
  if (how == 1 || how == 2) interrupted();
  return status;
}

namespace {

// Starts the command with p, the file its search found (null when it goes to the interpreter or
// names nothing found).
int startwith(const char* p, const char* program, const char* args, const char** why) {
  *why = "Unable to execute command: %s";
  const char* line = nullptr;
  if (interpflag) {
    if (std::strlen(program) + 1 + std::strlen(args) + 3 >= interplimit()) {
      *why = "Command arguments too long";
      return -1;
    }
    p = interpline(program, args);
    args = interpcmd;
    line = interpcmd + 3;
  }
  if (!p) return -1;
  return jobstart(p, args, line);
}

}  // namespace

int startcommand(const char* program, const char* args, bool tointerp, const char** why) {
  return startwith(commandfile(program, tointerp), program, args, why);
}

bool searchcommand(const char* program, bool tointerp) {
  searched = commandfile(program, tointerp);
  return searched && !interpflag;
}

int startsearched(const char* program, const char* args, const char** why) {
  return startwith(searched, program, args, why);
}

void takeinterpdir() {
  if (interpdir[0]) takedir(interpdir);
  interpdir[0] = 0;
}

void guardtarget(const char* target) {
  guardtargets(&target, target ? 1 : 0);
}

void guardtargets(const char* const* targets, int count, const bool* precious) {
  if (!count) {
    // A SIGTERM or SIGHUP kept since the command was named ends the run now, as one received
    // while it ran would have.
    if (hosthold(false)) interrupted();
  } else {
    hosthold(true);
  }
  guardnames.clear();
  guardbefore.clear();
  for (int i = 0; i < count; i++) {
    if (precious && precious[i]) continue;  // never deleted
    guardnames.push_back(targets[i]);
    guardbefore.push_back(filestat(targets[i]));
  }
}

}  // namespace dosmake
