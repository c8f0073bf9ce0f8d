// Program launch with wait on a POSIX host: name mapping, the argument vector, the status word.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/launch.h"

namespace dosmake {

namespace {

constexpr unsigned HOSTPATHSIZE = 4096;
constexpr int MAXWORDS = 2048;  // a command line of 2048 characters holds at most 1024 words

bool isexecutable(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111);
}

bool hasexe(const char* name) {
  size_t n = std::strlen(name);
  return n >= 4 && name[n - 4] == '.' && (name[n - 3] | 0x20) == 'e' &&
         (name[n - 2] | 0x20) == 'x' && (name[n - 1] | 0x20) == 'e';
}

// The host file to start for a DOS program name. Host programs carry no extension, so
// "cc.exe" runs the executable "cc" when no file "cc.exe" exists.
bool programpath(const char* program, char* out) {
  if (!hostname(program, out, HOSTPATHSIZE)) return false;
  struct stat st;
  if (stat(out, &st) == 0 || !hasexe(program)) return true;
  char bare[HOSTPATHSIZE];
  size_t n = std::strlen(program) - 4;
  if (n >= sizeof bare) return false;
  std::memcpy(bare, program, n);
  bare[n] = 0;
  char mapped[HOSTPATHSIZE];
  if (hostname(bare, mapped, sizeof mapped) && isexecutable(mapped)) std::strcpy(out, mapped);
  return true;
}

// Splits the command tail into words at blanks and tabs, in place, from argv[first] on, and
// ends the vector with a null. A pair of double quotes groups blanks into one word and is
// removed: the tail  -o "my file"x  gives the words -o and my filex. Returns the word count.
int splitwords(char* tail, char** argv, int first) {
  int n = first;
  char* in = tail;
  while (n < MAXWORDS) {
    while (*in == ' ' || *in == '\t') in++;
    if (!*in) break;
    char* out = in;
    argv[n++] = out;
    bool quoted = false;
    for (; *in; in++) {
      if (*in == '"') {
        quoted = !quoted;
      } else if (!quoted && (*in == ' ' || *in == '\t')) {
        in++;
        break;
      } else {
        *out++ = *in;
      }
    }
    *out = 0;  // never past the separator just read, since removed quotes only shrink the word
  }
  argv[n] = nullptr;
  return n;
}

}  // namespace

int hostlaunch(const char* program, const char* tail, char** env) {
  conflush();
  static char path[HOSTPATHSIZE];
  if (!programpath(program, path)) return -1;

  static char words[HOSTPATHSIZE * 2];
  size_t len = std::strlen(tail);
  if (len >= sizeof words) return -1;
  std::memcpy(words, tail, len + 1);
  static char* argv[MAXWORDS + 1];
  argv[0] = path;
  splitwords(words, argv, 1);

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
  namecachedrop();  // the program may have made or removed files anywhere
  sigaction(SIGINT, &oldint, nullptr);
  sigaction(SIGQUIT, &oldquit, nullptr);
  return word;
}

}  // namespace dosmake
