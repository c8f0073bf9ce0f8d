// The files the run makes for itself on a POSIX host: the calls on the system, under the absolute
// host path, and the signal handlers that remove them when the run is ended from outside.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "platform/namehost.h"
#include "platform/temphost.h"
#include "platform/temps.h"

namespace dosmake {

namespace {

const int stopsignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
struct sigaction previous[4];
bool installed;
volatile sig_atomic_t childrunning;
volatile sig_atomic_t stopnoted;

// The signals below are held back while the table changes; the mask before, and how deep.
sigset_t unlocked;
int lockdepth;

// A signal that ends the run while files are held: they go, then the run ends with status 1
// and no message. Only what the handler may safely call is used: close, unlink, write, _exit.
void onstop(int sig) {
  if (childrunning && (sig == SIGTERM || sig == SIGHUP)) {
    stopnoted = 1;
    return;
  }
  tempsweepnow();
  conflush();
  _exit(1);
}

sigset_t stopset() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : stopsignals) sigaddset(&set, sig);
  return set;
}

// Puts back the actions in force before the watch was put in place.
void uninstall() {
  if (!installed) return;
  for (int i = 0; i < 4; ++i) sigaction(stopsignals[i], &previous[i], nullptr);
  installed = false;
}

}  // namespace

bool temptaken(const char* dosname) {
  if (fileexists(dosname)) return true;
  // The exclusive creation refuses a link in the name's place, even one that leads nowhere.
  char name[PATH_MAX];
  struct stat st;
  return hostname(dosname, name, sizeof name) && lstat(name, &st) == 0;
}

bool tempfullpath(const char* dosname, std::string* path) {
  char name[PATH_MAX];
  if (!hostname(dosname, name, sizeof name)) return false;
  *path = name;
  if (name[0] != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return false;
    *path = std::string(cwd) + "/" + name;
  }
  return true;
}

int tempopen(const char* path, bool replace) {
  int fd = open(path, O_WRONLY | O_CREAT | (replace ? O_TRUNC : O_EXCL) | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? TEMPTAKEN : -1;
  namecachedrop();
  return fd;
}

int tempput(int fd, const char* buf, unsigned n) {
  for (;;) {
    ssize_t w = write(fd, buf, n);
    if (w < 0 && errno == EINTR) continue;
    return static_cast<int>(w);
  }
}

bool tempshut(int fd) {
  return close(fd) == 0;
}

void tempunlink(const char* path) {
  unlink(path);
}

void tempgone() {
  namecachedrop();
}

void templock() {
  if (lockdepth++) return;
  sigset_t set = stopset();
  sigprocmask(SIG_BLOCK, &set, &unlocked);
}

void tempunlock() {
  if (--lockdepth) return;
  sigprocmask(SIG_SETMASK, &unlocked, nullptr);
}

void tempwatch() {
  if (installed) return;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = onstop;
  sa.sa_mask = stopset();
  // A signal ignored from the start (a job in the background, nohup) stays ignored. SIGTERM and
  // SIGHUP, when the launch catches them for the run, are left to it: it passes them on to a
  // program that runs and removes the files as it ends the run.
  for (int i = 0; i < 4; ++i) {
    sigaction(stopsignals[i], nullptr, &previous[i]);
    bool launchs = hostcatching() && (stopsignals[i] == SIGTERM || stopsignals[i] == SIGHUP);
    if (previous[i].sa_handler != SIG_IGN && !launchs) sigaction(stopsignals[i], &sa, nullptr);
  }
  installed = true;
}

void tempunwatch() {
  uninstall();
}

void tempwatchreset() {
  uninstall();
  childrunning = 0;
  stopnoted = 0;
}

bool tempchild(bool running) {
  if (running) {
    stopnoted = 0;
    childrunning = 1;
    return false;
  }
  childrunning = 0;
  return stopnoted != 0;
}

}  // namespace dosmake
