// The stand-in compiler that costs processor time: spins until the process has used MS
// milliseconds of processor time (not of the clock, so a loaded machine stretches its wall time
// but not its work), then creates (or truncates) each file it is given. Linked statically, as
// touchtarget is.
//
//   spintarget MS FILE ...
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace {

long long cpuns() {
  struct timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  long long until = std::atoll(argv[1]) * 1000000LL;
  volatile unsigned sink = 0;
  while (cpuns() < until)
    for (int k = 0; k < 10000; ++k) sink = sink * 1103515245u + 12345u;
  for (int i = 2; i < argc; ++i) {
    int fd = open(argv[i], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return 1;
    close(fd);
  }
  return 0;
}
