// Catching the end of a run inside the test's own process: the end put in place unwinds back to
// the test with the status the run would have ended with.
#pragma once

#include <functional>

#include "base/diag.h"

namespace dosmake {

struct runended {
  int status;
};

[[noreturn]] inline void throwend(int status) {
  throw runended{status};
}

// Runs f with the end caught; the status the run ended with, or -1 when f returned.
inline int endstatus(const std::function<void()>& f) {
  setrunend(throwend);
  int status = -1;
  try {
    f();
  } catch (const runended& e) {
    status = e.status;
  }
  setrunend(nullptr);
  return status;
}

}  // namespace dosmake
