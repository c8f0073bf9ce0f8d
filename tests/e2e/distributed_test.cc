// Compiles spread over two daemons of the distcc compiler wrapper, started here on ports of
// their own on 127.0.0.1: a project of 100 C sources built with the wrapper as the compiler and
// 16 jobs gives the objects of a local build, with the output of the sequential build, and both
// daemons' logs show compiles.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "compiledaemon.h"
#include "harness.h"

namespace e2e {
namespace {

constexpr int SOURCES = 100;

// A compile daemon, stopped with its workers when it goes out of scope.
class daemon {
 public:
  daemon(const sandbox& box, const std::string& log) {
    port_ = compiledaemon::freeport();
    pid_ = compiledaemon::start(port_, box.dir() + "/" + log, "info");
  }
  ~daemon() {
    kill(-pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  int port() const { return port_; }
  bool up() const { return port_ > 0 && compiledaemon::listening(port_); }

 private:
  pid_t pid_;
  int port_;
};

// The sources: each a function of its own, with enough in it for the optimiser to work on.
void project(sandbox* box) {
  std::string all = "all:";
  for (int i = 0; i < SOURCES; ++i) {
    std::string n = std::to_string(1000 + i).substr(1);
    all += " s" + n + ".obj";
    box->write("s" + n + ".c",
               "#include \"common.h\"\n"
               "int f" +
                   n +
                   "(int x) {\n"
                   "  int t = 0;\n"
                   "  for (int i = 0; i < x; ++i) t += SCALE(i) ^ " +
                   std::to_string(i) +
                   ";\n"
                   "  return t;\n"
                   "}\n");
  }
  box->write("common.h", "#define SCALE(v) ((v) * 3 + 1)\n");
  // The compiler is the host's unless -DCC names another: a definition in the makefile would
  // win over one from the command line.
  box->write("makefile", "!if !$d(CC)\nCC = cc\n!endif\nCFLAGS = -O2\n" + all +
                             "\n.c.obj:\n\t$(CC) $(CFLAGS) -c -o $*.obj $<\n");
}

// How many compiles a daemon's log shows done.
int compiles(const std::string& log) {
  int n = 0;
  for (size_t at = 0; (at = log.find("COMPILE_OK", at)) != std::string::npos; ++at) ++n;
  return n;
}

TEST(Distributed, ACompileWrapperOverTwoDaemonsGivesTheLocalObjects) {
  if (!emulator().empty()) GTEST_SKIP() << "the compile daemons are the Linux host's";
  ASSERT_EQ(std::system("command -v distcc >/dev/null && command -v distccd >/dev/null"), 0)
      << "distcc is not installed: tools/setup installs it";
  sandbox box;
  project(&box);
  result local = box.run({});
  ASSERT_EQ(local.status, 0) << local.out;
  box.shell("mkdir local && mv *.obj local/");

  daemon one(box, "one.log"), two(box, "two.log");
  ASSERT_TRUE(one.up() && two.up()) << box.read("one.log") << box.read("two.log");
  std::string hosts = "DISTCC_HOSTS=127.0.0.1:" + std::to_string(one.port()) +
                      "/8 127.0.0.1:" + std::to_string(two.port()) + "/8";
  box.shell("mkdir .distcc");
  // Every compile on a daemon or a failed build: the wrapper compiles nothing locally. Its own
  // messages go to a log of its own: on a loaded machine a daemon now and then drops a
  // connection, and the wrapper says so and sends the compile again, which is no message of the
  // make's; any other message of the wrapper fails the test.
  std::vector<std::string> env = {hosts,
                                  "DISTCC_DIR=" + box.dir() + "/.distcc",
                                  "DISTCC_LOG=" + box.dir() + "/client.log",
                                  "DISTCC_FALLBACK=0",
                                  "DISTCC_BACKOFF_PERIOD=0",
                                  "DOSMAKE_JOBS=16"};
  result spread = box.run({"-DCC=distcc cc"}, env);
  EXPECT_EQ(spread.status, 0) << spread.out;
  // The log holds the wrapper's notes as well; its warnings and errors are what it would have
  // written to standard error.
  std::istringstream said(box.read("client.log"));
  for (std::string line; std::getline(said, line);) {
    if (line.find("ERROR") == std::string::npos && line.find("WARNING") == std::string::npos)
      continue;
    EXPECT_TRUE(line.find("unexpected eof on fd") != std::string::npos ||
                line.find("read failed while waiting for token") != std::string::npos)
        << line;
  }

  // The sequential build's output with the wrapper before the compiler.
  std::string expected = SIGNON + memline();
  for (int i = 0; i < SOURCES; ++i) {
    std::string n = std::to_string(1000 + i).substr(1);
    expected += "\tdistcc cc -O2 -c -o s" + n + ".obj s" + n + ".c\r\n";
  }
  EXPECT_EQ(spread.out, expected);
  EXPECT_EQ(box.shell("for f in local/*.obj; do cmp -s $f ${f#local/} || echo $f; done"), "");
  int a = compiles(box.read("one.log")), b = compiles(box.read("two.log"));
  EXPECT_GT(a, 0) << box.read("one.log");
  EXPECT_GT(b, 0) << box.read("two.log");
  EXPECT_EQ(a + b, SOURCES);
}

}  // namespace
}  // namespace e2e
