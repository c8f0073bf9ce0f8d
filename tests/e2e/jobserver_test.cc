// The job server: a parallel make under GNU make's server and as the server of GNU make and of
// another make, never running more programs in all than the slots (each program logs its start
// and end), and a server of the test's own that gets back every token, byte for byte, after a
// build, a failure and a Ctrl-C.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// The most programs that ran at once by the log of the span helpers, and how many ran.
std::pair<int, int> overlap(const sandbox& box, const std::string& log) {
  std::vector<std::pair<long long, int>> events;  // an end sorts before a start at one time
  std::istringstream in(box.read(log));
  char sign;
  long long t;
  while (in >> sign >> t) events.push_back({t, sign == '+' ? 1 : 0});
  std::sort(events.begin(), events.end());
  int now = 0, most = 0, count = 0;
  for (const auto& e : events) {
    now += e.second ? 1 : -1;
    count += e.second;
    most = std::max(most, now);
  }
  return {most, count};
}

// A makefile of count targets NAME1 .. NAMEcount, each a span of ms milliseconds, under all,
// and then the targets of more.
std::string spans(const std::string& name, int count, int ms, const std::string& more = "") {
  std::string all = "all:", rules = more;
  for (int i = 1; i <= count; ++i) {
    std::string t = name + std::to_string(i);
    all += " " + t;
    rules += t + ":\n\tspan log " + std::to_string(ms) + " " + t + "\n";
  }
  return all + (more.empty() ? "" : " " + more.substr(0, more.find(':'))) + "\n" + rules;
}

bool gnumake() {
  return std::system("make --version 2>/dev/null | grep -q '^GNU Make 4'") == 0;
}

#define NEEDS_GNU_MAKE()                                                              \
  if (!emulator().empty()) GTEST_SKIP() << "GNU make runs beside the POSIX programs"; \
  ASSERT_TRUE(gnumake()) << "GNU make 4 is not on PATH: tools/setup installs it"

TEST(JobServer, AParallelMakeUnderGnuMakeKeepsToItsSlots) {
  NEEDS_GNU_MAKE();
  sandbox box({tool("span")});
  box.write("makefile", spans("a", 8, 300));
  box.write("GNUmakefile",
            "all: sub g1 g2 g3 g4\n"
            "sub:\n\t+@DOSMAKE_JOBS=8 '" +
                program("dosmake") +
                "' >out.txt\n"
                "g%:\n\t@./span log 300 $@\n");
  EXPECT_EQ(box.shell("make -s -j4 -f GNUmakefile; echo $?"), "0\n");
  auto [most, count] = overlap(box, "log");
  EXPECT_EQ(count, 12);
  EXPECT_LE(most, 4);
  EXPECT_GE(most, 2) << "nothing ran side by side";
  std::string echoes;
  for (int i = 1; i <= 8; ++i) echoes += "\tspan log 300 a" + std::to_string(i) + "\r\n";
  EXPECT_EQ(masked(box.read("out.txt")), SIGNON + memline() + echoes);
}

TEST(JobServer, AServingMakeSharesItsSlotsWithGnuMakeAndAnotherMake) {
  NEEDS_GNU_MAKE();
  sandbox box({tool("span")});
  std::string inner = program("dosmake") + " -DDOSMAKE_JOBS=8 -finner.mak";
  box.write("makefile",
            "all: gnu dm t1 t2 t3 e\n"
            "gnu:\n\tmake -s -f sub.mk\n"
            "dm:\n\t" +
                inner +
                "\n"
                "t1:\n\tspan log 300 t1\nt2:\n\tspan log 300 t2\nt3:\n\tspan log 300 t3\n"
                // The interpreter's echo: its channel where the server's descriptors leave room.
                "e:\n\techo made e\n");
  box.write("sub.mk", "all: s1 s2 s3 s4 s5 s6\ns%:\n\t@./span log 300 $@\n");
  box.write("inner.mak", spans("a", 8, 300));
  result got = box.run({}, {"DOSMAKE_JOBS=4", "DOSMAKE_JOBSERVER=1"});
  EXPECT_EQ(got.status, 0);
  auto [most, count] = overlap(box, "log");
  EXPECT_EQ(count, 17);
  EXPECT_LE(most, 4);
  EXPECT_GE(most, 2) << "nothing ran side by side";
  std::string echoes;
  for (int i = 1; i <= 8; ++i) echoes += "\tspan log 300 a" + std::to_string(i) + "\r\n";
  // The output of the sequential build: each block whole, in the walk's order.
  EXPECT_EQ(got.out, SIGNON + memline() + "\tmake -s -f sub.mk\r\n\t" + inner + "\r\n" + SIGNON +
                         memline() + echoes +
                         "\tspan log 300 t1\r\n\tspan log 300 t2\r\n\tspan log 300 t3\r\n"
                         "\techo made e\r\nmade e\r\n");
}

