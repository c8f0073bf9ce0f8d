// The console on a POSIX host: a buffer on file descriptor 1 (nothing on stderr), line input
// from file descriptor 0.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "platform/console.h"

namespace dosmake {

static char outbuf[8192];
static unsigned outlen;
static int isterm = -1;  // unknown until the first write
static std::string* capture;
static bool lost;  // standard output refused bytes since the mark was last set
// Set while conflush writes. A flush made by a signal handler that interrupts one writes
// nothing, since how much of the interrupted write went out is not known: it would repeat it.
static volatile sig_atomic_t flushing;

void conreset() {
  outlen = 0;
  isterm = -1;
  capture = nullptr;
  lost = false;
  flushing = 0;
}

void concapture(std::string* sink) {
  conflush();
  capture = sink;
}

void conflush() {
  if (flushing) return;
  flushing = 1;
  unsigned done = 0;
  while (done < outlen) {
    ssize_t n = write(1, outbuf + done, outlen - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Output handed over in non-blocking mode: wait until it takes more.
      struct pollfd p = {1, POLLOUT, 0};
      poll(&p, 1, -1);
      continue;
    }
    if (n <= 0) {
      lost = true;  // the make goes on regardless; the command interpreter reports it
      break;
    }
    done += n;
  }
  outlen = 0;
  flushing = 0;
}

bool conswaplost(bool mark) {
  bool was = lost;
  lost = mark;
  return was;
}

void conputc(int c) {
  if (capture) {
    capture->push_back(static_cast<char>(c));
    return;
  }
  if (isterm < 0) isterm = isatty(1) ? 1 : 0;
  // The byte is in place before it is counted: a signal handler that writes the buffer out
  // never sends a byte not yet stored.
  outbuf[outlen] = static_cast<char>(c);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  ++outlen;
  if (outlen == sizeof outbuf || (c == '\n' && isterm)) conflush();
}

int conreadline(char* buf, unsigned n) {
  conflush();  // the question must be visible before the wait for its answer
  unsigned len = 0;
  bool any = false;
  for (;;) {
    char c;
    ssize_t r = read(0, &c, 1);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    any = true;
    if (c == '\n') break;
    if (c != '\r' && len + 1 < n) buf[len++] = c;
  }
  if (n) buf[len] = 0;
  return any ? static_cast<int>(len) : -1;
}

void conhint(const char* text) {
  if (isatty(2) != 1) return;
  conflush();
  std::string line = std::string(text) + "\n";
  ssize_t n = write(2, line.data(), line.size());
  (void)n;  // a hint that cannot be written is lost
}

bool coninteractive() {
  return isatty(0) == 1;
}

}  // namespace dosmake
