// The memory the POSIX host could still give the pool.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/memory.h"

namespace dosmake {

// Available physical memory from the kernel's accounting, in bytes.
static long long availablememory() {
  long long avail = -1;
  if (FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, "MemAvailable:", 13) == 0) {
        avail = std::atoll(line + 13) * 1024;
        break;
      }
    std::fclose(f);
  }
  if (avail < 0) {
    long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    avail = pages > 0 && size > 0 ? static_cast<long long>(pages) * size : 0;
  }
  return avail;
}

// A field of /proc/self/status in bytes ("VmSize:", "VmData:"), or 0 when it cannot be read.
static long long statusfield(const char* field) {
  long long value = 0;
  size_t len = std::strlen(field);
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, field, len) == 0) {
        value = std::atoll(line + len) * 1024;
        break;
      }
    std::fclose(f);
  }
  return value;
}

long poolfree() {
  long long avail = availablememory();
  // An address-space or data-size limit leaves only its headroom over what is already in use.
  struct {
    int resource;
    const char* field;
  } limits[] = {{RLIMIT_AS, "VmSize:"}, {RLIMIT_DATA, "VmData:"}};
  for (auto& l : limits) {
    struct rlimit rl;
    if (getrlimit(l.resource, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) {
      long long used = statusfield(l.field);
      if (used < static_cast<long long>(pooltaken())) used = static_cast<long long>(pooltaken());
      long long head = static_cast<long long>(rl.rlim_cur) - used;
      if (head < 0) head = 0;
      if (head < avail) avail = head;
    }
  }
  if (avail > 2147483647LL) avail = 2147483647LL;
  return static_cast<long>(avail);
}

}  // namespace dosmake
