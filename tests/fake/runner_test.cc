// The command runner on the fake host: the prefixes in every order with the cut-off they give,
// the words handed to the program, echo, -n and -s, the refusals, and what a status word beyond
// the cut-off leaves.
#include "exec/runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/flags.h"
#include "fakehost.h"

namespace dosmake {
namespace {

// Runs the one command as the block of target t.obj; the status the run ended with, or -1.
int runone(const char* text) {
  cmdnode cmd{nullptr, text};
  return fakeend([&] { runcommands("t.obj", &cmd, "t.obj", nullptr, nullptr); });
}

// Runs the lines as the block of target; the status the run ended with, or -1.
int runblock(const std::vector<std::string>& lines, const char* target = "t.obj") {
  std::vector<cmdnode> block(lines.size());
  for (size_t i = 0; i < lines.size(); i++)
    block[i] = {i + 1 < lines.size() ? &block[i + 1] : nullptr, lines[i].c_str()};
  return fakeend([&] {
    runcommands(target, block.empty() ? nullptr : block.data(), target, nullptr, nullptr);
  });
}

// The programs of the blocks: ret ends with the code its argument gives, count prints the
// number of its words, a colon and the words joined by single blanks.
void programs() {
  fakewrite("ret.exe");
  fakeanswer("ret.exe", [](const std::string& tail) { return std::atoi(tail.c_str()); });
  fakewrite("count.exe");
  fakeanswer("count.exe", [](const std::string& tail) {
    std::istringstream in(tail);
    std::string word, joined;
    int n = 0;
    while (in >> word) joined += (n++ ? " " : "") + word;
    fakeprint(1, std::to_string(n) + ":" + joined + "\n");
    return 0;
  });
}

TEST(runner, ReadsThePrefixesAndHandsOverTheRest) {
  const struct {
    const char* text;
    int answer;
    const char* tail;  // what the program gets
    const char* out;   // the echo and the trace of the exit code and the cut-off
  } cases[] = {
      {"ret 0", 0, "0", "\tret 0\r\nexit code = 0 cutoff = 0\r\n"},
      {"-5 ret 5", 5, "5", "\t-5 ret 5\r\nexit code = 5 cutoff = 5\r\n"},
      {"-ret 9", 9, "9", "\t-ret 9\r\nexit code = 9 cutoff = 32767\r\n"},
      {"-3ret 2", 2, "2", "\t-3ret 2\r\nexit code = 2 cutoff = 3\r\n"},
      {"  -  ret   4  x", 4, "4  x", "\t  -  ret   4  x\r\nexit code = 4 cutoff = 32767\r\n"},
      {"@-2 ret 2", 2, "2", "exit code = 2 cutoff = 2\r\n"},
      {"-2 @ret 2", 2, "2", "exit code = 2 cutoff = 2\r\n"},
      {"-2@ret", 1, "", "exit code = 1 cutoff = 2\r\n"},
      {"-0 ret 0", 0, "0", "\t-0 ret 0\r\nexit code = 0 cutoff = 0\r\n"},
      {"-2@ret 2", 2, "2", "exit code = 2 cutoff = 2\r\n"},
      {"-2   @   ret 1", 1, "1", "exit code = 1 cutoff = 2\r\n"},
      {"  @ret 0", 0, "0", "exit code = 0 cutoff = 0\r\n"},
      // A number beyond the 16-bit range allows every exit code, like a bare "-".
      {"-40000 ret 200", 200, "200", "\t-40000 ret 200\r\nexit code = 200 cutoff = 32767\r\n"},
      {"-32767 ret 1", 1, "1", "\t-32767 ret 1\r\nexit code = 1 cutoff = 32767\r\n"},
      {"-99999999999999999999 ret 1", 1, "1",
       "\t-99999999999999999999 ret 1\r\nexit code = 1 cutoff = 32767\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    fakereset();
    traceflag = 1;
    fakewrite("ret.exe");
    fakeanswer("ret.exe", c.answer);
    EXPECT_EQ(runone(c.text), -1);
    EXPECT_EQ(fakelaunches(), (std::vector<fakelaunch>{{"ret.exe", c.tail}}));
    EXPECT_EQ(fakeconsole(), c.out);
  }
}

TEST(runner, AStatusBeyondTheCutOffDeletesTheTargetAndEndsTheRun) {
  const struct {
    const char* text;
    int answer;
    const char* out;
    int status;
    bool kept;
  } cases[] = {
      {"ret", 1, "\tret\r\n\r\n** error 1 ** deleting t.obj\r\n", 1, false},
      {"-1 ret", 2, "\t-1 ret\r\n\r\n** error 2 ** deleting t.obj\r\n", 1, false},
      {"@ret", 0x8f, "\r\n** error 143 ** deleting t.obj\r\n", 1, false},
      {"-143 ret", 0x8f, "\t-143 ret\r\n", -1, true},
      // Ended by Ctrl-C: the target stays when the command did not touch it.
      {"ret", 0x100, "\tret\r\n", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    fakereset();
    fakewrite("ret.exe");
    fakewrite("t.obj", "old");
    fakeanswer("ret.exe", c.answer);
    EXPECT_EQ(runone(c.text), c.status);
    EXPECT_EQ(fakeconsole(), c.out);
    EXPECT_EQ(fakeexists("t.obj"), c.kept);
  }
}

TEST(runner, SplitsTheProgramWordFromItsArguments) {
  programs();
  EXPECT_EQ(runblock({"count   one  two ", "@count", "@-count x"}), -1);
  EXPECT_EQ(fakeconsole(), "\tcount   one  two \r\n2:one two\n0:\n1:x\n");
}

TEST(runner, SilentFlagAndNoExecFlag) {
  programs();
  silentflag = 1;
  EXPECT_EQ(runblock({"count a", "-1 ret 1"}), -1);
  EXPECT_EQ(fakeconsole(), "1:a\n");
  // -n prints every line whole, runs nothing and refuses nothing.
  fakereset();
  programs();
  silentflag = 0;
  noexecflag = 1;
  fakewrite("t.obj", "old");
  EXPECT_EQ(runblock({"@count a", "  -2 ret 3 >x", "ret 1", std::string(300, 'a')}), -1);
  EXPECT_EQ(fakeconsole(),
            "\t@count a\r\n\t  -2 ret 3 >x\r\n\tret 1\r\n\t" + std::string(300, 'a') + "\r\n");
  EXPECT_EQ(fakelaunches(), std::vector<fakelaunch>{});
  EXPECT_TRUE(fakeexists("t.obj"));
}

TEST(runner, FailureDeletesTheTargetAndStopsTheBlock) {
  const struct {
    const char* text;
    const char* code;
  } cases[] = {{"ret 1", "1"}, {"-5 ret 6", "6"}, {"@-0 ret 255", "255"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    fakereset();
    programs();
    fakewrite("t.obj", "old");
    fakewrite("other", "keep");
    EXPECT_EQ(runblock({"count first", c.text, "count never"}), 1);
    std::string echo = c.text[0] == '@' ? "" : std::string("\t") + c.text + "\r\n";
    EXPECT_EQ(fakeconsole(), std::string("\tcount first\r\n1:first\n") + echo + "\r\n** error " +
                                 c.code + " ** deleting t.obj\r\n");
    EXPECT_FALSE(fakeexists("t.obj"));
    EXPECT_TRUE(fakeexists("other"));
  }
  // A missing target is no obstacle.
  fakereset();
  programs();
  EXPECT_EQ(runblock({"@ret 2"}, "gone.obj"), 1);
  EXPECT_EQ(fakeconsole(), "\r\n** error 2 ** deleting gone.obj\r\n");
}

TEST(runner, RefusalsComeAfterTheEchoAndKeepTheTarget) {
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
    fakereset();
    programs();
    fakewrite("t.obj", "old");
    EXPECT_EQ(runblock({c.text}), c.status);
    EXPECT_EQ(fakeconsole(), c.out);
    EXPECT_TRUE(fakeexists("t.obj"));
  }
}

}  // namespace
}  // namespace dosmake
