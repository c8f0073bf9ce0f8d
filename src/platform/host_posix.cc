// Process start and end on a POSIX host.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/launch.h"
#include "platform/names_posix.h"

namespace dosmake {

static int channelfd = -1;  // the private channel from the make, or -1
static bool linetaken;      // its command line comes once

// Takes the channel "FD:PID" when this process is the one it was made for: the make that set it
// is the parent, and FD is a socket. It is closed on every start of a program of ours.
static void takechannel(const char* value) {
  char* end;
  long fd = std::strtol(value, &end, 10);
  if (*end != ':' || fd < 3 || fd > INT_MAX) return;
  long pid = std::strtol(end + 1, &end, 10);
  if (*end || pid != static_cast<long>(getppid())) return;
  struct stat st;
  int f = static_cast<int>(fd);
  if (fstat(f, &st) != 0 || !S_ISSOCK(st.st_mode) || fcntl(f, F_SETFD, FD_CLOEXEC) != 0) return;
  channelfd = f;
}

// Reports the current directory through the channel: its absolute host path ended by a NUL.
static void reportdir() {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf)) {
    size_t len = std::strlen(buf) + 1, done = 0;
    while (done < len) {
      ssize_t w = write(channelfd, buf + done, len - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      done += static_cast<size_t>(w);
    }
  }
  close(channelfd);
  channelfd = -1;
}

// The private channel's entry is the host's own: taken, and left out of the environment list.
static bool takeentry(const char* entry) {
  size_t chanlen = std::strlen(CHANNELVAR);
  if (std::strncmp(entry, CHANNELVAR, chanlen) != 0) return false;
  takechannel(entry + chanlen);
  return true;
}

void hostreset() {
  hostforget();
  channelfd = -1;
  linetaken = false;
}

void hoststart(int argc, char** argv, char** envp) {
  // Descriptors 0 to 2 closed at the start would be taken by the next file opened, and console
  // text would land in that file: they are opened on the null device instead.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
  // Output cannot fail as far as the program is concerned: a reader of it that goes away must
  // not end the run half-way through a command. Launched programs get the signal back.
  signal(SIGPIPE, SIG_IGN);
  // A program's run looks at its directories a few times and ends (a make that launches nothing,
  // the interpreter's run of one command): its end must not wait for the release of change
  // notification it never needed.
  namewatchlate(true);
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string own = n > 0 ? std::string(buf, n) : argc > 0 && argv[0] ? argv[0] : "";
  channelfd = -1;
  linetaken = false;
  hostrecord(own.c_str(), envp, "/", takeentry);
}

char hostpathsep(const char* value) {
  return std::strchr(value, ';') ? ';' : ':';
}

char hostswitchchar() {
  return '/';
}

long hostcmdline(char* out, unsigned n) {
  if (channelfd < 0 || linetaken) return -1;
  linetaken = true;
  long len = 0;
  char buf[4096];
  for (;;) {
    ssize_t r = ::read(channelfd, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    for (ssize_t i = 0; i < r; ++i, ++len)
      if (static_cast<unsigned long>(len) + 1 < n) out[len] = buf[i];
  }
  if (static_cast<unsigned long>(len) < n) out[len] = 0;
  return len;
}

void hostexit(int status) {
  conflush();
  if (channelfd >= 0) reportdir();
  _exit(status);
}

void hostbreak() {
  conflush();
  signal(SIGINT, SIG_DFL);
  raise(SIGINT);
  _exit(1);
}

}  // namespace dosmake
