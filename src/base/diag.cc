// Diagnostics and message output: the program's own formatter, error and fatal, allocation.
#include "base/diag.h"

#include <cstring>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "platform/temps.h"

namespace dosmake {

int32_t errorcount;
const char* msgfile;
int32_t lineno;

static runend endhook;
static runfinish finishhook;

// Both hooks are dropped without being called, so a finish step still pending at a reset does not
// run.
void diagreset() {
  errorcount = 0;
  msgfile = nullptr;
  lineno = 0;
  endhook = nullptr;
  finishhook = nullptr;
}

void setrunfinish(runfinish finish) {
  finishhook = finish;
}

void setrunend(runend end) {
  endhook = end;
}

void endrun(int status) {
  // The hook is cleared before the call so that a fatal error raised inside finish comes back
  // through endrun, skips this block and still ends the run, instead of calling finish again
  // without end.
  if (runfinish finish = finishhook) {
    finishhook = nullptr;
    status = finish(status);
  }
  tempsweep();  // no file the run made for itself outlives it, however it ends
  // The end hook may leave by an exception, so nothing placed after this call can be relied on to
  // run; the sweep has to come before it.
  if (endhook) endhook(status);
  hostexit(status);
}

static void putdecimal(int32_t v) {
  if (v == INT32_MIN) {  // its negation does not fit
    conputc('-');
    for (const char* p = "2147483648"; *p; ++p) conputc(*p);
    return;
  }
  if (v < 0) {
    conputc('-');
    v = -v;
  }
  // Digits come out lowest first and are written backwards: 120 is stored as 0, 2, 1. The do loop
  // gives 0 its one digit.
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  while (n) conputc(digits[--n]);
}

static void puthex(uint32_t v) {
  char digits[8];
  int n = 0;
  do {
    digits[n++] = "0123456789abcdef"[v & 15];
    v >>= 4;
  } while (v);
  while (n) conputc(digits[--n]);
}

void vmessage(const char* fmt, va_list ap) {
  for (const char* p = fmt; *p; ++p) {
    if (*p != '%') {
      // Only line feeds of the format gain a carriage return; those inside a %s argument go out as
      // they are.
      if (*p == '\n') conputc('\r');
      conputc(static_cast<unsigned char>(*p));
      continue;
    }
    bool islong = p[1] == 'l';
    if (islong) ++p;
    // A lone % at the end of the format finds the zero byte here and returns through default, so p
    // never steps past the terminator.
    switch (p[1]) {
      case 'c':
        conputc(va_arg(ap, int) & 0xff);
        break;
      case 'd': {
        int v = va_arg(ap, int);
        // Without the l the value is cut to 16 signed bits: 40000 prints as -25536.
        putdecimal(islong ? static_cast<int32_t>(v) : static_cast<int16_t>(v));
        break;
      }
      case 'x': {
        unsigned v = va_arg(ap, unsigned);
        puthex(islong ? static_cast<uint32_t>(v) : static_cast<uint16_t>(v));
        break;
      }
      case 's':
        for (const char* s = va_arg(ap, const char*); *s; ++s)
          conputc(static_cast<unsigned char>(*s));
        break;
      default:
        return;  // an unknown conversion ends the format
    }
    ++p;
  }
}

void message(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vmessage(fmt, ap);
  va_end(ap);
}

// The word is itself used as a format, so it must hold no %.
static void diagline(const char* word, const char* fmt, va_list ap) {
  message(word);
  if (msgfile) message(" %s", msgfile);
  if (lineno) message(" %ld", lineno);
  message(": ");
  vmessage(fmt, ap);
  message("\n");
}

void error(const char* fmt, ...) {
  ++errorcount;
  va_list ap;
  va_start(ap, fmt);
  diagline("Error", fmt, ap);
  va_end(ap);
}

void fatalline(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  diagline("Fatal", fmt, ap);
  va_end(ap);
}

void fatal(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  diagline("Fatal", fmt, ap);
  va_end(ap);
  endrun(1);
}

void* getmem(unsigned n) {
  // Since fatal does not return, callers need no null check.
  void* p = poolget(n);
  if (!p) fatal("Not enough memory");
  return p;
}

char* newstr(const char* s) {
  size_t len = std::strlen(s);
  char* p = static_cast<char*>(getmem(static_cast<unsigned>(len + 1)));
  std::memcpy(p, s, len + 1);
  return p;
}

}  // namespace dosmake
