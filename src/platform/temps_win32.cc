// The files the run makes for itself on a Windows host: the calls on the system, under the
// absolute path, and the console handler that removes them when the run is ended by Ctrl-C or the
// console's close. While a program runs, the handler swallows Ctrl-C (the program gets its own);
// no flag that a program would inherit is set.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/temphost.h"
#include "platform/temps.h"
#include "platform/winname.h"

namespace dosmake {

namespace {

// The handler runs on a thread of its own: the table is changed and read under the lock.
CRITICAL_SECTION lock;
bool lockmade;
volatile LONG childrunning;
volatile LONG stopnoted;
bool installed;

void makelock() {
  if (!lockmade) {
    InitializeCriticalSection(&lock);
    lockmade = true;
  }
}

BOOL WINAPI onstop(DWORD event) {
  if (childrunning) {
    // The program decides what a Ctrl-C does to it; the make waits for it either way. An end of
    // the console or the session is noted, and the run ends after the wait.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) stopnoted = 1;
    return TRUE;
  }
  if (!tempsheld()) return FALSE;
  templock();
  tempsweepnow();
  conflush();
  ExitProcess(1);
}

}  // namespace

bool temptaken(const char* dosname) {
  return fileexists(dosname);  // the attributes of a link are its own, wherever it leads
}

bool tempfullpath(const char* dosname, std::string* path) {
  // A name the system takes for a device of its own alone (COM5) comes as a full path already.
  std::string name = winname(dosname);
  if (name.compare(0, 4, "\\\\?\\") == 0) {
    *path = name;
    return name.size() < MAX_PATH * 4;
  }
  char full[MAX_PATH * 4];
  DWORD len = GetFullPathNameA(name.c_str(), sizeof full, full, nullptr);
  if (len == 0 || len >= sizeof full) return false;
  *path = full;
  return true;
}

int tempopen(const char* path, bool replace) {
  int fd =
      _open(path, _O_WRONLY | _O_CREAT | (replace ? _O_TRUNC : _O_EXCL) | _O_BINARY | _O_NOINHERIT,
            _S_IREAD | _S_IWRITE);
  if (fd < 0) return errno == EEXIST ? TEMPTAKEN : -1;
  namemade(path);
  return fd;
}

int tempput(int fd, const char* buf, unsigned n) {
  return _write(fd, buf, n);
}

bool tempshut(int fd) {
  return _close(fd) == 0;
}

void tempunlink(const char* path) {
  DeleteFileA(path);
}

void tempgone() {}

void templock() {
  makelock();
  EnterCriticalSection(&lock);
}

void tempunlock() {
  LeaveCriticalSection(&lock);
}

void tempwatch() {
  if (installed) return;
  SetConsoleCtrlHandler(onstop, TRUE);
  installed = true;
}

// The handler stays: with no file held it leaves every event to the system, and while a
// program runs it must swallow Ctrl-C whether files are held or not.
void tempunwatch() {}

void tempwatchreset() {
  childrunning = 0;
  stopnoted = 0;
}

bool tempchild(bool running) {
  tempwatch();
  if (running) {
    stopnoted = 0;
    childrunning = 1;
    return false;
  }
  childrunning = 0;
  return stopnoted != 0;
}

}  // namespace dosmake
