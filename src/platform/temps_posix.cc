// Files the run makes for itself on a POSIX host: exclusive creation under the absolute host
// path, and the signal handlers that remove them when the run is ended from outside.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "platform/temps.h"

namespace dosmake {

namespace {

struct heldfile {
  char* path;  // absolute, so that a change of the current directory does not matter
  int fd;      // -1 once closed
};

// Changed only with the signals below blocked, so a handler always sees whole entries.
std::vector<heldfile> held;
int nheld;  // entries with a path

const int stopsignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
struct sigaction previous[4];
bool installed;
volatile sig_atomic_t childrunning;
volatile sig_atomic_t stopnoted;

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

struct blocked {
  sigset_t old;
  blocked() {
    sigset_t set = stopset();
    sigprocmask(SIG_BLOCK, &set, &old);
  }
  ~blocked() { sigprocmask(SIG_SETMASK, &old, nullptr); }
};

void install() {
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

// Puts back the actions in force before the first file was held, once none is held.
void uninstall() {
  if (!installed || nheld) return;
  for (int i = 0; i < 4; ++i) sigaction(stopsignals[i], &previous[i], nullptr);
  installed = false;
}

void forget(int slot) {
  std::free(held[slot].path);
  held[slot] = {nullptr, -1};
  --nheld;
}

}  // namespace

bool temptaken(const char* dosname) {
  if (fileexists(dosname)) return true;
  // The exclusive creation refuses a link in the name's place, even one that leads nowhere.
  char name[PATH_MAX];
  struct stat st;
  return hostname(dosname, name, sizeof name) && lstat(name, &st) == 0;
}

int tempcreate(const char* dosname, bool replace) {
  if (!replace && temptaken(dosname)) return TEMPTAKEN;
  char name[PATH_MAX];
  if (!hostname(dosname, name, sizeof name)) return -1;
  std::string path = name;
  if (path[0] != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return -1;
    path = std::string(cwd) + "/" + path;
  }
  blocked b;
  install();
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | (replace ? O_TRUNC : O_EXCL) | O_CLOEXEC, 0666);
  if (fd < 0) {
    int why = errno;
    uninstall();
    return why == EEXIST ? TEMPTAKEN : -1;
  }
  namecachedrop();
  int slot = 0;
  while (slot < static_cast<int>(held.size()) && held[slot].path) ++slot;
  if (slot == static_cast<int>(held.size())) held.push_back({nullptr, -1});
  held[slot] = {strdup(path.c_str()), fd};
  ++nheld;
  return slot;
}

bool tempwrite(int slot, const char* buf, unsigned n) {
  int fd = held[slot].fd;
  while (n) {
    ssize_t w = write(fd, buf, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    buf += w;
    n -= static_cast<unsigned>(w);
  }
  return true;
}

bool tempclose(int slot) {
  blocked b;
  int fd = held[slot].fd;
  held[slot].fd = -1;
  return close(fd) == 0;
}

const char* temppath(int slot) {
  return held[slot].path;
}

void tempkeep(int slot) {
  blocked b;
  heldfile& h = held[slot];
  if (h.fd >= 0) close(h.fd);
  forget(slot);
  uninstall();
}

void tempremove(int slot) {
  blocked b;
  heldfile& h = held[slot];
  if (h.fd >= 0) close(h.fd);
  unlink(h.path);
  forget(slot);
  namecachedrop();
  uninstall();
}

void tempsweepnow() {
  for (heldfile& h : held) {
    if (!h.path) continue;
    if (h.fd >= 0) close(h.fd);
    unlink(h.path);
  }
}

void tempsweep() {
  blocked b;
  tempsweepnow();
  for (int slot = 0; slot < static_cast<int>(held.size()); ++slot)
    if (held[slot].path) forget(slot);
  namecachedrop();
  uninstall();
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

void tempreset() {
  blocked b;
  for (heldfile& h : held) {
    if (h.fd >= 0) close(h.fd);
    std::free(h.path);
  }
  held.clear();
  nheld = 0;
  uninstall();
  childrunning = 0;
  stopnoted = 0;
}

}  // namespace dosmake
