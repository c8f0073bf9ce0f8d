// The command interpreter's host services that are the same on every host: the copy of a file or
// device and the mark that ends a text; the stack of the redirections of standard input and
// output in force, the lost-output mark each began with, and the file an output redirection
// leaves as it found it when its output was lost. The calls on the system are the host's
// (dosfshost.h).
#include "platform/dosfs.h"

#include <vector>

#include "platform/console.h"
#include "platform/dosfshost.h"
#include "platform/dosname.h"
#include "platform/textcopy.h"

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

void freelisting(doslisting* list) {
  for (int i = 0; i < list->count; ++i) delete[] list->entries[i].name;
  delete[] list->entries;
  list->entries = nullptr;
  list->count = 0;
}

copyresult copyfile(const char* src, const char* dst, unsigned how) {
  int in = -1;  // none for NUL or a port: nothing is read
  devkind sd = devicename(src);
  if (sd == condevice) {
    in = 0;
  } else if (sd == notdevice) {
    in = copysource(src);
    if (in < 0) return copynosource;
  }
  int out = -1;  // none for NUL or a port: what is read goes nowhere
  devkind dd = devicename(dst);
  if (dd == condevice) {
    conflush();
    out = 1;
  } else if (dd == notdevice) {
    out = copydest(dst, (how & copyappend) != 0);
    if (out < 0) {
      if (in > 0) copyshut(in);
      return copynodest;
    }
  }
  bool written = true;
  if (in >= 0) {
    written = copyblocks(in, out, (how & copytext) != 0, copyread, copywrite);
    if (in > 0) copyshut(in);
  }
  // A file system can refuse the last blocks only when the file is closed.
  if (out > 1 && !copyshut(out)) written = false;
  return written ? copyok : copynospace;
}

copyresult endtext(const char* dst) {
  if (devicename(dst) != notdevice) return copyok;
  int out = copyextend(dst);
  if (out < 0) return copynodest;
  bool written = copywrite(out, "\x1a", 1);
  if (!copyshut(out)) written = false;
  return written ? copyok : copynospace;
}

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
