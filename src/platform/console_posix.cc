// The console's calls on a POSIX host: standard output is file descriptor 1, standard input
// descriptor 0, standard error (hints alone) descriptor 2.
#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <string>

#include "platform/conhost.h"

namespace dosmake {

int conwrite(const char* buf, unsigned n) {
  for (;;) {
    ssize_t w = write(1, buf, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Output handed over in non-blocking mode: wait until it takes more.
      struct pollfd p = {1, POLLOUT, 0};
      poll(&p, 1, -1);
      continue;
    }
    return static_cast<int>(w);
  }
}

int conread(char* c) {
  for (;;) {
    ssize_t r = read(0, c, 1);
    if (r < 0 && errno == EINTR) continue;
    return static_cast<int>(r);
  }
}

bool conterm(int fd) {
  return isatty(fd) == 1;
}

void conerrline(const char* text) {
  std::string line = std::string(text) + "\n";
  ssize_t n = write(2, line.data(), line.size());
  (void)n;
}

}  // namespace dosmake
