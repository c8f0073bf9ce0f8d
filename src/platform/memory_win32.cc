// The memory the Windows host could still give the pool.
#include <windows.h>

#include "platform/memory.h"

namespace dosmake {

long poolfree() {
  MEMORYSTATUSEX ms;
  ms.dwLength = sizeof ms;
  if (!GlobalMemoryStatusEx(&ms)) return 0;
  unsigned long long avail = ms.ullAvailPhys;
  if (ms.ullAvailVirtual < avail) avail = ms.ullAvailVirtual;
  if (avail > 2147483647ULL) avail = 2147483647ULL;
  return static_cast<long>(avail);
}

}  // namespace dosmake
