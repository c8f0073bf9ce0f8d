// Files on a POSIX host: opening and reading, times, status and deletion, over the host name
// that the name resolution (names_posix.cc) gives a DOS name.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/namehost.h"
#include "platform/names_posix.h"

namespace dosmake {

int fileopen(const char* dosname) {
  std::string path = slashed(dosname);
  if (path.empty()) return -1;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // The name as written is tried first, and only a missing name pays for resolution. Other
  // failures, such as a denied permission, return -1 without a second try.
  if (fd < 0 && errno == ENOENT) {
    std::string alt = nameresolve(path);
    if (alt != path) fd = open(alt.c_str(), O_RDONLY | O_CLOEXEC);
  }
  // A directory is no file to read, as a DOS open of one fails.
  struct stat st;
  // A read-only open of a directory succeeds on POSIX, so the type is checked on the open
  // descriptor, which must be closed before failing.
  if (fd >= 0 && (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
    close(fd);
    return -1;
  }
  return fd;
}

int fileread(int handle, void* buf, unsigned n) {
  for (;;) {
    ssize_t r = read(handle, buf, n);
    // A signal that interrupts the read before data arrives is no failure, so the read starts
    // again.
    if (r < 0 && errno == EINTR) continue;
    return r < 0 ? -1 : static_cast<int>(r);
  }
}

long filetell(int handle) {
  return static_cast<long>(lseek(handle, 0, SEEK_CUR));
}

bool fileseek(int handle, long offset) {
  return lseek(handle, offset, SEEK_SET) >= 0;
}

// Seeking past the end succeeds, so a skip beyond a short file shows only when the next read
// returns 0.
bool fileskip(int handle, long n) {
  return lseek(handle, n, SEEK_CUR) >= 0;
}

void fileclose(int handle) {
  close(handle);
}

uint32_t filetime(const char* dosname) {
  struct stat st;
  if (namestat(dosname, &st, nullptr, true) != 0 || !S_ISREG(st.st_mode)) return 0;
  return packclock(st.st_mtime);
}

uint32_t filelocaltime(const char* dosname) {
  struct stat st;
  if (namestat(dosname, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return packlocal(st.st_mtime);
}

bool fileexists(const char* dosname) {
  struct stat st;
  std::string host;
  return namestat(dosname, &st) == 0 || bareprogram(dosname, &host);
}

bool fileremove(const char* dosname) {
  struct stat st;
  std::string host;
  namestat(dosname, &st, &host);
  // The status result is ignored: an empty host name skips the unlink and gives false.
  bool ok = !host.empty() && unlink(host.c_str()) == 0;
  namecachedrop();
  return ok;
}

filestate filestat(const char* dosname) {
  struct stat st;
  if (namestat(dosname, &st) != 0) return {false, 0, 0};
  // Seconds are widened before multiplying to avoid overflow: 2 s and 5 ns give 2000000005.
  return {true, static_cast<long long>(st.st_size),
          static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

}  // namespace dosmake
