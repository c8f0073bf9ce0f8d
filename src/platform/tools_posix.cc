// Host services of the DOS tool stand-ins on a POSIX host: the PATH search that passes over the
// running executable, runs from an argument vector, the joined output, links, and the files a
// run holds, removed by the signal handlers when the run is ended from outside.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/spawn_posix.h"
#include "platform/tools.h"

namespace dosmake {

namespace {

int savederr = 2;  // the standard error received at start, once tooljoin has kept it

bool selfid(dev_t* dev, ino_t* ino) {
  struct stat st;
  if (stat("/proc/self/exe", &st) != 0) return false;
  *dev = st.st_dev;
  *ino = st.st_ino;
  return true;
}

bool isprogram(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

// The directories of the host's PATH, each with the word, tried in order; the first for which
// take answers true goes to out.
template <typename F>
bool alongpath(const char* word, char* out, unsigned n, F take) {
  const char* path = getenv("PATH");
  if (!path) return false;
  std::string dir;
  for (const char* p = path;; ++p) {
    if (*p && *p != ':') {
      dir += *p;
      continue;
    }
    std::string full = (dir.empty() ? std::string(".") : dir) + "/" + word;
    dir.clear();
    if (take(full.c_str()) && full.size() < n) {
      std::memcpy(out, full.c_str(), full.size() + 1);
      return true;
    }
    if (!*p) return false;
  }
}

// The names held for removal: their texts one after the other in a fixed pool, so that the
// signal handler needs no allocation, and removes them with unlink and rmdir alone.
constexpr unsigned POOLSIZE = 1u << 18;
constexpr int MAXHELD = 4096;
char pool[POOLSIZE];
unsigned poolused;
unsigned heldat[MAXHELD];
volatile sig_atomic_t nheld;
const int stopsignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
struct sigaction previous[4];
bool installed;

void sweepnow() {
  for (int i = nheld - 1; i >= 0; --i) {
    const char* name = pool + heldat[i];
    if (!*name) continue;
    if (unlink(name) != 0) rmdir(name);
  }
  nheld = 0;
  poolused = 0;
}

void onstop(int sig) {
  sweepnow();
  signal(sig, SIG_DFL);
  raise(sig);
}

void install() {
  if (installed) return;
  installed = true;
  for (int i = 0; i < 4; ++i) {
    if (sigaction(stopsignals[i], nullptr, &previous[i]) == 0 && previous[i].sa_handler == SIG_IGN)
      continue;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onstop;
    sigemptyset(&sa.sa_mask);
    sigaction(stopsignals[i], &sa, nullptr);
  }
}

}  // namespace

bool toolisself(const char* path) {
  dev_t dev;
  ino_t ino;
  struct stat st;
  return selfid(&dev, &ino) && stat(path, &st) == 0 && st.st_dev == dev && st.st_ino == ino;
}

bool toolfind(const char* word, char* out, unsigned n) {
  if (std::strchr(word, '/')) {
    if (!isprogram(word) || toolisself(word) || std::strlen(word) >= n) return false;
    std::strcpy(out, word);
    return true;
  }
  return alongpath(word, out, n, [](const char* p) { return isprogram(p) && !toolisself(p); });
}

bool toolstarted(const char* argv0, char* out, unsigned n) {
  if (!std::strchr(argv0, '/') && alongpath(argv0, out, n, toolisself)) return true;
  if (std::strlen(argv0) >= n) return false;
  std::strcpy(out, argv0);
  return true;
}

int toolrun(const char* path, char* const* argv, const char* outfile) {
  conflush();
  int saved = -1;
  if (outfile) {
    int fd = open(outfile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    saved = fcntl(1, F_DUPFD_CLOEXEC, 3);
    dup2(fd, 1);
    close(fd);
  }
  int word = spawnwait(path, const_cast<char**>(argv), hostenv());
  if (saved >= 0) {
    dup2(saved, 1);
    close(saved);
  }
  return word;
}

void tooljoin() {
  if (savederr != 2) return;
  int kept = fcntl(2, F_DUPFD_CLOEXEC, 3);
  if (kept < 0) return;
  savederr = kept;
  dup2(1, 2);
}

void toolerr(const char* text) {
  conflush();
  size_t len = std::strlen(text);
  while (len > 0) {
    ssize_t w = write(savederr, text, len);
    if (w <= 0) return;
    text += w;
    len -= static_cast<size_t>(w);
  }
}

bool toollinkread(const char* path, char* out, unsigned n) {
  ssize_t got = readlink(path, out, n);
  if (got < 0 || static_cast<unsigned>(got) >= n) return false;
  out[got] = 0;
  return true;
}

bool toollinkmake(const char* target, const char* path) {
  struct stat st;
  if (lstat(path, &st) == 0) {
    if (!S_ISLNK(st.st_mode) || unlink(path) != 0) return false;
  }
  return symlink(target, path) == 0;
}

bool toolisprogram(const char* path) {
  return isprogram(path);
}

bool toolcwd(char* out, unsigned n) {
  return getcwd(out, n) != nullptr;
}

bool tooltempdir(char* out, unsigned n) {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/dostool-XXXXXX";
  if (pattern.size() >= n) return false;
  std::strcpy(out, pattern.c_str());
  install();
  if (!mkdtemp(out)) return false;
  return toolhold(out);
}

bool toolhold(const char* path) {
  size_t len = std::strlen(path) + 1;
  if (nheld >= MAXHELD || poolused + len > POOLSIZE) return false;
  install();
  std::memcpy(pool + poolused, path, len);
  heldat[nheld] = poolused;
  poolused += static_cast<unsigned>(len);
  nheld = nheld + 1;
  return true;
}

void toolsweep() {
  sweepnow();
}

void toolsreset() {
  sweepnow();
  if (installed) {
    for (int i = 0; i < 4; ++i) sigaction(stopsignals[i], &previous[i], nullptr);
    installed = false;
  }
}

void toolunhold(const char* path) {
  for (int i = nheld - 1; i >= 0; --i) {
    if (std::strcmp(pool + heldat[i], path) == 0) {
      pool[heldat[i]] = 0;
      return;
    }
  }
}

}  // namespace dosmake
