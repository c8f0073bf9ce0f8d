// Files the run makes for itself on a Windows host: exclusive creation under the absolute path,
// and the console handler that removes them when the run is ended by Ctrl-C or the console's
// close. While a program runs, the handler swallows Ctrl-C (the program gets its own); no flag
// that a program would inherit is set.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/temps.h"
#include "platform/winname.h"

namespace dosmake {

namespace {

struct heldfile {
  char* path;  // absolute, so that a change of the current directory does not matter
  int fd;      // -1 once closed
};

// The handler runs on a thread of its own: the list is changed and read under the lock.
CRITICAL_SECTION lock;
bool lockmade;
std::vector<heldfile> held;
int nheld;
volatile LONG childrunning;
volatile LONG stopnoted;

struct guard {
  guard() {
    if (!lockmade) {
      InitializeCriticalSection(&lock);
      lockmade = true;
    }
    EnterCriticalSection(&lock);
  }
  ~guard() { LeaveCriticalSection(&lock); }
};

BOOL WINAPI onstop(DWORD event) {
  if (childrunning) {
    // The program decides what a Ctrl-C does to it; the make waits for it either way. An end of
    // the console or the session is noted, and the run ends after the wait.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) stopnoted = 1;
    return TRUE;
  }
  if (!nheld) return FALSE;
  guard g;
  tempsweepnow();
  conflush();
  ExitProcess(1);
}

bool installed;

void install() {
  if (installed) return;
  SetConsoleCtrlHandler(onstop, TRUE);
  installed = true;
}

void forget(int slot) {
  std::free(held[slot].path);
  held[slot] = {nullptr, -1};
  --nheld;
}

}  // namespace

bool temptaken(const char* dosname) {
  return fileexists(dosname);  // the attributes of a link are its own, wherever it leads
}

int tempcreate(const char* dosname, bool replace) {
  if (!replace && temptaken(dosname)) return TEMPTAKEN;
  // A name the system takes for a device of its own alone (COM5) comes as a full path already.
  std::string name = winname(dosname);
  char path[MAX_PATH * 4];
  DWORD len = static_cast<DWORD>(name.size());
  if (name.compare(0, 4, "\\\\?\\") == 0) {
    if (len < sizeof path) std::memcpy(path, name.c_str(), len + 1);
  } else {
    len = GetFullPathNameA(name.c_str(), sizeof path, path, nullptr);
  }
  if (len == 0 || len >= sizeof path) return -1;
  guard g;
  install();
  int fd =
      _open(path, _O_WRONLY | _O_CREAT | (replace ? _O_TRUNC : _O_EXCL) | _O_BINARY | _O_NOINHERIT,
            _S_IREAD | _S_IWRITE);
  if (fd < 0) return errno == EEXIST ? TEMPTAKEN : -1;
  namemade(path);
  int slot = 0;
  while (slot < static_cast<int>(held.size()) && held[slot].path) ++slot;
  if (slot == static_cast<int>(held.size())) held.push_back({nullptr, -1});
  held[slot] = {_strdup(path), fd};
  ++nheld;
  return slot;
}

bool tempwrite(int slot, const char* buf, unsigned n) {
  int fd = held[slot].fd;
  while (n) {
    int w = _write(fd, buf, n);
    if (w <= 0) return false;
    buf += w;
    n -= static_cast<unsigned>(w);
  }
  return true;
}

bool tempclose(int slot) {
  guard g;
  int fd = held[slot].fd;
  held[slot].fd = -1;
  return _close(fd) == 0;
}

const char* temppath(int slot) {
  return held[slot].path;
}

void tempkeep(int slot) {
  guard g;
  heldfile& h = held[slot];
  if (h.fd >= 0) _close(h.fd);
  forget(slot);
}

void tempremove(int slot) {
  guard g;
  heldfile& h = held[slot];
  if (h.fd >= 0) _close(h.fd);
  DeleteFileA(h.path);
  forget(slot);
}

void tempsweepnow() {
  for (heldfile& h : held) {
    if (!h.path) continue;
    if (h.fd >= 0) _close(h.fd);
    DeleteFileA(h.path);
  }
}

void tempsweep() {
  guard g;
  tempsweepnow();
  for (int slot = 0; slot < static_cast<int>(held.size()); ++slot)
    if (held[slot].path) forget(slot);
}

bool tempchild(bool running) {
  install();
  if (running) {
    stopnoted = 0;
    childrunning = 1;
    return false;
  }
  childrunning = 0;
  return stopnoted != 0;
}

void tempreset() {
  guard g;
  for (heldfile& h : held) {
    if (h.fd >= 0) _close(h.fd);
    std::free(h.path);
  }
  held.clear();
  nheld = 0;
  childrunning = 0;
  stopnoted = 0;
}

}  // namespace dosmake
