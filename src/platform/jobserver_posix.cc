// The job server on a POSIX host: the tokens of a pipe received (its descriptors checked at the
// start of the process) or of a named pipe, or of a pipe of the make's own that it serves.
// Tokens are read through a description of the pipe of the make's own that does not wait, so
// that the others that share the pipe keep theirs as they had it.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/jobserver.h"

namespace dosmake {

namespace {

std::string named;  // the server as MAKEFLAGS names it
int takefd = -1;    // where tokens are taken from, without waiting
int givefd = -1;    // where they go back
bool ownsgive;      // givefd is the make's own to close
int kept[2];        // the descriptors the programs keep
int nkept;
std::vector<char> held;  // the tokens taken, as read
bool wanted;

// Whether fd is open on a pipe, for reading (read) or writing.
bool pipefd(int fd, bool read) {
  struct stat st;
  int fl = fcntl(fd, F_GETFL);
  if (fl < 0 || fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return false;
  int mode = fl & O_ACCMODE;
  return mode == O_RDWR || mode == (read ? O_RDONLY : O_WRONLY);
}

// A description of the pipe that fd reads that does not wait, the make's own.
int nowait(int fd) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// The descriptor pair "R,W"; false unless it is two numbers.
bool pairof(const char* text, int* r, int* w) {
  char* end;
  long a = std::strtol(text, &end, 10);
  if (end == text || *end != ',') return false;
  const char* second = end + 1;
  long b = std::strtol(second, &end, 10);
  if (end == second || *end || a < 0 || b < 0 || a > 65535 || b > 65535) return false;
  *r = static_cast<int>(a);
  *w = static_cast<int>(b);
  return true;
}

void give(char token) {
  for (;;) {
    ssize_t n = write(givefd, &token, 1);
    if (n == 1) return;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd p = {givefd, POLLOUT, 0};
      poll(&p, 1, -1);
      continue;
    }
    return;  // the server is gone
  }
}

void closeown() {
  if (takefd >= 0) close(takefd);
  if (ownsgive && givefd >= 0) close(givefd);
  takefd = givefd = -1;
  ownsgive = false;
}

}  // namespace

void jobserverstart(char** envp) {
  const char* flags = nullptr;
  for (char** e = envp; e && *e; ++e)
    if (std::strncmp(*e, "MAKEFLAGS=", 10) == 0) flags = *e + 10;
  if (!flags || !flagsauth(flags, &named)) return;
  if (named.compare(0, 5, "fifo:") == 0) {
    const char* path = named.c_str() + 5;
    int r = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int w = r >= 0 ? open(path, O_WRONLY | O_CLOEXEC) : -1;
    if (w < 0 || !pipefd(r, true) || !pipefd(w, false)) {
      if (r >= 0) close(r);
      if (w >= 0) close(w);
      return;
    }
    takefd = r;
    givefd = w;
    ownsgive = true;
    return;
  }
  int r, w;
  if (!pairof(named.c_str(), &r, &w) || r < 3 || w < 3 || !pipefd(r, true) || !pipefd(w, false))
    return;
  takefd = nowait(r);
  if (takefd < 0) return;
  givefd = w;
  kept[0] = r;
  kept[1] = w;
  nkept = 2;
}

const char* jobservername() {
  return named.c_str();
}

bool jobserverusable() {
  return takefd >= 0;
}

bool jobserverserve(int count) {
  int p[2];
  if (takefd >= 0 || pipe(p) != 0) return false;
  // Inherited by every program the make starts; what a program leaves unread stays the pipe's.
  std::string tokens(static_cast<size_t>(count - 1), '+');
  bool ok = write(p[1], tokens.data(), tokens.size()) == static_cast<ssize_t>(tokens.size());
  int r = ok ? nowait(p[0]) : -1;
  if (r < 0) {
    close(p[0]);
    close(p[1]);
    return false;
  }
  takefd = r;
  givefd = p[1];
  kept[0] = p[0];
  kept[1] = p[1];
  nkept = 2;
  named = std::to_string(p[0]) + "," + std::to_string(p[1]);
  const char* flags = hostgetenv("MAKEFLAGS");
  hostsetenv(("MAKEFLAGS=" + flagsserved(flags ? flags : "", count, named.c_str())).c_str());
  return true;
}

bool jobslot(int running) {
  if (takefd < 0 || running <= static_cast<int>(held.size())) return true;
  char token;
  for (;;) {
    ssize_t n = read(takefd, &token, 1);
    if (n == 1) {
      held.push_back(token);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  wanted = true;
  return false;
}

void jobslotsfit(int running) {
  size_t need = running > 1 ? static_cast<size_t>(running - 1) : 0;
  while (held.size() > need) {
    give(held.back());
    held.pop_back();
  }
}

int jobserverwatch() {
  if (!wanted) return -1;
  wanted = false;
  return takefd;
}

int jobserverkeep(int* fds) {
  if (takefd < 0) return 0;
  for (int i = 0; i < nkept; ++i) fds[i] = kept[i];
  return nkept;
}

void jobserverreset() {
  jobslotsfit(0);
  closeown();
  named.clear();
  nkept = 0;
  wanted = false;
}

}  // namespace dosmake
