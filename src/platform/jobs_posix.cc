// Programs run side by side on a POSIX host: a table of the programs running, each with the
// pipes of its output and a descriptor of its process that the poll watches for its end, the
// signals of a parallel build, and the unnamed files that hold output for later.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/jobs.h"
#include "platform/jobserver.h"
#include "platform/namehost.h"
#include "platform/posixjobs.h"

namespace dosmake {

namespace {

constexpr unsigned DIRSIZE = 4096;

struct slot {
  bool used = false;
  bool ended = false;  // its process has ended; what its pipes hold is still to be taken
  pid_t pid = 0;
  int pidfd = -1;
  int out = -1;   // the read end of its output (and error, when joined)
  int err = -1;   // the read end of its error, when apart
  int chan = -1;  // the make's end of the interpreter's channel
};
slot slots[JOBSMAX];
int nused;
int turn;  // where the next scan for output begins, so that no program's output waits for ever

// The programs that SIGTERM and SIGHUP are passed on to, as the handler reads them.
std::atomic<int> pids[JOBSMAX];
std::atomic<int> passing;  // a parallel build runs
std::atomic<int> termsig;  // SIGTERM or SIGHUP received in it
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free atomics");
int stopsig;      // the first signal that asked the run to stop
sigset_t keyset;  // SIGINT and SIGQUIT

int nullfd = -1;
int joined = -1;  // whether standard output and error are one file, once asked: nothing changes it
bool limited;
struct rlimit atstart;  // the descriptor limit the make was started with

char buf[65536];
char dir[DIRSIZE];

void closefd(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

// The status word of a program that ended with status.
int wordof(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (!WIFSIGNALED(status)) return -1;
  int sig = WTERMSIG(status);
  return (sig == SIGINT || sig == SIGQUIT) ? 0x100 : 128 + sig;
}

// Reads what fd holds now, without waiting: the count, 0 when nothing is there, -1 at its end.
long take(int fd) {
  for (;;) {
    ssize_t r = read(fd, buf, sizeof buf);
    if (r > 0) return r;
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    return -1;
  }
}

// The news of what slot s's pipes hold once it has ended, else its end.
void drain(int s, jobnews* news) {
  slot& j = slots[s];
  for (int* fd : {&j.out, &j.err}) {
    if (*fd < 0) continue;
    long n = take(*fd);
    if (n > 0) {
      *news = {s, fd == &j.out ? 1 : 2, buf, static_cast<unsigned>(n), 0, ""};
      return;
    }
    closefd(fd);
  }
  pids[s] = 0;
  int status = 0;
  pid_t got;
  do got = waitpid(j.pid, &status, 0);
  while (got < 0 && errno == EINTR);
  dir[0] = 0;
  if (j.chan >= 0) channeldir(j.chan, dir, sizeof dir);
  closefd(&j.pidfd);
  *news = {s, 0, nullptr, 0, got == j.pid ? wordof(status) : -1, dir};
  j = slot();
  --nused;
  namecachedrop();  // the program may have made or removed files anywhere
}

// The processors that a control group's quota allows, or 0 when it sets none.
int quota() {
  FILE* f = std::fopen("/proc/self/cgroup", "r");
  if (!f) return 0;
  char line[4096], path[4200];
  std::string group;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "0::", 3) == 0) group = line + 3;
  std::fclose(f);
  while (!group.empty() && group.back() == '\n') group.pop_back();
  std::snprintf(path, sizeof path, "/sys/fs/cgroup%s/cpu.max", group.c_str());
  f = std::fopen(path, "r");
  if (!f) return 0;
  char q[64] = "";
  long period = 0;
  int got = std::fscanf(f, "%63s %ld", q, &period);
  std::fclose(f);
  if (got != 2 || period <= 0 || std::strcmp(q, "max") == 0) return 0;
  long n = (std::atol(q) + period - 1) / period;
  return n > 0 ? static_cast<int>(n) : 1;
}

}  // namespace

bool jobspass(int sig) {
  if (!passing) return false;
  termsig = sig;
  for (std::atomic<int>& p : pids)
    if (int pid = p) kill(pid, sig);
  return true;
}

