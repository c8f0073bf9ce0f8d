// The stand-in compiler of the full-build benchmark: creates (or truncates) each file it is
// given and ends. Linked statically, so that its start costs what the host's process start costs.
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    int fd = open(argv[i], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return 1;
    close(fd);
  }
  return 0;
}
