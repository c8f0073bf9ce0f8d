// Deep recursion on a Windows host: a joined thread with a large reserved stack, and a check of
// the room left on the current one.
#include <windows.h>

#include "platform/stack.h"

namespace dosmake {

namespace {

struct call {
  void (*fn)(void*);
  void* arg;
};

DWORD WINAPI start(void* p) {
  call* c = static_cast<call*>(p);
  c->fn(c->arg);
  return 0;
}

// What a routine may still need below the point where the stack counts as short: the frames of
// a fatal message, with room to spare.
constexpr unsigned long long MARGIN = 256ull << 10;

thread_local const char* stackfloor;

}  // namespace

void runonstack(void (*fn)(void*), void* arg, unsigned long size) {
  call c{fn, arg};
  // The size is reserved, not committed: pages come as the stack grows.
  for (; size >= (16ul << 20); size /= 2) {
    HANDLE t = CreateThread(nullptr, size, start, &c, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (t) {
      WaitForSingleObject(t, INFINITE);
      CloseHandle(t);
      return;
    }
  }
  fn(arg);
}

bool stackshort() {
  if (!stackfloor) {
    ULONG_PTR low = 0, high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    unsigned long long size = high - low;
    stackfloor = reinterpret_cast<const char*>(low) + (size > MARGIN ? MARGIN : size);
  }
  return static_cast<const char*>(__builtin_frame_address(0)) < stackfloor;
}

}  // namespace dosmake
