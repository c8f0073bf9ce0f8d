// Output of the command interpreter through the console.
#include "doscmd/out.h"

#include <cstdarg>
#include <cstdio>

#include "platform/console.h"

namespace dosmake {

void say(const char* fmt, ...) {
  char buf[8192];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  if (n >= static_cast<int>(sizeof buf)) n = sizeof buf - 1;  // longer text is cut
  for (int i = 0; i < n; ++i) {
    if (buf[i] == '\n') conputc('\r');
    conputc(static_cast<unsigned char>(buf[i]));
  }
}

void sayraw(const char* s, unsigned long n) {
  for (unsigned long i = 0; i < n; ++i) conputc(static_cast<unsigned char>(s[i]));
}

}  // namespace dosmake
