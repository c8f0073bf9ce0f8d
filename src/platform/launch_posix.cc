// Program launch with wait on a POSIX host: name mapping, the argument vector, the status word,
// and the make's side of the private channel to the command interpreter.
#include <elf.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/argmap.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/interpnote.h"
#include "platform/launch.h"
#include "platform/namehost.h"
#include "platform/posixjobs.h"
#include "platform/spawn_posix.h"
#include "platform/temps.h"

namespace dosmake {

namespace {

constexpr unsigned HOSTPATHSIZE = 4096;
// Room for the longest command tail the make forms (a line of 16384 characters, or the
// interpreter's line of up to 16400) and its terminator.
constexpr unsigned TAILSIZE = 16401;
constexpr int MAXWORDS = TAILSIZE / 2;  // a tail shorter than TAILSIZE has fewer words

// SIGTERM and SIGHUP: what the handler needs, all of it safe to touch from the handler. The
// program and the signal are atomic, each side writing its own before it reads the other's, so
// that neither misses the other even where the handler runs on another thread than the launch.
std::atomic<int> child;   // the program being waited for, 0 when none
std::atomic<int> ending;  // the signal received and kept, 0 when none
std::atomic<int> held;    // whether one that comes with no program running is kept
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free atomics");
bool caught;                  // whether the handler stays for the whole run (hostcatch)
struct sigaction atstart[2];  // the dispositions hostcatch found

// The program file last asked about for the interpreter's mark (interpmarked), while it stays
// the same file unchanged, and its answer.
struct {
  bool known;
  bool marked;
  dev_t dev;
  ino_t ino;
  off_t size;
  struct timespec mtime, ctime;
} lastmark;

void onending(int sig) {
  int saved = errno;
  ending = sig;
  pid_t p = child;
  if (jobspass(sig)) {
    // A parallel build: its programs have it, and the make ends once they have ended.
  } else if (p > 0) {
    kill(p, sig);  // waited for by the launch, which then answers as after Ctrl-C
  } else if (caught && !held) {
    // No command runs, and the make writes no file of its own but those it holds.
    tempsweepnow();
    conflush();
    _exit(1);
  }
  errno = saved;
}

// Puts the handler in place for both signals, keeping the dispositions found in old. A signal
// ignored from the start (as under nohup) stays ignored, by the make and by its programs.
void setending(struct sigaction old[2]) {
  struct sigaction act;
  std::memset(&act, 0, sizeof act);
  act.sa_handler = onending;
  sigemptyset(&act.sa_mask);
  sigaddset(&act.sa_mask, SIGTERM);
  sigaddset(&act.sa_mask, SIGHUP);
  const int sigs[2] = {SIGTERM, SIGHUP};
  for (int i = 0; i < 2; ++i) {
    sigaction(sigs[i], nullptr, &old[i]);
    if (old[i].sa_handler != SIG_IGN) sigaction(sigs[i], &act, nullptr);
  }
}

}  // namespace

void hostcatch() {
  if (caught) return;
  caught = true;
  setending(atstart);
}

bool hostcatching() {
  return caught;
}

int hosthold(bool on) {
  held = on ? 1 : 0;
  return caught ? ending.load() : 0;
}

void hostlaunchreset() {
  if (caught) {
    sigaction(SIGTERM, &atstart[0], nullptr);
    sigaction(SIGHUP, &atstart[1], nullptr);
  }
  caught = false;
  child = 0;
  ending = 0;
  held = 0;
  lastmark.known = false;
}

namespace {

// The make's end of the channel to one interpreter run: the line is written before the start
// (it fits the socket's buffer, so the write cannot wait), the directory read once the
// interpreter has ended, from what the interpreter sent itself.
struct channel {
  int mine = -1;
  int theirs = -1;
  char entry[64];
  size_t have = 0;  // bytes of the report read
};

char report[PATH_MAX + 1];  // the directory that the interpreter reported, as read

bool channelopen(channel* c, const char* line) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;
  c->mine = sv[0];
  c->theirs = sv[1];
  c->have = 0;
  // Each piece read comes with the process that sent it, and a read never joins the bytes of
  // two senders: those of any other process that holds the interpreter's end are told apart.
  int on = 1;
  bool ok = fcntl(c->mine, F_SETFL, O_NONBLOCK) == 0 &&
            setsockopt(c->mine, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) == 0;
  size_t len = std::strlen(line), done = 0;
  while (ok && done < len) {
    ssize_t w = write(c->mine, line + done, len - done);
    if (w < 0 && errno == EINTR) continue;
    ok = w > 0;
    if (ok) done += static_cast<size_t>(w);
  }
  // The interpreter's end survives the start of the interpreter alone: it closes it on its
  // own starts, and the make closes its copy once the interpreter runs.
  ok = ok && shutdown(c->mine, SHUT_WR) == 0 && fcntl(c->theirs, F_SETFD, 0) == 0;
  std::snprintf(c->entry, sizeof c->entry, "%s%d:%ld", CHANNELVAR, c->theirs,
                static_cast<long>(getpid()));
  if (!ok) {
    close(c->mine);
    close(c->theirs);
    c->mine = c->theirs = -1;
  }
  return ok;
}

// Reads the report of the interpreter pid, which has ended and is not reaped yet, so that no
// other process can have its number: the bytes that another process sent are passed over.
void channelread(channel* c, pid_t pid) {
  for (;;) {
    struct iovec part = {report + c->have, sizeof report - c->have};
    alignas(struct cmsghdr) char control[CMSG_SPACE(sizeof(struct ucred))];
    struct msghdr m;
    std::memset(&m, 0, sizeof m);
    m.msg_iov = &part;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    ssize_t r = recvmsg(c->mine, &m, MSG_DONTWAIT);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    bool own = false;
    for (struct cmsghdr* h = CMSG_FIRSTHDR(&m); h; h = CMSG_NXTHDR(&m, h)) {
      if (h->cmsg_level != SOL_SOCKET || h->cmsg_type != SCM_CREDENTIALS) continue;
      struct ucred who;
      std::memcpy(&who, CMSG_DATA(h), sizeof who);
      own = who.pid == pid;
    }
    if (own) c->have += static_cast<size_t>(r);
    if (c->have == sizeof report) break;
  }
}

// The directory the interpreter reported at its end: an absolute host path ended by a NUL.
void channelclose(channel* c, char* dir, unsigned n) {
  if (dir && n) dir[0] = 0;
  if (c->theirs >= 0) close(c->theirs);
  if (c->mine < 0) return;
  close(c->mine);
  size_t have = c->have;
  if (have > 1 && have < n && report[0] == '/' && report[have - 1] == 0 &&
      std::strlen(report) == have - 1)
    std::memcpy(dir, report, have);
}

// Whether the open program file carries the command interpreter's mark: a note among those
// that the headers of a program of the host's own format list.
bool notemarked(int fd) {
  constexpr unsigned char OWNCLASS = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
  constexpr unsigned char OWNORDER =
      __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
  constexpr unsigned MAXHEADERS = 64;
  ElfW(Ehdr) eh;
  if (pread(fd, &eh, sizeof eh, 0) != static_cast<ssize_t>(sizeof eh) ||
      std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != OWNCLASS ||
      eh.e_ident[EI_DATA] != OWNORDER || eh.e_phentsize != sizeof(ElfW(Phdr)) ||
      eh.e_phnum > MAXHEADERS)
    return false;
  ElfW(Phdr) ph[MAXHEADERS];
  ssize_t size = static_cast<ssize_t>(eh.e_phnum * sizeof ph[0]);
  if (pread(fd, ph, size, static_cast<off_t>(eh.e_phoff)) != size) return false;
  for (unsigned i = 0; i < eh.e_phnum; ++i) {
    if (ph[i].p_type != PT_NOTE) continue;
    alignas(8) unsigned char notes[4096];
    size_t want = ph[i].p_filesz < sizeof notes ? ph[i].p_filesz : sizeof notes;
    ssize_t got = pread(fd, notes, want, static_cast<off_t>(ph[i].p_offset));
    if (got <= 0) continue;
    size_t end = static_cast<size_t>(got);
    size_t align = ph[i].p_align == 8 ? 8 : 4;
    auto padded = [align](size_t n) { return (n + align - 1) & ~(align - 1); };
    for (size_t at = 0; at + sizeof(ElfW(Nhdr)) <= end;) {
      ElfW(Nhdr) nh;
      std::memcpy(&nh, notes + at, sizeof nh);
      size_t name = at + sizeof nh;
      size_t desc = name + padded(nh.n_namesz);
      size_t next = desc + padded(nh.n_descsz);
      if (next > end) break;
      uint32_t form = 0;
      if (nh.n_type == INTERPNOTE && nh.n_namesz == sizeof INTERPNAME &&
          std::memcmp(notes + name, INTERPNAME, sizeof INTERPNAME) == 0 &&
          nh.n_descsz == sizeof form) {
        std::memcpy(&form, notes + desc, sizeof form);
        if (form == CHANNELFORM) return true;
      }
      at = next;
    }
  }
  return false;
}

bool samefile(const struct stat& st) {
  return lastmark.known && st.st_dev == lastmark.dev && st.st_ino == lastmark.ino &&
         st.st_size == lastmark.size && st.st_mtim.tv_sec == lastmark.mtime.tv_sec &&
         st.st_mtim.tv_nsec == lastmark.mtime.tv_nsec &&
         st.st_ctim.tv_sec == lastmark.ctime.tv_sec && st.st_ctim.tv_nsec == lastmark.ctime.tv_nsec;
}

// Whether the program file path is the command interpreter's, which takes the channel: a
// script, or a program of any other kind, is handed nothing of it.
bool interpmarked(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (samefile(st)) return lastmark.marked;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool marked = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && notemarked(fd);
  close(fd);
  lastmark = {true, marked, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  return marked;
}

// The descriptors beyond the standard three that a program of a parallel build keeps, in
// ascending order: the interpreter's channel and the job server's. Called in the child of a
// start too, on its stack (below).
[[gnu::no_sanitize_address]] int kept(const startfds* f, unsigned* keep) {
  int n = 0;
  if (f->keep >= 0) keep[n++] = static_cast<unsigned>(f->at);
  for (int i = 0; i < f->nhold && n < 3; ++i) {
    unsigned fd = static_cast<unsigned>(f->hold[i]);
    int k = n++;
    for (; k > 0 && keep[k - 1] > fd; --k) keep[k] = keep[k - 1];
    keep[k] = fd;
  }
  return n;
}

#ifdef DOSMAKE_PLAINSTART

// The plain start, for builds whose checkers cannot follow a child of our own (the thread
// checker): the C library's posix_spawn, told to give the same signals their default actions
// and to start the program with none held back. It resets every signal that has a handler by
// itself, so SIGTERM and SIGHUP get their defaults unless they were ignored from the start.
bool startprogram(pid_t* pid, const char* path, char** argv, char** env,
                  const startfds* fds = nullptr) {
  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) return false;
  posix_spawn_file_actions_t acts;
  if (fds) {
    posix_spawn_file_actions_init(&acts);
    posix_spawn_file_actions_adddup2(&acts, fds->in, 0);
    posix_spawn_file_actions_adddup2(&acts, fds->out, 1);
    posix_spawn_file_actions_adddup2(&acts, fds->err, 2);
    if (fds->keep >= 0) posix_spawn_file_actions_adddup2(&acts, fds->keep, fds->at);
    unsigned keep[3];
    int n = kept(fds, keep);
    unsigned from = 3;
    for (int i = 0; i < n; ++i) {
      for (unsigned fd = from; fd < keep[i]; ++fd)
        posix_spawn_file_actions_addclose(&acts, static_cast<int>(fd));
      from = keep[i] + 1;
    }
    posix_spawn_file_actions_addclosefrom_np(&acts, static_cast<int>(from));
  }
  sigset_t dfl, none;
  sigemptyset(&dfl);
  for (int sig : {SIGINT, SIGQUIT, SIGPIPE}) sigaddset(&dfl, sig);
  sigemptyset(&none);
  bool ok = posix_spawnattr_setsigdefault(&attr, &dfl) == 0 &&
            posix_spawnattr_setsigmask(&attr, &none) == 0 &&
            posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0 &&
            posix_spawn(pid, path, fds ? &acts : nullptr, &attr, argv, env) == 0;
  posix_spawnattr_destroy(&attr);
  if (fds) posix_spawn_file_actions_destroy(&acts);
  return ok;
}

#else

// What the start of a program needs in the child, and what it tells the launch.
struct startargs {
  const char* path;
  char** argv;
  char** env;
  const startfds* fds;  // the descriptors of a program of a parallel build, or null
  int err;              // why the program could not be run; 0 once it runs
};

// The child's stack: it runs on it only until the program starts, while the launch waits (one
// start at a time: the make launches from one thread, the interpreter has one).
alignas(64) char childstack[64u << 10];

// The child of a start, sharing the make's memory until the program runs (as the C library's
// own start does, which resets all 64 signals there, with two system calls each). It resets
// only the signals that these programs catch or ignore themselves: Ctrl-C, Ctrl-\ and a broken
// pipe get their default actions back whatever the make does with them, and SIGTERM and SIGHUP
// do unless they were ignored from the start (as under nohup). Every signal is held back from
// before the start, so no handler of the make's runs here; the program starts with none held.
// Not instrumented by the address checker, which cannot follow a stack of this kind.
[[noreturn, gnu::no_sanitize_address]] int startchild(void* p) {
  startargs* a = static_cast<startargs*>(p);
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int sig : {SIGINT, SIGQUIT, SIGPIPE}) sigaction(sig, &dfl, nullptr);
  for (int sig : {SIGTERM, SIGHUP}) {
    struct sigaction now;
    if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler != SIG_IGN &&
        now.sa_handler != SIG_DFL)
      sigaction(sig, &dfl, nullptr);
  }
  if (const startfds* f = a->fds) {
    // Input from the null device, output into the make's pipes, the interpreter's channel as
    // the descriptor it is told, the job server's under their own numbers, nothing else; and
    // the descriptor limit the make was started with.
    dup2(f->in, 0);
    dup2(f->out, 1);
    dup2(f->err, 2);
    if (f->keep >= 0) dup2(f->keep, f->at);
    unsigned keep[3];
    int n = kept(f, keep);
    unsigned from = 3;
    for (int i = 0; i <= n; ++i) {
      unsigned upto = i < n ? keep[i] : 65536;
      if (upto > from && close_range(from, i < n ? upto - 1 : ~0u, 0) != 0)
        for (unsigned fd = from; fd < upto; ++fd) close(static_cast<int>(fd));
      if (i < n) from = keep[i] + 1;
    }
    for (int i = 0; i < f->nhold; ++i) fcntl(f->hold[i], F_SETFD, 0);
    if (f->limit) setrlimit(RLIMIT_NOFILE, f->limit);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(a->path, a->argv, a->env);
  a->err = errno;
  _exit(127);
}

