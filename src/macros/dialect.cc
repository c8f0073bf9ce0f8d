// The switch of the extended dialect: its reading and making states and the trace of a change.
#include "macros/dialect.h"

#include <cstring>

#include "base/diag.h"
#include "base/flags.h"

namespace dosmake {

const char* const SWITCHNAME = "DOSMAKE_EXTENSIONS";

static int readstate, makestate;

void dialectreset() {
  readstate = makestate = 0;
}

int extended() {
  return readstate;
}

int extmaking() {
  return makestate;
}

void endreading() {
  makestate = readstate;
}

int switchvalue(const char* value) {
  // "DOSMAKE_EXTENSIONS = 0 " stores "0 ": a user means off.
  const char* p = value;
  while (*p == ' ' || *p == '\t') ++p;
  const char* end = p + std::strlen(p);
  while (end > p && (end[-1] == ' ' || end[-1] == '\t')) --end;
  if (end == p) return 0;
  return !(end - p == 1 && *p == '0');
}

void setdialect(int on) {
  if (on == readstate) return;
  readstate = on;
  if (traceflag) message("setdialect(%d)\n", on);
}

}  // namespace dosmake
