// Output of the command interpreter through the console.
#include "doscmd/out.h"

#include <cstdarg>
#include <cstdio>

#include "platform/console.h"

namespace doscmd {

// The host's services.
using namespace dosmake;

void say(const char* fmt, ...) {
  char small[8192];
  char* buf = small;
  va_list ap, again;
  va_start(ap, fmt);
  va_copy(again, ap);
  int n = vsnprintf(small, sizeof small, fmt, ap);
  va_end(ap);
  // Longer text (a long variable in set) is formatted again in a buffer of its size.
  if (n >= static_cast<int>(sizeof small)) {
    buf = new char[n + 1];
    vsnprintf(buf, static_cast<size_t>(n) + 1, fmt, again);
  }
  va_end(again);
  for (int i = 0; i < n; ++i) {
    if (buf[i] == '\n') conputc('\r');
    conputc(static_cast<unsigned char>(buf[i]));
  }
  if (buf != small) delete[] buf;
}

void sayraw(const char* s, unsigned long n) {
  for (unsigned long i = 0; i < n; ++i) conputc(static_cast<unsigned char>(s[i]));
}

int fail(const char* msg) {
  say("%s\n", msg);
  return 1;
}

}  // namespace doscmd
