// The command runner on the fake host: the prefixes in every order with the cut-off they give,
// the words handed to the program, and what a status word beyond the cut-off leaves.
#include "exec/runner.h"

#include <gtest/gtest.h>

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
      {"-40000 ret 200", 200, "200", "\t-40000 ret 200\r\nexit code = 200 cutoff = 32767\r\n"},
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

}  // namespace
}  // namespace dosmake
