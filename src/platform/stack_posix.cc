// Deep recursion on a POSIX host: a joined thread with a large stack, and a check of the room left
// on the current one.
#include <pthread.h>
#include <signal.h>

#include "platform/stack.h"

namespace dosmake {

namespace {

struct call {
  void (*fn)(void*);
  void* arg;
  sigset_t mask;  // the caller's signal mask, which the routine runs with, then the routine's
};

// The caller goes on with the mask the routine ended with: signals that the routine holds back
// until its programs end (those of a parallel build that runs on) stay held back.
void* start(void* p) {
  call* c = static_cast<call*>(p);
  pthread_sigmask(SIG_SETMASK, &c->mask, nullptr);
  c->fn(c->arg);
  pthread_sigmask(SIG_BLOCK, nullptr, &c->mask);
  return nullptr;
}

// What a routine may still need below the point where the stack counts as short: the frames of
// a fatal message, with room to spare for sanitized builds.
constexpr unsigned long MARGIN = 256ul << 10;

// The lowest address the current thread's stack may reach before it counts as short; null until
// first asked for.
thread_local const char* stackfloor;

}  // namespace

void runonstack(void (*fn)(void*), void* arg, unsigned long size) {
  call c{fn, arg, {}};
  // Signals sent to the process are taken by the thread of the routine alone, the caller waiting
  // with all of them held back: a handler then interrupts the routine (whose output buffer it
  // may write out) and never runs beside it on another thread.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &c.mask);
  // A limit on the address space may refuse the full size; a smaller stack still does better
  // than the calling thread's, and stackshort tells the routine when it runs out.
  for (; size >= (16ul << 20); size /= 2) {
    pthread_attr_t attr;
    pthread_t thread;
    bool made = pthread_attr_init(&attr) == 0 && pthread_attr_setstacksize(&attr, size) == 0 &&
                pthread_create(&thread, &attr, start, &c) == 0;
    pthread_attr_destroy(&attr);
    if (made) {
      pthread_join(thread, nullptr);
      pthread_sigmask(SIG_SETMASK, &c.mask, nullptr);
      return;
    }
  }
  pthread_sigmask(SIG_SETMASK, &c.mask, nullptr);
  fn(arg);
}

bool stackshort() {
  if (!stackfloor) {
    pthread_attr_t attr;
    void* low = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      pthread_attr_getstack(&attr, &low, &size);
      pthread_attr_destroy(&attr);
    }
    stackfloor = static_cast<const char*>(low) + (size > MARGIN ? MARGIN : size);
  }
  return static_cast<const char*>(__builtin_frame_address(0)) < stackfloor;
}

}  // namespace dosmake
