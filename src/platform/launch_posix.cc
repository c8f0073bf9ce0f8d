// Program launch with wait on a POSIX host: name mapping, the argument vector, the status word.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/launch.h"

namespace dosmake {

namespace {

constexpr unsigned HOSTPATHSIZE = 4096;
constexpr int MAXWORDS = HOSTPATHSIZE;  // a tail shorter than 2 * HOSTPATHSIZE has fewer words

// SIGTERM and SIGHUP: what the handler needs, all of it safe to touch from the handler.
volatile sig_atomic_t child;   // the program being waited for, 0 when none
volatile sig_atomic_t ending;  // the signal received and kept, 0 when none
volatile sig_atomic_t held;    // whether one that comes with no program running is kept
bool caught;                   // whether the handler stays for the whole run (hostcatch)

void onending(int sig) {
  int saved = errno;
  ending = sig;
  pid_t p = child;
  if (p > 0)
    kill(p, sig);  // waited for by the launch, which then answers as after Ctrl-C
  else if (caught && !held)
    _exit(1);  // nothing is half done: no command runs, and the make writes no file itself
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
  caught = true;
  struct sigaction old[2];
  setending(old);
}

int hosthold(bool on) {
  held = on;
  return caught ? ending : 0;
}

int splitwords(char* s, char** words, int max) {
  int n = 0;
  char* p = s;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) return n;
    if (n == max) return -1;
    words[n++] = p;
    char* w = p;  // the word is copied down over the quotes it loses
    bool quoted = false;
    for (; *p && (quoted || (*p != ' ' && *p != '\t')); ++p) {
      if (*p == '"')
        quoted = !quoted;
      else
        *w++ = *p;
    }
    bool end = !*p;
    *w = 0;
    if (end) return n;
    ++p;
  }
}

int hostlaunch(const char* program, const char* tail, char** env) {
  conflush();
  static char path[HOSTPATHSIZE];
  if (!programhost(program, path, sizeof path)) return -1;

  static char words[HOSTPATHSIZE * 2];
  size_t len = std::strlen(tail);
  if (len >= sizeof words) return -1;
  std::memcpy(words, tail, len + 1);
  static char* argv[MAXWORDS + 2];
  argv[0] = path;
  int n = splitwords(words, argv + 1, MAXWORDS);
  if (n < 0) return -1;
  argv[n + 1] = nullptr;

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t keys;
  sigemptyset(&keys);
  sigaddset(&keys, SIGINT);
  sigaddset(&keys, SIGQUIT);
  sigaddset(&keys, SIGPIPE);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &keys);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  // Ignored from before the start, so that a Ctrl-C meant for the program cannot end the make
  // between the start and the wait; the program gets the default actions back.
  struct sigaction ignore, oldint, oldquit;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldint);
  sigaction(SIGQUIT, &ignore, &oldquit);

  // SIGTERM and SIGHUP are held back from before the start until the program is known, so that
  // each one reaches it; the program starts with none held back (the spawn mask above).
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
  if (ending) {
    word = 0x100;  // told to end before the program started: it does not start
  } else if (posix_spawn(&pid, path, nullptr, &attr, argv, env ? env : hostenv()) == 0) {
    child = pid;
    sigprocmask(SIG_SETMASK, &oldmask, nullptr);
    // The program is waited for without being reaped, so that a signal passed on to it in the
    // meantime cannot reach another process that took its number.
    siginfo_t info;
    while (waitid(P_PID, pid, &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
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
  // The program got the signal too: its end is the run's, whatever it answered.
  if (ending && word != -1) word = 0x100;
  posix_spawnattr_destroy(&attr);
  namecachedrop();  // the program may have made or removed files anywhere
  sigaction(SIGINT, &oldint, nullptr);
  sigaction(SIGQUIT, &oldquit, nullptr);
  sigprocmask(SIG_SETMASK, &oldmask, nullptr);  // one kept by the handler ends the make here
  return word;
}

}  // namespace dosmake
