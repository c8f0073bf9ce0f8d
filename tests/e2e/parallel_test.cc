// Parallel builds of the host's programs: the bytes of the sequential build, a directory made by
// an earlier block, what programs hold and leave behind, Ctrl-C and SIGTERM with three jobs
// running, and a reader that goes away.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

const std::vector<std::string> JOBS8 = {"DOSMAKE_JOBS=8"};

std::string example(const std::string& name) {
  std::ifstream in(std::string(DOSMAKE_EXAMPLES_DIR) + "/hello/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Parallel, TheExampleBuildsAsInTheSequentialBuild) {
  std::string outs[2];
  for (int jobs = 0; jobs < 2; ++jobs) {
    sandbox box;
    for (const char* name : {"makefile", "main.c", "greet.c", "greet.h"})
      box.write(name, example(name), T0);
    result got = box.run({}, jobs ? JOBS8 : std::vector<std::string>{});
    EXPECT_EQ(got.status, 0);
    outs[jobs] = got.out;
    EXPECT_EQ(box.shell("./hello.exe DOS"), "Hello, DOS!\n");
  }
  EXPECT_EQ(outs[1], outs[0]);
}

// A flat project of small C sources made into objects by `.c.obj:` and linked, by the host's cc.
TEST(Parallel, AFlatProjectBuiltByTheHostCompiler) {
  std::string outs[2];
  for (int jobs = 0; jobs < 2; ++jobs) {
    sandbox box;
    std::string objs, calls;
    for (int i = 0; i < 24; ++i) {
      std::string n = std::to_string(i);
      box.write("f" + n + ".c", "int f" + n + "(void) { return " + n + "; }\n", T0);
      objs += " f" + n + ".obj";
      calls += " + f" + n + "()";
    }
    std::string decls;
    for (int i = 0; i < 24; ++i) decls += "int f" + std::to_string(i) + "(void);\n";
    box.write("main.c", decls + "int main(void) { return 0" + calls + " == 276 ? 0 : 1; }\n", T0);
    box.write("makefile",
              "DOSMAKE_EXTENSIONS = 1\n.c.obj:\n\tcc -c -o $@ $<\n"
              "prog.exe: main.obj" +
                  objs + "\n\tcc -o prog.exe $**\n");
    result got = box.run({}, jobs ? JOBS8 : std::vector<std::string>{});
    EXPECT_EQ(got.status, 0);
    outs[jobs] = got.out;
    EXPECT_EQ(box.shell("./prog.exe && echo ran"), "ran\n");
  }
  EXPECT_EQ(outs[1], outs[0]);
}

TEST(Parallel, Rows) {
  check({
      // The directory an earlier block makes: the object's command fails beside it, runs again
      // once it is done, and nothing of the first attempt shows.
      {.what = "dirs",
       .makefile = "all: dirs prog.exe\n"
                   "dirs:\n\tjob 300 0 - slow\n\tmd obj\n"
                   "prog.exe: obj\\a.obj obj\\b.obj\n\tjob 0 0 prog.exe link\n"
                   "obj\\a.obj: a.c\n\trun touch obj/a.obj\n"
                   "obj\\b.obj: b.c\n\trun touch obj/b.obj\n",
       .files = {tool("job"), tool("run"), {"a.c", "", T1}, {"b.c", "", T1}},
       .env = JOBS8,
       .out = memline() + "\tjob 300 0 - slow\r\nslow\n\tmd obj\r\n"
                          "\trun touch obj/a.obj\r\n\trun touch obj/b.obj\r\n"
                          "\tjob 0 0 prog.exe link\r\nlink\n",
       .present = {"obj/a.obj", "obj/b.obj", "prog.exe"}},
      // A program sees the three standard descriptors and nothing else.
      {.what = "descriptors",
       .posix = "descriptors are listed the POSIX way",
       .makefile = "all: a b\na:\n\tfds\nb:\n\tfds\n",
       .files = {tool("fds")},
       .env = JOBS8,
       .out = memline() + "\tfds\r\n0\n1\n2\n\tfds\r\n0\n1\n2\n"},
      // Through the interpreter too: its channel is its own, and its programs see the three.
      {.what = "descriptors through the interpreter",
       .posix = "descriptors are listed the POSIX way",
       .makefile =
           "DOSMAKE_EXTENSIONS = 1\nall: a b\na:\n\t+fds\nb:\n\tfds > b.out\n\ttype b.out\n",
       .files = {tool("fds")},
       .env = JOBS8,
       .out = memline() + "\t+fds\r\n0\n1\n2\n\tfds > b.out\r\n\ttype b.out\r\n0\n1\n2\n"},
      // On Windows: the null device and two pipes (standard error is a file of its own here),
      // no handle of the make's or of the other program's.
      {.what = "descriptors",
       .windows = "a program's handles are listed the Windows way",
       .makefile = "all: a b\na:\n\tfds\nb:\n\tfds\n",
       .files = {tool("fds")},
       .env = JOBS8,
       .out = memline() + "\tfds\r\nnull\npipe\npipe\n\tfds\r\nnull\npipe\npipe\n"},
      {.what = "descriptors through the interpreter",
       .windows = "a program's handles are listed the Windows way",
       .makefile =
           "DOSMAKE_EXTENSIONS = 1\nall: a b\na:\n\t+fds\nb:\n\tfds > b.out\n\ttype b.out\n",
       .files = {tool("fds")},
       .env = JOBS8,
       .out = memline() + "\t+fds\r\nnull\npipe\npipe\n\tfds > b.out\r\n\ttype b.out\r\n"
                          "null\nfile\npipe\n"},
      // A file comparison of the extended dialect with no program of its name here goes to the
      // interpreter, as in the sequential run.
      {.what = "file comparisons",
       .makefile = "DOSMAKE_EXTENSIONS = 1\nall: a b\na:\n\tfc x.txt y.txt\nb:\n\techo b\n",
       .files = {{"x.txt", "x\r\n", T0}, {"y.txt", "x\r\n", T0}},
       .env = JOBS8,
       .out = memline() + "\tfc x.txt y.txt\r\nComparing files x.txt and y.txt\r\n"
                          "FC: no differences encountered\r\n\r\n\techo b\r\nb\r\n"},
      // A process left running with the output pipe does not hold the build up.
      {.what = "linger",
       .makefile = "all: a b\na:\n\tlinger\nb:\n\tjob 50 0 b made b\n",
       .files = {tool("linger"), tool("job")},
       .env = JOBS8,
       .out = memline() + "\tlinger\r\nlingering\n\tjob 50 0 b made b\r\nmade b\n",
       .present = {"b"}},
      // A failure: up to the failed block, the sequential output; the later one that ran
      // beside it follows whole.
      {.what = "failure",
       .makefile = "all: a b c\na:\n\tjob 0 0 a a\nb:\n\tjob 100 4 - b\nc:\n\tjob 0 0 c c\n",
       .files = {tool("job")},
       .env = JOBS8,
       .out = memline() +
              "\tjob 0 0 a a\r\na\n\tjob 100 4 - b\r\nb\n\r\n** error 4 ** deleting b\r\n"
              "\tjob 0 0 c c\r\nc\n",
       .status = 1,
       .present = {"a", "c"}},
      // A count the make cannot read: after the memory line, nothing made.
      {.what = "bad count",
       .makefile = "all:\n\tjob 0 0 a a\n",
       .files = {tool("job")},
       .env = {"DOSMAKE_JOBS=many"},
       .out = memline() + "Fatal: Bad DOSMAKE_JOBS value 'many'\r\n",
       .status = 1,
       .absent = {"a"}},
  });
}

// A make started in a process group of its own, its standard output a pipe read here and its
// standard error a file.
struct running {
  pid_t pid;
  int out;
};

running start(const sandbox& box, const std::vector<std::string>& env) {
  std::vector<std::string> args = box.command(program("dosmake"));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> store = box.environment(env);
  std::vector<char*> envp;
  for (std::string& e : store) envp.push_back(e.data());
  envp.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return {-1, -1};
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    if (chdir(box.dir().c_str()) != 0) _exit(126);
    alarm(120);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  setpgid(pid, pid);
  close(fds[1]);
  return {pid, fds[0]};
}

// Reads the rest of the run's output after text and waits for the run; status is the wait's.
std::string finish(const running& run, int* status, std::string text = "") {
  char buf[4096];
  ssize_t n;
  while ((n = read(run.out, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(run.out);
  *status = 0;
  waitpid(run.pid, status, 0);
  return text;
}

// The holder program as a fixture file: it writes its target, says so on "ready" and waits for
// a signal or a line on "hold".
file holder() {
  std::ifstream in(program("holder"), std::ios::binary);
  return {"holder",
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), T0,
          true};
}

TEST(Parallel, ASignalWithThreeJobsRunning) {
  // Ctrl-C at the keyboard reaches the whole group; SIGTERM comes to the make alone, which
  // passes it on.
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    sandbox box({holder()});
    box.write(
        "makefile",
        "prog.exe: a.obj b.obj c.obj\n\tholder prog.exe die\n"
        "a.obj:\n\tholder a.obj die\nb.obj:\n\tholder b.obj die\nc.obj:\n\tholder c.obj die\n");
    box.write("c.obj", "old", T0);
    ASSERT_EQ(mkfifo((box.dir() + "/ready").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((box.dir() + "/hold").c_str(), 0644), 0);
    running run = start(box, {"DOSMAKE_JOBS=4"});
    ASSERT_GT(run.pid, 0);
    awaitlines(box.dir() + "/ready", 3);
    EXPECT_EQ(kill(sig == SIGINT ? -run.pid : run.pid, sig), 0);
    int status;
    std::string text = finish(run, &status);
    EXPECT_NE(kill(-run.pid, 0), 0) << "a program of the run is still there";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // Every target its command had changed is deleted; the units are written, no message.
    EXPECT_EQ(masked(text), SIGNON + memline() +
                                "\tholder a.obj die\r\n\tholder b.obj die\r\n"
                                "\tholder c.obj die\r\n");
    for (const char* t : {"a.obj", "b.obj", "c.obj", "prog.exe"}) EXPECT_FALSE(box.exists(t)) << t;
  }
}

TEST(Parallel, ASignalWhileTheLastBlockRunsAfterTheWalk) {
  // The walk has ended with the goal's own block queued: the run still ends as with jobs
  // running in the walk, its target deleted, status 1, no message.
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    sandbox box({holder()});
    box.write("makefile", "prog.exe: a.obj\n\tholder prog.exe die\n");
    box.write("a.obj", "obj", T0);
    ASSERT_EQ(mkfifo((box.dir() + "/ready").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((box.dir() + "/hold").c_str(), 0644), 0);
    running run = start(box, {"DOSMAKE_JOBS=4"});
    ASSERT_GT(run.pid, 0);
    awaitlines(box.dir() + "/ready", 1);
    EXPECT_EQ(kill(sig == SIGINT ? -run.pid : run.pid, sig), 0);
    int status;
    std::string text = finish(run, &status);
    EXPECT_NE(kill(-run.pid, 0), 0) << "a program of the run is still there";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(masked(text), SIGNON + memline() + "\tholder prog.exe die\r\n");
    EXPECT_FALSE(box.exists("prog.exe"));
  }
}

TEST(Parallel, TheFirstBlockStreamsAndTheOthersWaitTheirTurn) {
  sandbox box({tool("await"), tool("job")});
  box.write("makefile", "all: a b\na:\n\tjob 0 0 - first\n\tawait go\nb:\n\tjob 0 0 b second\n");
  running run = start(box, {"DOSMAKE_JOBS=4"});
  ASSERT_GT(run.pid, 0);
  // What the first block writes shows while it still runs; the second block, long done, waits.
  std::string text;
  char buf[4096];
  ssize_t n;
  while (text.find("\tawait go\r\n") == std::string::npos &&
         (n = read(run.out, buf, sizeof buf)) > 0)
    text.append(buf, static_cast<size_t>(n));
  ASSERT_NE(text.find("\tawait go\r\n"), std::string::npos) << text;
  for (int i = 0; i < 20000 && !box.exists("b"); ++i) usleep(1000);
  if (!box.exists("b")) {
    box.write("go", "");  // let the run end before the test does
    int status;
    finish(run, &status);
    FAIL() << "the second block did not run beside the first";
  }
  usleep(100000);
  struct pollfd p = {run.out, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 0), 0) << "the second block showed before the first ended";
  box.write("go", "");
  int status;
  text = finish(run, &status, text);
  EXPECT_EQ(masked(text), SIGNON + memline() +
                              "\tjob 0 0 - first\r\nfirst\n\tawait go\r\n"
                              "\tjob 0 0 b second\r\nsecond\n");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Parallel, AReaderThatGoesAway) {
  sandbox box({tool("job")});
  box.write("makefile", "all: a b\na:\n\tjob 0 0 a first\nb:\n\tjob 200 0 b second\n");
  std::string emu = emulator().empty() ? "" : "'" + emulator() + "' ";
  std::string got = box.shell("DOSMAKE_JOBS=4 " + emu + "'" + program("dosmake") +
                              "' </dev/null 2>/dev/null | head -1; echo end");
  EXPECT_EQ(got, "dosmake Version 1.0\r\nend\n");
}

}  // namespace
}  // namespace e2e
