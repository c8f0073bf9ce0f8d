// Ending a run from outside: SIGTERM and SIGHUP sent to the make alone or to its whole process
// group, while a command runs (directly or through the command interpreter) and while none runs;
// and the command interpreter ended in the middle of a pipe.
// The commands synchronise with the test through named pipes, never through time.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// The commands: the holder program (which writes its target, says so on "ready" and waits for
// a signal or a line on "hold"), and a batch file that runs it through the command interpreter.
std::vector<file> tools() {
  std::ifstream in(program("holder"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return {{"holder", bytes, T0, true}, {"build.bat", "@holder %1 die\n"}};
}

// A make (or another built program) started in a process group of its own, its output read
// through a pipe. The environment is PATH plus env.
struct running {
  pid_t pid;
  int out;
  std::string errpath;
};

running start(const sandbox& box, const std::vector<std::string>& args, bool ignorehup = false,
              const std::string& prog = "dosmake", std::vector<std::string> env = {}) {
  std::vector<std::string> store = {program(prog)};
  for (const std::string& a : args) store.push_back(a);
  std::vector<char*> argv;
  for (std::string& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  const char* path = std::getenv("PATH");
  env.push_back(std::string("PATH=") + (path ? path : "/usr/bin:/bin"));
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  running r{-1, -1, box.dir() + ".stderr"};
  int fds[2];
  if (pipe(fds) != 0) return r;
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    if (ignorehup) signal(SIGHUP, SIG_IGN);
    int null = open("/dev/null", O_RDONLY);
    int err = open(r.errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, 0);
    dup2(fds[1], 1);
    dup2(err, 2);
    close(fds[0]);
    if (chdir(box.dir().c_str()) != 0) _exit(126);
    alarm(120);  // a hung run fails its test instead of the whole suite
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  setpgid(pid, pid);  // also here, so that the group exists before any signal is sent to it
  close(fds[1]);
  r.pid = pid;
  r.out = fds[0];
  return r;
}

// Waits for the make, checks that nothing of its process group is left running (and ends what
// is, so that a failing run cannot hang the test), and reads the rest of its output. A make whose
// output may not fit the pipe has it read before the wait. With orphans, the whole group was
// ended by SIGKILL, and its programs, which came to this process (a subreaper), are reaped.
result finish(const running& r, std::string text, bool readfirst, bool orphans = false) {
  char buf[4096];
  ssize_t n;
  if (readfirst)
    while ((n = read(r.out, buf, sizeof buf)) > 0) text.append(buf, n);
  int status = 0;
  waitpid(r.pid, &status, 0);
  while (orphans && waitpid(-r.pid, nullptr, 0) > 0) {
  }
  if (kill(-r.pid, 0) == 0) {
    ADD_FAILURE() << "a program of the run is still there";
    kill(-r.pid, SIGKILL);
  }
  while ((n = read(r.out, buf, sizeof buf)) > 0) text.append(buf, n);
  close(r.out);
  int err = open(r.errpath.c_str(), O_RDONLY);
  EXPECT_EQ(read(err, buf, sizeof buf), 0) << "a program wrote to stderr";
  close(err);
  unlink(r.errpath.c_str());
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return {masked(text), code};
}

// Waits until the command says it has done its part.
void awaitready(const sandbox& box) {
  int fd = open((box.dir() + "/ready").c_str(), O_RDONLY);
  char c;
  while (read(fd, &c, 1) > 0) {
  }
  close(fd);
}

// Lets a command blocked on "hold" go on.
void release(const sandbox& box) {
  int fd = open((box.dir() + "/hold").c_str(), O_WRONLY);
  EXPECT_EQ(write(fd, "go\n", 3), 3);
  close(fd);
}

struct signalrow {
  const char* command;  // the command of t.obj: t.c
  int sig;              // sent once the command is ready
  bool group;           // to the process group, else to the make alone
  std::string out;      // what follows the memory line
  int status;
  const char* target;      // t.obj's content afterwards; null: deleted
  bool ignorehup = false;  // SIGHUP ignored from the start, as under nohup
};

TEST(Signals, EndingTheRunWhileACommandRuns) {
  const std::string die = "\tholder t.obj die\r\n", build = "\tbuild t.obj\r\n";
  signalrow rows[] = {
      // The half-written target goes; the make ends with status 1 and nothing more to say.
      {"holder t.obj die", SIGTERM, false, die, 1, nullptr},
      {"holder t.obj die", SIGTERM, true, die, 1, nullptr},
      {"holder t.obj die", SIGHUP, false, die, 1, nullptr},
      {"holder t.obj die", SIGHUP, true, die, 1, nullptr},
      // A target the command had not touched stays as it was.
      {"holder - die", SIGTERM, false, "\tholder - die\r\n", 1, "old"},
      {"holder - die", SIGHUP, true, "\tholder - die\r\n", 1, "old"},
      // A program that takes the signal, finishes and reports success has still been cut short.
      {"holder t.obj finish", SIGTERM, false, "\tholder t.obj finish\r\n", 1, nullptr},
      {"holder t.obj finish", SIGHUP, true, "\tholder t.obj finish\r\n", 1, nullptr},
      // Through the command interpreter, which passes the signal on to its own program.
      {"build t.obj", SIGTERM, false, build, 1, nullptr},
      {"build t.obj", SIGTERM, true, build, 1, nullptr},
      {"build t.obj", SIGHUP, false, build, 1, nullptr},
      // Ignored from the start, SIGHUP stays ignored by the make and by its programs: the
      // command goes on when let go, and the run ends as usual.
      {"holder t.obj die", SIGHUP, true, die, 0, "half\nrest\n", true},
  };
  const std::vector<file> commands = tools();
  for (const signalrow& r : rows) {
    SCOPED_TRACE(std::string(r.command) + (r.sig == SIGTERM ? " TERM" : " HUP") +
                 (r.group ? " to the group" : " to the make"));
    sandbox box(commands);
    box.write({"makefile", std::string("t.obj: t.c\n\t") + r.command + "\n"});
    box.write({"t.c", "", T2});
    box.write({"t.obj", "old", T1});
    ASSERT_EQ(mkfifo((box.dir() + "/ready").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((box.dir() + "/hold").c_str(), 0644), 0);
    running run = start(box, {}, r.ignorehup);
    ASSERT_GT(run.pid, 0);
    awaitready(box);
    EXPECT_EQ(kill(r.group ? -run.pid : run.pid, r.sig), 0);
    if (r.ignorehup) release(box);
    result got = finish(run, "", false);
    EXPECT_EQ(got.out, SIGNON + memline() + r.out);
    EXPECT_EQ(got.status, r.status);
    if (r.target) {
      EXPECT_EQ(box.read("t.obj"), r.target);
    } else {
      EXPECT_FALSE(box.exists("t.obj"));
    }
    EXPECT_EQ(box.read("t.c"), "");
  }
}

TEST(Signals, EndingTheRunWhileNoCommandRuns) {
  // A listing too long for the pipe: the make is still writing it when the signal comes, and
  // runs nothing. It ends at once with status 1, its output cut where it was.
  std::string makefile = "all:\n";
  for (int i = 0; i < 2000; ++i) makefile += "\tsay " + std::string(90, 'a' + i % 26) + "\n";
  for (int sig : {SIGTERM, SIGHUP}) {
    for (bool group : {false, true}) {
      SCOPED_TRACE(std::string(sig == SIGTERM ? "TERM" : "HUP") + (group ? " to the group" : ""));
      sandbox box({{"makefile", makefile}});
      std::string whole = box.run({"-n"}).out;
      running run = start(box, {"-n"});
      ASSERT_GT(run.pid, 0);
      char first;
      ASSERT_EQ(read(run.out, &first, 1), 1);  // the make is past its start
      EXPECT_EQ(kill(group ? -run.pid : run.pid, sig), 0);
      result got = finish(run, std::string(1, first), true);
      EXPECT_EQ(got.status, 1);
      EXPECT_LT(got.out.size(), whole.size());
      EXPECT_EQ(got.out, whole.substr(0, got.out.size()));
      EXPECT_EQ(box.read("makefile"), makefile);
    }
  }
}

struct piperow {
  const char* line;  // the interpreter's command line
  int sig;           // sent once the waiting stage is ready
  bool group;        // to the process group, else to the interpreter alone
  int status;
};

// The interpreter ended from outside in the middle of a pipe leaves none of its temporary files,
// whichever stage waits and however it ends, SIGKILL included. A signal passed on to the waiting
// program ends the interpreter as a Ctrl-C does.
TEST(Signals, EndingAPipeOfTheInterpreter) {
  const int killed = 128 + SIGKILL, broken = 128 + SIGINT;
  piperow rows[] = {
      {"holder - die | upper", SIGTERM, false, broken},
      {"holder - die | upper", SIGHUP, true, broken},
      {"holder - die | upper", SIGINT, true, broken},
      {"holder - die | upper", SIGKILL, true, killed},
      {"echo abc | holder - die | upper", SIGTERM, true, broken},
      {"echo abc | holder - die", SIGHUP, false, broken},
      {"echo abc | holder - die", SIGINT, true, broken},
      {"echo abc | holder - die", SIGKILL, true, killed},
  };
  std::vector<file> commands = tools();
  commands.push_back(tool("upper"));
  // The programs that SIGKILL leaves without their parent come to this process.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  for (const piperow& r : rows) {
    SCOPED_TRACE(std::string(r.line) + " " + strsignal(r.sig) +
                 (r.group ? " to the group" : " to the interpreter"));
    sandbox box(commands);
    ASSERT_EQ(mkdir((box.dir() + "/tmp").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((box.dir() + "/ready").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((box.dir() + "/hold").c_str(), 0644), 0);
    running run = start(box, {"/c", r.line}, false, "doscmd", {"TMPDIR=tmp"});
    ASSERT_GT(run.pid, 0);
    awaitready(box);
    EXPECT_EQ(kill(r.group ? -run.pid : run.pid, r.sig), 0);
    result got = finish(run, "", false, r.sig == SIGKILL);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.status, r.status);
    EXPECT_EQ(box.shell("ls -A tmp"), "");
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
}  // namespace e2e
