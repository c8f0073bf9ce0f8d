// Shared by the unit tests that touch files and programs: a fresh directory made current for each
// test, a started host with an environment of the test's choosing, and a way to run code that
// may end the run in a child process with its output caught.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/host.h"

namespace dosmake {

// What a child run printed, and how it ended.
struct outcome {
  std::string out;
  int status;  // the exit status, or -1 when the code ran to its end
};

inline std::string readall(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs f in a child process with its standard output caught, since a fatal error or a failed
// command ends the run.
inline outcome inchild(const std::function<void()>& f) {
  fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open("child.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    f();
    conflush();
    _exit(99);
  }
  int status;
  waitpid(pid, &status, 0);
  std::string out = readall("child.out");
  unlink("child.out");
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return {out, code == 99 ? -1 : code};
}

class scratchtest : public testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/dosmake-unit-XXXXXX";
    ASSERT_TRUE(mkdtemp(templ));
    dir = templ;
    ASSERT_EQ(getcwd(oldcwd, sizeof oldcwd), oldcwd);
    ASSERT_EQ(chdir(templ), 0);
    namecachedrop();  // listings of the current directory are cached under its relative name
    setenvlist({"PATH="});
  }
  void TearDown() override {
    ASSERT_EQ(chdir(oldcwd), 0);
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }

  // Starts the host with this environment and a COMSPEC, so that the start adds none of its own.
  void setenvlist(std::vector<std::string> strings) {
    envstore = std::move(strings);
    envstore.push_back("COMSPEC=doscmd");
    envp.clear();
    for (std::string& s : envstore) envp.push_back(s.data());
    envp.push_back(nullptr);
    static char self[] = "dosmake";
    static char* argv[] = {self, nullptr};
    hoststart(1, argv, envp.data());
  }

  // Writes a file, making the directories on its way.
  static void write(const std::string& name, const std::string& text, bool exec = false) {
    for (size_t i = 0; (i = name.find('/', i)) != std::string::npos; ++i)
      mkdir(name.substr(0, i).c_str(), 0755);
    std::ofstream(name, std::ios::binary) << text;
    chmod(name.c_str(), exec ? 0755 : 0644);
    namecachedrop();
  }

  std::string dir;
  char oldcwd[4096];
  std::vector<std::string> envstore;
  std::vector<char*> envp;
};

}  // namespace dosmake
