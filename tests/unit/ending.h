// Catching the end of a run inside the test's own process: the end put in place unwinds back to
// the test with the status the run would have ended with. An end on another thread (the update
// engine's deep stack) writes out the console and ends that thread alone; the call that waits
// for the thread then returns, and the test sees the status all the same. The process's own end,
// hostexit, is seen by the tests that need it in a process of its own (EXPECT_EXIT).
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

#include <functional>
#include <thread>

#include "base/diag.h"
#include "platform/console.h"

namespace dosmake {

struct runended {
  int status;
};

namespace ending {
inline std::thread::id catcher;  // the thread that runs the code whose end is caught
inline int status;
}  // namespace ending

[[noreturn]] inline void throwend(int status) {
  ending::status = status;
  if (std::this_thread::get_id() == ending::catcher) throw runended{status};
  conflush();
#ifdef _WIN32
  ExitThread(0);
#else
  pthread_exit(nullptr);
#endif
}

// Runs f with the end caught; the status the run ended with, or -1 when f returned.
inline int endstatus(const std::function<void()>& f) {
  ending::catcher = std::this_thread::get_id();
  ending::status = -1;
  setrunend(throwend);
  try {
    f();
  } catch (const runended&) {
  }
  setrunend(nullptr);
  return ending::status;
}

}  // namespace dosmake
