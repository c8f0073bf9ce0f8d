// Deep recursion on a POSIX host: a joined thread with a large stack.
#include <pthread.h>

#include "platform/stack.h"

namespace dosmake {

namespace {

struct call {
  void (*fn)(void*);
  void* arg;
};

void* start(void* p) {
  call* c = static_cast<call*>(p);
  c->fn(c->arg);
  return nullptr;
}

}  // namespace

void runonstack(void (*fn)(void*), void* arg, unsigned long size) {
  call c{fn, arg};
  pthread_attr_t attr;
  pthread_t thread;
  bool made = pthread_attr_init(&attr) == 0 && pthread_attr_setstacksize(&attr, size) == 0 &&
              pthread_create(&thread, &attr, start, &c) == 0;
  pthread_attr_destroy(&attr);
  if (made)
    pthread_join(thread, nullptr);
  else
    fn(arg);
}

}  // namespace dosmake