TEST(JobServer, ProgramsReceiveTheEnvironmentOfTodayUnlessTheMakeServes) {
  if (!emulator().empty()) GTEST_SKIP() << "descriptors are listed the POSIX way";
  sandbox box({tool("env"), tool("fds")});
  box.write("makefile", "all: a b\na:\n\tenv\nb:\n\tfds\n");
  result plain = box.run({}, {"DOSMAKE_JOBS=2", "MAKEFLAGS=k -j8 -- X=1"});
  EXPECT_NE(plain.out.find("\nMAKEFLAGS=k -j8 -- X=1\n"), std::string::npos) << plain.out;
  EXPECT_NE(plain.out.find("\tfds\r\n0\n1\n2\n"), std::string::npos) << plain.out;
  result served = box.run({}, {"DOSMAKE_JOBS=2", "DOSMAKE_JOBSERVER=1", "MAKEFLAGS=k -j8 -- X=1"});
  // The pipe's descriptors are the make's first free ones, and the programs hold them.
  size_t at = served.out.find("\nMAKEFLAGS=k -j2 --jobserver-auth=");
  ASSERT_NE(at, std::string::npos) << served.out;
  int r = 0, w = 0;
  ASSERT_EQ(
      std::sscanf(served.out.c_str() + at, "\nMAKEFLAGS=k -j2 --jobserver-auth=%d,%d", &r, &w), 2);
  std::string auth = std::to_string(r) + "," + std::to_string(w);
  EXPECT_NE(served.out.find("--jobserver-auth=" + auth + " -- X=1\n"), std::string::npos);
  EXPECT_NE(
      served.out.find("\tfds\r\n0\n1\n2\n" + std::to_string(r) + "\n" + std::to_string(w) + "\n"),
      std::string::npos)
      << served.out;
}

// A job server of the test's own: a pipe, or a named pipe, holding tokens of distinct bytes.
struct server {
  std::string flags;  // the MAKEFLAGS entry naming it
  int r = -1, w = -1;
  std::string tokens;
};

server serve(const sandbox& box, const std::string& form, const std::string& tokens) {
  server s;
  s.tokens = tokens;
  if (form == "fifo") {
    std::string path = box.dir() + "/server.fifo";
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    s.r = open(path.c_str(), O_RDWR | O_CLOEXEC);
    s.w = s.r;
    s.flags = "MAKEFLAGS= -j4 --jobserver-auth=fifo:" + path;
  } else {
    int p[2];
    EXPECT_EQ(pipe(p), 0);
    s.r = p[0];
    s.w = p[1];
    s.flags = "MAKEFLAGS=s -j4 --" + form + "=" + std::to_string(p[0]) + "," + std::to_string(p[1]);
  }
  EXPECT_EQ(write(s.w, tokens.data(), tokens.size()), static_cast<ssize_t>(tokens.size()));
  return s;
}

