// What every benchmark program needs of the host: where its own programs stand, and a clock.
#pragma once

#include <limits.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace bench {

// The directory of this program, where the build put the programs it measures.
inline std::string bindir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/'));
}

// Seconds on the steady clock.
inline double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace bench
