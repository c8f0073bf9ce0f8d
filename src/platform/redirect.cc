// The redirections of standard input and output, the same on every host: the stack of those in
// force, the lost-output mark each began with, and the file an output redirection leaves as it
// found it when its output was lost. The calls on the system are the host's (redirhost.h).
#include <vector>

#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/dosname.h"
#include "platform/redirhost.h"

namespace dosmake {

namespace {

// What each output redirection in force began with: the lost-output mark of the console, so
// that a redirection reports only what was lost under it, and the file it opened with its state
// before.
struct outredir {
  bool outerlost = false;
  redirfile file;
  bool append = false;
};
std::vector<outredir> outstack;

// Points fd at the open file, which it takes over, with r as the output redirection's record.
// Returns the handle for unredirect, or -1 (file closed) when the descriptor cannot be saved.
int pointat(int fd, int file, outredir r) {
  if (file < 0) return -1;
  int saved = redirpoint(fd, file);
  if (saved < 0) return -1;
  if (fd == 1) {
    r.outerlost = conswaplost(false);
    outstack.push_back(r);
  }
  return saved;
}

}  // namespace

int redirect(int fd, const char* dosname, bool append) {
  conflush();
  int file;
  outredir r;
  r.append = append;
  switch (devicename(dosname)) {
    case condevice:
      file = redirconsole(fd);  // the console is where the descriptor points already
      break;
    case nuldevice:
    case portdevice:  // no port is driven: like NUL
      file = redirnull(fd);
      break;
    default:
      if (fd == 0)
        file = isdirectory(dosname) ? -1 : redirinput(dosname);  // a directory is no file to read
      else
        file = rediroutput(dosname, append, &r.file);
  }
  return pointat(fd, file, r);
}

bool unredirect(int fd, int saved) {
  conflush();
  bool ok = redirback(fd, saved);
  if (fd != 1) return true;
  outredir r = outstack.empty() ? outredir{} : outstack.back();
  if (!outstack.empty()) outstack.pop_back();
  if (conswaplost(r.outerlost)) ok = false;
  // No cut file stays: one the redirection created or emptied goes, one it added to is cut back
  // to what it held.
  if (!ok && !r.file.path.empty()) {
    if (r.append && r.file.existed)
      redircut(r.file.path.c_str(), r.file.size);
    else
      redirremove(r.file.path.c_str());
  }
  return ok;
}

int redirectpipe(int fd, int pipe) {
  conflush();
  return pointat(fd, redirpipe(fd, pipe), outredir{});
}

}  // namespace dosmake
