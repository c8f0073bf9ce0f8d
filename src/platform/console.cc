// The console, the same on every host: the buffer of standard output with its flushes, the
// capture that tests read, the mark of output lost, and line input a byte at a time. The calls
// on the system are the host's (conhost.h).
#include "platform/console.h"

#include <atomic>
#include <csignal>
#include <string>

#include "platform/conhost.h"

namespace dosmake {

namespace {

char outbuf[8192];
unsigned outlen;
int isterm = -1;  // unknown until the first write
std::string* capture;
bool lost;  // standard output refused bytes since the mark was last set
// Set while conflush writes. A flush made by a handler that interrupts one (a signal, the
// console's event) writes nothing, since how much of the interrupted write went out is not
// known: it would repeat it.
volatile std::sig_atomic_t flushing;

}  // namespace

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
    int n = conwrite(outbuf + done, outlen - done);
    if (n <= 0) {
      lost = true;  // the make goes on regardless; the command interpreter reports it
      break;
    }
    done += static_cast<unsigned>(n);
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
  if (isterm < 0) isterm = conterm(1) ? 1 : 0;
  // The byte is in place before it is counted: a handler that writes the buffer out never sends
  // a byte not yet stored.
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
    if (conread(&c) <= 0) break;
    any = true;
    if (c == '\n') break;
    if (c != '\r' && len + 1 < n) buf[len++] = c;
  }
  if (n) buf[len] = 0;
  return any ? static_cast<int>(len) : -1;
}

void conhint(const char* text) {
  if (!conterm(2)) return;
  conflush();
  conerrline(text);  // a hint that cannot be written is lost
}

bool coninteractive() {
  return conterm(0);
}

}  // namespace dosmake
