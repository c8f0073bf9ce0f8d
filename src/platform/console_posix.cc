// Console output on a POSIX host: a buffer on file descriptor 1, nothing on stderr.
#include <errno.h>
#include <unistd.h>

#include <string>

#include "platform/console.h"

namespace dosmake {

static char outbuf[8192];
static unsigned outlen;
static int isterm = -1;  // unknown until the first write
static std::string* capture;

void concapture(std::string* sink) {
  conflush();
  capture = sink;
}

void conflush() {
  unsigned done = 0;
  while (done < outlen) {
    ssize_t n = write(1, outbuf + done, outlen - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // output cannot fail as far as the program is concerned
    done += n;
  }
  outlen = 0;
}

void conputc(int c) {
  if (capture) {
    capture->push_back(static_cast<char>(c));
    return;
  }
  if (isterm < 0) isterm = isatty(1) ? 1 : 0;
  outbuf[outlen++] = static_cast<char>(c);
  if (outlen == sizeof outbuf || (c == '\n' && isterm)) conflush();
}

}  // namespace dosmake