// Starts the program path; false when it cannot be run. The launch resumes once the program
// runs (or the child has failed to run it).
bool startprogram(pid_t* pid, const char* path, char** argv, char** env,
                  const startfds* fds = nullptr) {
  startargs a = {path, argv, env, fds, 0};
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  pid_t p = clone(startchild, childstack + sizeof childstack, CLONE_VM | CLONE_VFORK | SIGCHLD, &a);
  int err = p < 0 ? errno : a.err;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (p > 0 && err) {
    int status;
    while (waitpid(p, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (p <= 0 || err) return false;
  *pid = p;
  return true;
}

#endif

// The argument vector for the program path and its command tail, the words mapped to host
// names when map is set; null when the tail cannot be passed.
char** makeargv(char* path, const char* tail, bool map) {
  static char words[TAILSIZE];
  static char mapped[TAILSIZE];
  static char* argv[MAXWORDS + 2];
  size_t len = std::strlen(tail);
  if (len >= sizeof words) return nullptr;
  std::memcpy(words, tail, len + 1);
  argv[0] = path;
  int n = splitwords(words, argv + 1, MAXWORDS);
  if (n < 0) return nullptr;
  argv[n + 1] = nullptr;
  if (!map) return argv;
  // A mapped word is as long as the word, so the mapped words fit where the words did.
  char* to = mapped;
  for (int i = 1; i <= n; ++i) {
    unsigned room = static_cast<unsigned>(mapped + sizeof mapped - to);
    if (!argword(argv[i], to, room)) continue;
    argv[i] = to;
    to += std::strlen(to) + 1;
  }
  return argv;
}

// Starts the program path with argv and env, waits for it and gives its exit status word. The
// channel c, when given, is read once the program has ended, before it is reaped.
int launchwait(const char* path, char** argv, char** env, channel* c) {
  // Ignored from before the start, so that a Ctrl-C meant for the program cannot end the make
  // between the start and the wait; the program gets the default actions back.
  struct sigaction ignore, oldint, oldquit;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldint);
  sigaction(SIGQUIT, &ignore, &oldquit);

  // SIGTERM and SIGHUP are held back from before the start until the program is known, so that
  // each one reaches it; the program starts with none held back (startchild).
  sigset_t ends, oldmask;
  sigemptyset(&ends);
  sigaddset(&ends, SIGTERM);
  sigaddset(&ends, SIGHUP);
  sigprocmask(SIG_BLOCK, &ends, &oldmask);
  struct sigaction oldends[2];
  if (!caught) {
    ending = 0;
    setending(oldends);
  }

  pid_t pid;
  int word = -1;
  tempchild(true);
  if (ending) {
    word = 0x100;  // told to end before the program started: it does not start
  } else if (startprogram(&pid, path, argv, env)) {
    child = pid;
    // One taken by another thread before the program was known is passed on here.
    if (int sig = ending) kill(pid, sig);
    sigprocmask(SIG_SETMASK, &oldmask, nullptr);
    // The program is waited for without being reaped, so that a signal passed on to it in the
    // meantime cannot reach another process that took its number.
    siginfo_t info;
    while (waitid(P_PID, pid, &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    if (c) channelread(c, pid);
    sigprocmask(SIG_BLOCK, &ends, nullptr);
    child = 0;
    int status;
    pid_t got;
    do got = waitpid(pid, &status, 0);
    while (got < 0 && errno == EINTR);
    if (got == pid) {
      if (WIFEXITED(status)) {
        word = WEXITSTATUS(status);
      } else if (WIFSIGNALED(status)) {
        int sig = WTERMSIG(status);
        word = (sig == SIGINT || sig == SIGQUIT) ? 0x100 : 128 + sig;
      }
    }
  }
  if (!caught) {
    // One that came after the program ended still belongs to this launch: taken here, it does
    // not meet the disposition put back below.
    sigset_t pending;
    sigpending(&pending);
    struct timespec now = {0, 0};
    for (int sig : {SIGTERM, SIGHUP}) {
      if (!sigismember(&pending, sig)) continue;
      sigset_t one;
      sigemptyset(&one);
      sigaddset(&one, sig);
      if (sigtimedwait(&one, nullptr, &now) == sig) ending = sig;
    }
    sigaction(SIGTERM, &oldends[0], nullptr);
    sigaction(SIGHUP, &oldends[1], nullptr);
  }
  // Told to stop while the program ran: it got the signal too and has been waited for, and the
  // run ends as after a Ctrl-C at the keyboard, whatever the program answered.
  if ((tempchild(false) || ending) && word >= 0) word = 0x100;
  namecachedrop();  // the program may have made or removed files anywhere
  sigaction(SIGINT, &oldint, nullptr);
  sigaction(SIGQUIT, &oldquit, nullptr);
  sigprocmask(SIG_SETMASK, &oldmask, nullptr);  // one that came meanwhile reaches the handler
  return word;
}

}  // namespace

int spawnwait(const char* path, char** argv, char** env) {
  return launchwait(path, argv, env, nullptr);
}

int hostlaunch(const char* program, const char* tail, char** env) {
  conflush();
  static char path[HOSTPATHSIZE];
  if (!programhost(program, path, sizeof path)) return -1;
  if (!env) env = hostenv();
  char** argv = makeargv(path, tail, !argmapoff(env));
  if (!argv) return -1;
  return launchwait(path, argv, env, nullptr);
}

int interplaunch(const char* program, const char* tail, const char* line, char* dir, unsigned n) {
  conflush();
  if (n) dir[0] = 0;
  static char path[HOSTPATHSIZE];
  if (!programhost(program, path, sizeof path)) return -1;
  char** argv = makeargv(path, tail, false);
  if (!argv) return -1;
  channel c;
  if (!interpmarked(path) || !channelopen(&c, line))
    return launchwait(path, argv, hostenv(), nullptr);
  std::vector<char*> env;
  for (char** e = hostenv(); *e; ++e) env.push_back(*e);
  env.push_back(c.entry);
  env.push_back(nullptr);
  int word = launchwait(path, argv, env.data(), &c);
  channelclose(&c, dir, n);
  return word;
}

bool startjob(const char* program, const char* tail, const char* line, const startfds* fds,
              pid_t* pid, int* mine) {
  conflush();
  *mine = -1;
  static char path[HOSTPATHSIZE];
  if (!programhost(program, path, sizeof path)) return false;
  char** argv = makeargv(path, tail, line ? false : !argmapoff(hostenv()));
  if (!argv) return false;
  if (!line) return startprogram(pid, path, argv, hostenv(), fds);
  channel c;
  if (!channelopen(&c, line)) return startprogram(pid, path, argv, hostenv(), fds);
  // The interpreter finds its end of the channel as the first descriptor beyond the standard
  // three that the job server's leave free.
  startfds with = *fds;
  with.keep = c.theirs;
  with.at = 3;
  for (bool taken = true; taken;) {
    taken = false;
    for (int i = 0; i < fds->nhold; ++i) taken = taken || fds->hold[i] == with.at;
    if (taken) ++with.at;
  }
  std::snprintf(c.entry, sizeof c.entry, "%s%d:%ld", CHANNELVAR, with.at,
                static_cast<long>(getpid()));
  std::vector<char*> env;
  for (char** e = hostenv(); *e; ++e) env.push_back(*e);
  env.push_back(c.entry);
  env.push_back(nullptr);
  bool ok = startprogram(pid, path, argv, env.data(), &with);
  close(c.theirs);
  if (!ok) {
    close(c.mine);
    return false;
  }
  *mine = c.mine;
  return true;
}

void channeldir(int mine, char* dir, unsigned n) {
  channel c;
  c.mine = mine;
  channelclose(&c, dir, n);
}

bool takedir(const char* hostdir) {
  struct stat to, here;
  if (!*hostdir || stat(hostdir, &to) != 0 || !S_ISDIR(to.st_mode)) return false;
  if (stat(".", &here) == 0 && here.st_dev == to.st_dev && here.st_ino == to.st_ino) return false;
  if (chdir(hostdir) != 0) return false;
  namecachecwd();
  return true;
}

}  // namespace dosmake
