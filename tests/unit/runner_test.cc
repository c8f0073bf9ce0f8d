// The command runner: prefixes and cut-offs, echo, -n and -s, the refusals, the deletion of a
// failed target, and the interrupted command that had or had not written its target.
#include "exec/runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/flags.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/host.h"
#include "scratch.h"

namespace dosmake {
namespace {

// How a command's program ends as after Ctrl-C: by the signal on a POSIX host, by the code the
// system gives a program ended so on Windows.
#ifdef _WIN32
#define BREAK "0xC000013A"
#else
#define BREAK "self=INT"
#endif

class runnertest : public scratchtest {
 protected:
  void SetUp() override {
    scratchtest::SetUp();
    program("ret");
    program("count");
    noexecflag = silentflag = traceflag = 0;
  }
  void TearDown() override {
    noexecflag = silentflag = traceflag = 0;
    scratchtest::TearDown();
  }

  static bool exists(const char* name) { return present(name); }

  // Runs the block in a child process, since a failure ends the run.
  static outcome run(const std::vector<const char*>& lines, const char* target = "t.obj") {
    std::vector<cmdnode> block(lines.size());
    for (size_t i = 0; i < lines.size(); i++)
      block[i] = {i + 1 < lines.size() ? &block[i + 1] : nullptr, lines[i]};
    return runcaught([&] {
      runcommands(target, block.empty() ? nullptr : block.data(), target, nullptr, nullptr);
    });
  }
};

struct prefixcase {
  const char* text;
  const char* out;  // with the trace of the exit code and the cut-off
};

TEST_F(runnertest, ReadsThePrefixesInEveryOrder) {
  traceflag = 1;
  const prefixcase cases[] = {
      {"ret 0", "\tret 0\r\nexit code = 0 cutoff = 0\r\n"},
      {"-5 ret 5", "\t-5 ret 5\r\nexit code = 5 cutoff = 5\r\n"},
      {"-0 ret 0", "\t-0 ret 0\r\nexit code = 0 cutoff = 0\r\n"},
      {"-ret 9", "\t-ret 9\r\nexit code = 9 cutoff = 32767\r\n"},
      {"-3ret 2", "\t-3ret 2\r\nexit code = 2 cutoff = 3\r\n"},
      {"  -  ret 4", "\t  -  ret 4\r\nexit code = 4 cutoff = 32767\r\n"},
      {"@-2 ret 2", "exit code = 2 cutoff = 2\r\n"},
      {"-2 @ret 2", "exit code = 2 cutoff = 2\r\n"},
      {"-2@ret 2", "exit code = 2 cutoff = 2\r\n"},
      {"-2   @   ret 1", "exit code = 1 cutoff = 2\r\n"},
      {"  @ret 0", "exit code = 0 cutoff = 0\r\n"},
      // A number beyond the 16-bit range allows every exit code, like a bare "-".
      {"-40000 ret 200", "\t-40000 ret 200\r\nexit code = 200 cutoff = 32767\r\n"},
      {"-32767 ret 1", "\t-32767 ret 1\r\nexit code = 1 cutoff = 32767\r\n"},
      {"-99999999999999999999 ret 1",
       "\t-99999999999999999999 ret 1\r\nexit code = 1 cutoff = 32767\r\n"},
  };
  for (const prefixcase& c : cases) {
    SCOPED_TRACE(c.text);
    outcome o = run({c.text});
    EXPECT_EQ(o.status, -1);
    EXPECT_EQ(o.out, c.out);
  }
}

TEST_F(runnertest, SplitsTheProgramWordFromItsArguments) {
  outcome o = run({"count   one  two ", "@count", "@-count x"});
  EXPECT_EQ(o.status, -1);
  EXPECT_EQ(o.out, "\tcount   one  two \r\n2:one two\n0:\n1:x\n");
}

TEST_F(runnertest, SilentFlagAndNoExecFlag) {
  silentflag = 1;
  outcome o = run({"count a", "-1 ret 1"});
  EXPECT_EQ(o.out, "1:a\n");
  EXPECT_EQ(o.status, -1);
  // -n prints every line whole, runs nothing and refuses nothing.
  silentflag = 0;
  noexecflag = 1;
  write("t.obj", "old");
  o = run({"@count a", "  -2 ret 3 >x", "ret 1", std::string(300, 'a').c_str()});
  EXPECT_EQ(o.out,
            "\t@count a\r\n\t  -2 ret 3 >x\r\n\tret 1\r\n\t" + std::string(300, 'a') + "\r\n");
  EXPECT_EQ(o.status, -1);
  EXPECT_TRUE(exists("t.obj"));
}

TEST_F(runnertest, FailureDeletesTheTargetAndStopsTheBlock) {
  const struct {
    const char* text;
    const char* code;
  } cases[] = {{"ret 1", "1"}, {"-5 ret 6", "6"}, {"@-0 ret 255", "255"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    write("t.obj", "old");
    write("other", "keep");
    outcome o = run({"count first", c.text, "count never"});
    std::string echo = c.text[0] == '@' ? "" : std::string("\t") + c.text + "\r\n";
    EXPECT_EQ(o.out, std::string("\tcount first\r\n1:first\n") + echo + "\r\n** error " + c.code +
                         " ** deleting t.obj\r\n");
    EXPECT_EQ(o.status, 1);
    EXPECT_FALSE(exists("t.obj"));
    EXPECT_TRUE(exists("other"));
  }
  // A missing target is no obstacle.
  outcome o = run({"@ret 2"}, "gone.obj");
  EXPECT_EQ(o.out, "\r\n** error 2 ** deleting gone.obj\r\n");
  EXPECT_EQ(o.status, 1);
}

TEST_F(runnertest, RefusalsComeAfterTheEchoAndKeepTheTarget) {
  write("t.obj", "old");
  std::string a127(127, 'a'), a128(128, 'a');
  std::string ok = "count " + a127, over = "count " + a128;
  const struct {
    std::string text;
    std::string out;
    int status;
  } cases[] = {
      {"count a>b", "\tcount a>b\r\nFatal: Command line redirection not supported\r\n", 1},
      {"@count <in", "Fatal: Command line redirection not supported\r\n", 1},
      {"r>t x", "\tr>t x\r\nFatal: Unable to execute command: r>t\r\n", 1},
      {ok, "\t" + ok + "\r\n1:" + a127 + "\n", -1},
      {over, "\t" + over + "\r\nFatal: Command arguments too long\r\n", 1},
      {"count " + a127 + "   ", "\tcount " + a127 + "   \r\nFatal: Command arguments too long\r\n",
       1},
      {"", "\t\r\nFatal: Unable to execute command: \r\n", 1},
      {"@-3  ", "Fatal: Unable to execute command: \r\n", 1},
      {"nothere x", "\tnothere x\r\nFatal: Unable to execute command: nothere\r\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    outcome o = run({c.text.c_str()});
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.status, c.status);
    EXPECT_TRUE(exists("t.obj"));
  }
}

TEST_F(runnertest, InterruptedCommandDeletesOnlyATargetItChanged) {
  program("sig");
  const struct {
    const char* text;
    bool before;  // the target exists before the command
    bool after;
  } cases[] = {
      {"sig write=t.obj " BREAK, true, false},   // rewritten: size and time moved
      {"sig write=t.obj " BREAK, false, false},  // created
      {"sig " BREAK, true, true},                // untouched
      {"sig " BREAK, false, false},
      {"sig remove=t.obj " BREAK, true, false},
      {"sig write=other " BREAK, true, true},  // another file written
#ifndef _WIN32
      {"sig self=QUIT", true, true},
      {"sig self=QUIT", false, false},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    gone("t.obj");
    if (c.before) write("t.obj", "an old target\n");
    outcome o = run({c.text, "ret 0"});
    EXPECT_EQ(o.out, std::string("\t") + c.text + "\r\n");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(exists("t.obj"), c.after);
  }
  // Same size, newer time: still a change.
  write("t.obj", "half\n");
  settime("t.obj", 1000000000);
  outcome o = run({"@sig write=t.obj " BREAK});
  EXPECT_EQ(o.status, 1);
  EXPECT_FALSE(exists("t.obj"));
}

// A program ended otherwise than by a break (a signal on a POSIX host, a code beyond a byte on
// Windows, where a crash gives one) fails as any program does, with a code a cut-off may allow.
TEST_F(runnertest, KilledProgramFailsInTheOrdinaryWay) {
  program("sig");
#ifdef _WIN32
  const char* killed = "ret 0xC0000005";
  const std::string code = "255";
#else
  const char* killed = "sig self=TERM";
  const std::string code = "143";
#endif
  write("t.obj", "old");
  outcome o = run({killed});
  EXPECT_EQ(o.out,
            std::string("\t") + killed + "\r\n\r\n** error " + code + " ** deleting t.obj\r\n");
  EXPECT_EQ(o.status, 1);
  EXPECT_FALSE(exists("t.obj"));
  // A cut-off may allow it.
  o = run({("-" + code + " " + killed).c_str(), "count ok"});
  EXPECT_EQ(o.out, "\t-" + code + " " + killed + "\r\n\tcount ok\r\n1:ok\n");
  EXPECT_EQ(o.status, -1);
#ifdef _WIN32
  // Any code beyond a byte is a plain failure, never a success or a break.
  for (const char* beyond : {"ret 256", "ret 300", "ret 0x200", "ret 0xFFFFFFFF"}) {
    SCOPED_TRACE(beyond);
    write("t.obj", "old");
    o = run({beyond});
    EXPECT_EQ(o.out, std::string("\t") + beyond + "\r\n\r\n** error 255 ** deleting t.obj\r\n");
    EXPECT_EQ(o.status, 1);
  }
#endif
}

}  // namespace
}  // namespace dosmake
