// Program launch with wait on a POSIX host: name mapping, the argument vector, the status word.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/launch.h"
#include "platform/temps.h"

namespace dosmake {

namespace {

constexpr unsigned HOSTPATHSIZE = 4096;
constexpr int MAXWORDS = HOSTPATHSIZE;  // a tail shorter than 2 * HOSTPATHSIZE has fewer words

}  // namespace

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

  pid_t pid;
  int word = -1;
  tempchild(true);
  if (posix_spawn(&pid, path, nullptr, &attr, argv, env ? env : hostenv()) == 0) {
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
  posix_spawnattr_destroy(&attr);
  // Told to stop while the program ran: it has been waited for, and the run ends as after a
  // Ctrl-C at the keyboard.
  if (tempchild(false) && word >= 0) word = 0x100;
  namecachedrop();  // the program may have made or removed files anywhere
  sigaction(SIGINT, &oldint, nullptr);
  sigaction(SIGQUIT, &oldquit, nullptr);
  return word;
}

}  // namespace dosmake
