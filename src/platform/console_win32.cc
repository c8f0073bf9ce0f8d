// The console on a Windows host: a buffer on the runtime's descriptor 1 in binary mode (nothing
// on stderr), line input from descriptor 0. Descriptors, not handles, since a redirection of the
// command interpreter moves descriptors.
#include <io.h>
#include <windows.h>

#include <string>

#include "platform/console.h"

namespace dosmake {

static char outbuf[8192];
static unsigned outlen;
static int isterm = -1;  // unknown until the first write
static std::string* capture;
static bool lost;  // standard output refused bytes since the mark was last set

void conreset() {
  outlen = 0;
  isterm = -1;
  capture = nullptr;
  lost = false;
}

void concapture(std::string* sink) {
  conflush();
  capture = sink;
}

// Whether the descriptor is a console: the runtime's isatty also says so of NUL.
static bool console(int fd) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode;
  return h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_CHAR && GetConsoleMode(h, &mode);
}

void conflush() {
  unsigned done = 0;
  while (done < outlen) {
    int n = _write(1, outbuf + done, outlen - done);
    if (n <= 0) {
      lost = true;  // a reader gone, a full disk: the make goes on, the interpreter reports it
      break;
    }
    done += static_cast<unsigned>(n);
  }
  outlen = 0;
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
  if (isterm < 0) isterm = console(1) ? 1 : 0;
  outbuf[outlen++] = static_cast<char>(c);
  if (outlen == sizeof outbuf || (c == '\n' && isterm)) conflush();
}

int conreadline(char* buf, unsigned n) {
  conflush();  // the question must be visible before the wait for its answer
  unsigned len = 0;
  bool any = false;
  for (;;) {
    char c;
    int r = _read(0, &c, 1);
    if (r <= 0) break;
    any = true;
    if (c == '\n') break;
    if (c != '\r' && len + 1 < n) buf[len++] = c;
  }
  if (n) buf[len] = 0;
  return any ? static_cast<int>(len) : -1;
}

void conhint(const char* text) {
  if (!console(2)) return;
  conflush();
  std::string line = std::string(text) + "\r\n";
  _write(2, line.data(), static_cast<unsigned>(line.size()));
}

bool coninteractive() {
  return console(0);
}

}  // namespace dosmake
