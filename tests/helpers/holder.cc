// A command for the signal tests: holder TARGET MODE. Writes "half" into TARGET (none for "-"),
// says so by writing a line into the named pipe "ready", then waits until SIGTERM or SIGHUP
// arrives or a line can be read from the named pipe "hold". A line lets it finish: "rest" is
// added to TARGET and it exits 0. A signal in MODE "die" ends it by that signal; in MODE
// "finish" it finishes as after a line, as a program that cleans up and reports success would.
// The signals are held back until the wait begins, so none can come too early to be seen.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

volatile sig_atomic_t got;

void onsignal(int sig) {
  got = sig;
}

void append(const char* target, const char* text) {
  if (std::strcmp(target, "-") == 0) return;
  FILE* f = std::fopen(target, "a");
  if (!f) _exit(2);
  std::fputs(text, f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const char* target = argv[1];
  bool die = std::strcmp(argv[2], "die") == 0;
  sigset_t both, old;
  sigemptyset(&both);
  sigaddset(&both, SIGTERM);
  sigaddset(&both, SIGHUP);
  sigprocmask(SIG_BLOCK, &both, &old);
  struct sigaction act;
  std::memset(&act, 0, sizeof act);
  act.sa_handler = onsignal;
  for (int sig : {SIGTERM, SIGHUP}) {
    struct sigaction now;
    sigaction(sig, nullptr, &now);
    if (now.sa_handler != SIG_IGN) sigaction(sig, &act, nullptr);  // one ignored stays so
  }

  if (std::strcmp(target, "-") != 0) {
    FILE* f = std::fopen(target, "w");
    if (!f) return 2;
    std::fputs("half\n", f);
    std::fclose(f);
  }
  int ready = open("ready", O_WRONLY);
  if (ready < 0 || write(ready, "\n", 1) != 1) return 2;
  close(ready);

  // Opened without waiting for a writer; poll then waits until one writes.
  int hold = open("hold", O_RDONLY | O_NONBLOCK);
  if (hold < 0) return 2;
  struct pollfd p = {hold, POLLIN, 0};
  sigset_t none;
  sigemptyset(&none);
  while (!got && ppoll(&p, 1, nullptr, &none) < 0) {
  }
  if (got && die) {
    signal(got, SIG_DFL);
    raise(got);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    sigprocmask(SIG_UNBLOCK, &both, nullptr);
    return 3;
  }
  append(target, "rest\n");
  return 0;
}
