// Program launch: the internal command table, the program search along PATH, the interpreter
// route through COMSPEC, and the end of the run after Ctrl-C or a critical-error abort.
#include "exec/launch.h"

#include <cstring>
#include <initializer_list>

#include "driver/diag.h"
#include "driver/options.h"
#include "macros/expand.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/launch.h"

namespace dosmake {

bool interpflag;

namespace {

// The command interpreter's built-in commands, in byte order for the bisection.
const char* const internals[] = {
    "break", "cd",     "chdir", "cls",  "copy",  "ctty", "date",   "del",
    "dir",   "echo",   "erase", "md",   "mkdir", "path", "prompt", "rem",
    "ren",   "rename", "set",   "time", "type",  "ver",  "verify", "vol",
};
constexpr int NINTERNALS = sizeof internals / sizeof internals[0];

constexpr unsigned CMDLIMIT = 128;  // the interpreter's command line, at most 127

// No host file has a longer name: a candidate built from PATH that would not be shorter names
// nothing, and the search passes over it.
constexpr unsigned HOSTNAMESIZE = 4096;

// Room for any program word as written (it comes from the line buffer) or a candidate built from
// PATH, and a probe's extension.
char candidate[(LINESIZE > HOSTNAMESIZE ? LINESIZE : HOSTNAMESIZE) + 5];
char interpcmd[CMDLIMIT];

const char* guardname;
filestate guardbefore;

bool isinternal(const char* word) {
  int lo = 0, hi = NINTERNALS - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = std::strcmp(word, internals[mid]);
    if (c == 0) return true;
    if (c < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return false;
}

// A ".bat" named with its extension goes to the interpreter like one found by probing, since
// the launch itself cannot run a batch file.
bool isbatch(const char* ext) {
  return (ext[1] | 0x20) == 'b' && (ext[2] | 0x20) == 'a' && (ext[3] | 0x20) == 't' && !ext[4];
}

// Ends the run after Ctrl-C, a critical-error abort, or SIGTERM or SIGHUP while the command was
// the current one. The target goes only when the command had started to write it: its
// existence, size or modification time moved.
[[noreturn]] void interrupted() {
  if (guardname) {
    filestate after = filestat(guardname);
    if (after.exists && (!guardbefore.exists || after.size != guardbefore.size ||
                         after.mtimens != guardbefore.mtimens))
      fileremove(guardname);
  }
  hostexit(1);
}

}  // namespace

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
      if (!fileexists(candidate)) return false;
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
    if (fileexists(candidate)) {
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
  if (len > LINESIZE) return nullptr;  // longer than any command line can hold
  std::memcpy(candidate, program, len + 1);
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
    if (n + sep + len < HOSTNAMESIZE) {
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

int runprogram(const char* program, const char* args) {
  interpflag = false;
  const char* p = findprogram(program);
  if (interpflag) {
    p = hostgetenv("COMSPEC");
    interpcmd[0] = hostswitchchar();
    interpcmd[1] = 'c';
    interpcmd[2] = ' ';
    interpcmd[3] = 0;
    appendarg(CMDLIMIT, interpcmd, program);
    appendarg(CMDLIMIT, interpcmd, " ");
    appendarg(CMDLIMIT, interpcmd, args);
    args = interpcmd;
    if (traceflag && p) message("s = %s cmd = %s\n", p, interpcmd);
  }
  if (!p) fatal("Unable to execute command: %s", program);
  int status = hostlaunch(p, args);
  if (status == -1) fatal("Unable to execute command: %s", program);
  int how = (status >> 8) & 0xff;
  if (how == 1 || how == 2) interrupted();
  return status;
}

void guardtarget(const char* target) {
  if (!target) {
    // A SIGTERM or SIGHUP kept since the command was named ends the run now, as one received
    // while it ran would have.
    if (hosthold(false)) interrupted();
    guardname = nullptr;
    return;
  }
  hosthold(true);
  guardname = target;
  guardbefore = filestat(target);
}

}  // namespace dosmake
