// The command runner on the real host: the interrupted command that had or had not written its
// target, and a program ended otherwise than by a break. The runner's other decisions are
// tested on the fake host.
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
