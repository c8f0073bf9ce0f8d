// Compile daemons of the distcc wrapper on ports of 127.0.0.1, for the distributed build's test
// and its benchmark.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace compiledaemon {

// A port of 127.0.0.1 that nothing listens on now.
inline int freeport() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = -1;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

inline bool listening(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// Starts a daemon of 8 jobs on the port, in a process group of its own, its log at the given
// level on its standard error, a file opened by the child (so that it can write it after it has
// left root for its own user); waits up to 5 s for it to listen.
inline pid_t start(int port, const std::string& log, const char* level) {
  std::string portword = std::to_string(port);
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(fd, 2);
    execlp("distccd", "distccd", "--daemon", "--no-detach", "--listen", "127.0.0.1", "--port",
           portword.c_str(), "--allow", "127.0.0.1", "--log-stderr", "--log-level", level, "--jobs",
           "8", static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(pid, pid);
  for (int i = 0; i < 200 && !listening(port); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  return pid;
}

}  // namespace compiledaemon