bool jobshost() {
  return true;
}

int hostprocessors() {
  cpu_set_t set;
  int n = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  int q = quota();
  if (q && q < n) n = q;
  return n > 0 ? n : 1;
}

int jobslimit(int want) {
  struct rlimit now;
  if (getrlimit(RLIMIT_NOFILE, &now) != 0) return want;
  if (!limited) {
    atstart = now;
    limited = true;
  }
  if (now.rlim_cur < now.rlim_max) {
    struct rlimit raised = now;
    raised.rlim_cur = now.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) now = raised;
  }
  // Each program takes up to two pipes, its process, a channel and a file of held output; the
  // make keeps 64 for itself.
  long room = now.rlim_cur == RLIM_INFINITY ? JOBSMAX : (static_cast<long>(now.rlim_cur) - 64) / 5;
  if (room < 1) room = 1;
  return want < room ? want : static_cast<int>(room);
}

bool jobsjoined() {
  struct stat a, b;
  return fstat(1, &a) == 0 && fstat(2, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int jobstart(const char* program, const char* tail, const char* line) {
  int s = 0;
  while (s < JOBSMAX && slots[s].used) ++s;
  if (s == JOBSMAX) return -1;
  if (nullfd < 0) nullfd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (nullfd < 0) return -1;
  int outp[2], errp[2] = {-1, -1};
  if (pipe2(outp, O_CLOEXEC) != 0) return -1;
  if (joined < 0) joined = jobsjoined();
  if (!joined && pipe2(errp, O_CLOEXEC) != 0) {
    close(outp[0]);
    close(outp[1]);
    return -1;
  }
  int hold[2];
  int nhold = jobserverkeep(hold);
  startfds fds = {nullfd, outp[1], joined ? outp[1] : errp[1], -1, 3, limited ? &atstart : nullptr,
                  hold,   nhold};
  slot& j = slots[s];
  pid_t pid = 0;
  bool ok = startjob(program, tail, line, &fds, &pid, &j.chan);
  close(outp[1]);
  if (errp[1] >= 0) close(errp[1]);
  int pidfd = ok ? static_cast<int>(syscall(SYS_pidfd_open, pid, 0)) : -1;
  if (!ok || pidfd < 0) {
    close(outp[0]);
    if (errp[0] >= 0) close(errp[0]);
    if (ok) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    closefd(&j.chan);
    return -1;
  }
  fcntl(outp[0], F_SETFL, O_NONBLOCK);
  if (errp[0] >= 0) fcntl(errp[0], F_SETFL, O_NONBLOCK);
  j.used = true;
  j.ended = false;
  j.pid = pid;
  j.pidfd = pidfd;
  j.out = outp[0];
  j.err = errp[0];
  pids[s] = pid;
  // One that came before the program was known reaches it too.
  if (int sig = termsig) kill(pid, sig);
  ++nused;
  return s;
}

bool jobnext(jobnews* news, int ms) {
  for (;;) {
    for (int s = 0; s < JOBSMAX; ++s)
      if (slots[s].used && slots[s].ended) {
        drain(s, news);
        return true;
      }
    if (!nused) return false;
    struct pollfd fds[3 * JOBSMAX + 1];
    int where[3 * JOBSMAX + 1];
    int n = 0;
    // A token that may have come back to the job server wakes the wait too.
    int token = jobserverwatch();
    if (token >= 0) {
      fds[n] = {token, POLLIN, 0};
      where[n++] = -1;
    }
    for (int k = 0; k < JOBSMAX; ++k) {
      int s = (turn + k) % JOBSMAX;
      slot& j = slots[s];
      if (!j.used) continue;
      for (int fd : {j.out, j.err, j.pidfd}) {
        if (fd < 0) continue;
        fds[n] = {fd, POLLIN, 0};
        where[n++] = s;
      }
    }
    int r = poll(fds, static_cast<nfds_t>(n), ms);
    if (r < 0 && errno == EINTR) return false;
    if (r <= 0) return false;
    bool tokened = false;
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      if (where[i] < 0) {
        tokened = true;
        continue;
      }
      slot& j = slots[where[i]];
      if (fds[i].fd == j.pidfd) {
        j.ended = true;
        continue;
      }
      long got = take(fds[i].fd);
      if (got > 0) {
        turn = (where[i] + 1) % JOBSMAX;
        *news = {where[i], fds[i].fd == j.out ? 1 : 2, buf, static_cast<unsigned>(got), 0, ""};
        return true;
      }
      if (got < 0) closefd(fds[i].fd == j.out ? &j.out : &j.err);  // the writers have gone
    }
    if (tokened) return false;
    // An end found is taken at the top; a pipe found at its end is closed and the poll asked
    // again.
  }
}

bool jobwrite(int stream, const char* bytes, unsigned n) {
  while (n) {
    ssize_t w = write(stream, bytes, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd p = {stream, POLLOUT, 0};
      poll(&p, 1, -1);
      continue;
    }
    if (w <= 0) return false;
    bytes += w;
    n -= static_cast<unsigned>(w);
  }
  return true;
}

int jobscolumns() {
  if (!isatty(1)) return 0;
  struct winsize w;
  if (ioctl(1, TIOCGWINSZ, &w) == 0 && w.ws_col > 0) return w.ws_col;
  return 80;
}

bool jobsterm(int stream) {
  return isatty(stream) == 1;
}

void jobpipe(int prog) {
  if (prog >= 0 && prog < JOBSMAX && slots[prog].used && !slots[prog].ended)
    kill(slots[prog].pid, SIGPIPE);
}

void jobsignals(bool on) {
  sigemptyset(&keyset);
  sigaddset(&keyset, SIGINT);
  sigaddset(&keyset, SIGQUIT);
  if (on) {
    pthread_sigmask(SIG_BLOCK, &keyset, nullptr);
    passing = 1;
    return;
  }
  jobending();  // takes one that came meanwhile, so that it does not end the make when let through
  passing = 0;
  pthread_sigmask(SIG_UNBLOCK, &keyset, nullptr);
}

int jobending() {
  if (!stopsig) {
    sigset_t pending;
    sigemptyset(&keyset);
    sigaddset(&keyset, SIGINT);
    sigaddset(&keyset, SIGQUIT);
    if (passing && sigpending(&pending) == 0 &&
        (sigismember(&pending, SIGINT) || sigismember(&pending, SIGQUIT))) {
      struct timespec now = {0, 0};
      int sig = sigtimedwait(&keyset, nullptr, &now);
      if (sig > 0) stopsig = sig;
    }
    if (!stopsig) stopsig = termsig;
  }
  return stopsig;
}

int holdopen() {
  const char* tmp = std::getenv("TMPDIR");
  if (!tmp || !*tmp) tmp = "/tmp";
  int fd = open(tmp, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string path = std::string(tmp) + "/dmholdXXXXXX";
  fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd >= 0) unlink(path.c_str());
  return fd;
}

bool holdwrite(int h, const char* bytes, unsigned n) {
  while (n) {
    ssize_t w = write(h, bytes, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    bytes += w;
    n -= static_cast<unsigned>(w);
  }
  return true;
}

long holdread(int h, long at, char* bytes, unsigned n) {
  for (;;) {
    ssize_t r = pread(h, bytes, n, at);
    if (r < 0 && errno == EINTR) continue;
    return r;
  }
}

void holdclose(int h) {
  if (h >= 0) close(h);
}

void jobsreset() {
  for (int s = 0; s < JOBSMAX; ++s) {
    slot& j = slots[s];
    if (j.used) {
      kill(j.pid, SIGKILL);
      waitpid(j.pid, nullptr, 0);
      closefd(&j.out);
      closefd(&j.err);
      closefd(&j.pidfd);
      closefd(&j.chan);
    }
    j = slot();
    pids[s] = 0;
  }
  nused = 0;
  turn = 0;
  joined = -1;
  passing = 0;
  termsig = 0;
  stopsig = 0;
}

}  // namespace dosmake