// The tokens the server holds now, taken out of it, sorted.
std::string drain(server* s) {
  fcntl(s->r, F_SETFL, O_NONBLOCK);
  std::string got;
  char buf[256];
  ssize_t n;
  while ((n = read(s->r, buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
  std::sort(got.begin(), got.end());
  return got;
}

void closeserver(server* s) {
  if (s->w != s->r) close(s->w);
  close(s->r);
}

// A make started in a process group of its own with env and no descriptor of the test's but
// the server's, its output and error into out.txt; answers its process.
pid_t startmake(const sandbox& box, const server* s, const std::vector<std::string>& env,
                const std::vector<std::string>& args = {}) {
  std::string prog = program("dosmake");
  std::vector<std::string> words = {prog};
  for (const std::string& a : args) words.push_back(a);
  std::vector<char*> argv;
  for (std::string& a : words) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> store = env;
  const char* path = std::getenv("PATH");
  store.push_back(std::string("PATH=") + (path ? path : "/usr/bin:/bin"));
  std::vector<char*> envp;
  for (std::string& e : store) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string out = box.dir() + "/out.txt";
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    int null = open("/dev/null", O_RDONLY);
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, 0);
    dup2(fd, 1);
    dup2(fd, 2);
    for (int k = 3; k < 1024; ++k)
      if (!s || (k != s->r && k != s->w)) close(k);
    if (chdir(box.dir().c_str()) != 0) _exit(126);
    alarm(120);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  setpgid(pid, pid);
  return pid;
}

int waitmake(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(JobServer, EveryTokenComesBackByteForByte) {
  if (!emulator().empty()) GTEST_SKIP() << "the server's pipe is a POSIX one";
  struct build {
    std::string what, makefile;
    int status;
    int programs;  // the spans that run
  };
  const std::vector<build> builds = {
      {"a build", spans("a", 8, 200), 0, 8},
      // A failure beside spans that run on: they end, and so does the make.
      {"a failure", spans("a", 6, 300, "bad:\n\tjob 50 4 - bad\n"), 1, 6},
      // A program that cannot be started: the walk stops there, and what runs ends.
      {"a fatal error", spans("a", 6, 300, "gone:\n\tnosuch.exe\n"), 1, 6},
  };
  for (const char* form : {"jobserver-auth", "jobserver-fds", "fifo"}) {
    for (const build& b : builds) {
      SCOPED_TRACE(std::string(form) + ", " + b.what);
      sandbox box({tool("span"), tool("job")});
      box.write("makefile", b.makefile);
      server s = serve(box, form, "xyz");
      EXPECT_EQ(waitmake(startmake(box, &s, {s.flags, "DOSMAKE_JOBS=8"})), b.status)
          << box.read("out.txt");
      auto [most, count] = overlap(box, "log");
      EXPECT_EQ(count, b.programs);
      EXPECT_LE(most, 4) << "the make took more slots than the server holds";
      EXPECT_GE(most, 2) << "nothing ran side by side";
      EXPECT_EQ(drain(&s), "xyz");
      closeserver(&s);
    }
  }
}

TEST(JobServer, EveryTokenComesBackAfterACtrlCOrSigterm) {
  if (!emulator().empty()) GTEST_SKIP() << "the make is signalled as a POSIX process";
  std::ifstream in(program("holder"), std::ios::binary);
  std::string holder((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Ctrl-C reaches the whole group; SIGTERM the make alone, which passes it on.
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    sandbox box({{"holder", holder, T0, true}});
    box.write("makefile",
              "all: a b c\na:\n\tholder a die\nb:\n\tholder b die\nc:\n\tholder c die\n");
    ASSERT_EQ(mkfifo((box.dir() + "/ready").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((box.dir() + "/hold").c_str(), 0644), 0);
    server s = serve(box, "jobserver-auth", "pq");
    pid_t pid = startmake(box, &s, {s.flags, "DOSMAKE_JOBS=8"});
    ASSERT_GT(pid, 0);
    awaitlines(box.dir() + "/ready", 3);  // three running: both tokens are out
    EXPECT_EQ(kill(sig == SIGINT ? -pid : pid, sig), 0);
    EXPECT_EQ(waitmake(pid), 1);
    EXPECT_EQ(drain(&s), "pq");
    closeserver(&s);
  }
}

TEST(JobServer, AServerThatCannotBeUsedIsNotedAndPassedBy) {
  if (!emulator().empty()) GTEST_SKIP() << "the server's descriptors are POSIX ones";
  // Descriptors closed in the make (as a make leaves them for a recipe it does not take for a
  // make's), and a named pipe that is not there.
  for (const char* flags : {"MAKEFLAGS= -j4 --jobserver-auth=3,4",
                            "MAKEFLAGS= -j4 --jobserver-auth=fifo:/nonexistent/fifo"}) {
    SCOPED_TRACE(flags);
    sandbox box({tool("span")});
    box.write("makefile", spans("a", 4, 200));
    EXPECT_EQ(waitmake(startmake(box, nullptr, {flags, "DOSMAKE_JOBS=4"}, {"-="})), 0);
    std::string auth = std::string(flags).substr(std::string(flags).find('=', 10) + 1);
    EXPECT_NE(box.read("out.txt").find("jobs(4)\r\njobserver(" + auth + ", unusable)\r\n"),
              std::string::npos)
        << box.read("out.txt");
    EXPECT_EQ(overlap(box, "log").second, 4) << box.read("out.txt");
  }
}

}  // namespace
}  // namespace e2e
