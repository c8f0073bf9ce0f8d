// The command runner: prefixes and cut-offs, echo, -n and -s, the refusals, the deletion of a
// failed target, and the interrupted command that had or had not written its target.
#include "exec/runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/flags.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/host.h"
#include "scratch.h"

namespace dosmake {
namespace {

class runnertest : public scratchtest {
 protected:
  void SetUp() override {
    scratchtest::SetUp();
    write("ret", "#!/bin/sh\nexit $1\n", true);
    write("args", "#!/bin/sh\necho \"$#:$*\"\n", true);
    noexecflag = silentflag = traceflag = 0;
  }
  void TearDown() override {
    noexecflag = silentflag = traceflag = 0;
    scratchtest::TearDown();
  }

  static bool exists(const char* name) { return access(name, F_OK) == 0; }

  // Runs the block in a child process, since a failure ends the run.
  static outcome run(const std::vector<const char*>& lines, const char* target = "t.obj") {
    std::vector<cmdnode> block(lines.size());
    for (size_t i = 0; i < lines.size(); i++)
      block[i] = {i + 1 < lines.size() ? &block[i + 1] : nullptr, lines[i]};
    return inchild([&] {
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
  outcome o = run({"args   one  two ", "@args", "@-args x"});
  EXPECT_EQ(o.status, -1);
  EXPECT_EQ(o.out, "\targs   one  two \r\n2:one two\n0:\n1:x\n");
}

TEST_F(runnertest, SilentFlagAndNoExecFlag) {
  silentflag = 1;
  outcome o = run({"args a", "-1 ret 1"});
  EXPECT_EQ(o.out, "1:a\n");
  EXPECT_EQ(o.status, -1);
  // -n prints every line whole, runs nothing and refuses nothing.
  silentflag = 0;
  noexecflag = 1;
  write("t.obj", "old");
  o = run({"@args a", "  -2 ret 3 >x", "ret 1", std::string(300, 'a').c_str()});
  EXPECT_EQ(o.out,
            "\t@args a\r\n\t  -2 ret 3 >x\r\n\tret 1\r\n\t" + std::string(300, 'a') + "\r\n");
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
    outcome o = run({"args first", c.text, "args never"});
    std::string echo = c.text[0] == '@' ? "" : std::string("\t") + c.text + "\r\n";
    EXPECT_EQ(o.out, std::string("\targs first\r\n1:first\n") + echo + "\r\n** error " + c.code +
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
  std::string ok = "args " + a127, over = "args " + a128;
  const struct {
    std::string text;
    std::string out;
    int status;
  } cases[] = {
      {"args a>b", "\targs a>b\r\nFatal: Command line redirection not supported\r\n", 1},
      {"@args <in", "Fatal: Command line redirection not supported\r\n", 1},
      {"r>t x", "\tr>t x\r\nFatal: Unable to execute command: r>t\r\n", 1},
      {ok, "\t" + ok + "\r\n1:" + a127 + "\n", -1},
      {over, "\t" + over + "\r\nFatal: Command arguments too long\r\n", 1},
      {"args " + a127 + "   ", "\targs " + a127 + "   \r\nFatal: Command arguments too long\r\n",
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
  write("half", "#!/bin/sh\necho half > \"$1\"\nkill -INT $$\n", true);
  write("quit", "#!/bin/sh\nkill -QUIT $$\n", true);
  write("gone", "#!/bin/sh\n/bin/rm -f \"$1\"\nkill -INT $$\n", true);
  const struct {
    const char* text;
    bool before;  // the target exists before the command
    bool after;
  } cases[] = {
      {"half t.obj", true, false},   // rewritten: size and time moved
      {"half t.obj", false, false},  // created
      {"quit", true, true},          // untouched
      {"quit", false, false},       {"gone t.obj", true, false},
      {"half other", true, true},  // another file written
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    unlink("t.obj");
    if (c.before) write("t.obj", "an old target\n");
    outcome o = run({c.text, "ret 0"});
    EXPECT_EQ(o.out, std::string("\t") + c.text + "\r\n");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(exists("t.obj"), c.after);
  }
  // Same size, newer time: still a change.
  write("t.obj", "half\n");
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, "t.obj", old, 0);
  outcome o = run({"@half t.obj"});
  EXPECT_EQ(o.status, 1);
  EXPECT_FALSE(exists("t.obj"));
}

TEST_F(runnertest, KilledProgramFailsInTheOrdinaryWay) {
  write("die", "#!/bin/sh\nkill -TERM $$\n", true);
  write("t.obj", "old");
  outcome o = run({"die"});
  EXPECT_EQ(o.out, "\tdie\r\n\r\n** error 143 ** deleting t.obj\r\n");
  EXPECT_EQ(o.status, 1);
  EXPECT_FALSE(exists("t.obj"));
  // A cut-off may allow it.
  o = run({"-143 die", "args ok"});
  EXPECT_EQ(o.out, "\t-143 die\r\n\targs ok\r\n1:ok\n");
  EXPECT_EQ(o.status, -1);
}

}  // namespace
}  // namespace dosmake
