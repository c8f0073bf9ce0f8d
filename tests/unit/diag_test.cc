// The formatter and the diagnostic lines.
#include "base/diag.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "ending.h"
#include "platform/console.h"
#include "scratch.h"

namespace dosmake {
namespace {

// Captures everything written while it lives.
struct captured {
  std::string text;
  // Registers the address of this object's own text, so the object has to stay where it is until
  // the destructor unregisters it.
  captured() { concapture(&text); }
  ~captured() { concapture(nullptr); }
};

TEST(Formatter, Conversions) {
  struct row {
    std::string want;
    std::string got;
  };
  // Each call captures separately, so one row's output can't run into the next.
  auto fmt = [](auto... args) {
    captured c;
    message(args...);
    // The text is copied into the result before c's destructor ends the capture.
    return c.text;
  };
  // Plain %d and %x work on the low 16 bits, so 0xffff prints as -1 and -32768 as 8000; the l
  // forms take 32 bits. %c keeps the low byte: 0x141 prints as 0x41, an A. An unknown or cut-off
  // conversion ends the output there.
  row rows[] = {
      {"0 0 0 0", fmt("%d %ld %x %lx", 0, int32_t{0}, 0u, uint32_t{0})},
      {"ffff -1", fmt("%x %d", 0xffff, 0xffff)},
      {"-2147483648", fmt("%ld", int32_t{INT32_MIN})},
      {"2147483647 7fffffff", fmt("%ld %lx", int32_t{INT32_MAX}, uint32_t{0x7fffffff})},
      {"-32768 8000", fmt("%d %x", -32768, -32768)},
      {"1234 -56 abc", fmt("%d %d %x", 1234, -56, 0xabc)},
      {"low byte A", fmt("low byte %c", 0x141)},
      {"x=abc.", fmt("x=%s.", "abc")},
      {"a\r\nb\r\n", fmt("a\nb\n")},
      {"in\narg\r\n", fmt("%s\n", "in\narg")},  // a line feed inside an argument stays bare
      {"ch\n", fmt("ch%c", '\n')},
      {"width ", fmt("width %5d then", 3)},  // a width ends the format
      {"pct ", fmt("pct %% more")},
      {"end ", fmt("end %")},
      {"long end ", fmt("long end %l")},
      {"unknown ", fmt("unknown %u", 3)},
      {"s Z", fmt("%ls %lc", "s", 'Z')},
  };
  for (const row& r : rows) EXPECT_EQ(r.got, r.want);
}

TEST(Diagnostics, ErrorLinesAndCount) {
  // The count is global, so it is zeroed here and again at the end to keep the tests independent.
  errorcount = 0;
  captured c;
  msgfile = nullptr;
  lineno = 0;
  // Without a msgfile the line names no place.
  error("plain %d", 1);
  msgfile = "makefile";
  lineno = 12;
  error("Command syntax error");
  // The repeated error is printed and counted again, which makes four in all.
  error("Command syntax error");
  // A lineno of zero drops the number but keeps the file name.
  lineno = 0;
  error("no line");
  msgfile = nullptr;
  EXPECT_EQ(c.text,
            "Error: plain 1\r\n"
            "Error makefile 12: Command syntax error\r\n"
            "Error makefile 12: Command syntax error\r\n"
            "Error makefile: no line\r\n");
  EXPECT_EQ(errorcount, 4);
  errorcount = 0;
}

class fataltest : public scratchtest {};

TEST_F(fataltest, FatalEndsWithStatusOne) {
  outcome o = runcaught([] {
    msgfile = "inc.mak";
    lineno = 3;
    fatal("Unable to open makefile %s", "x");
  });
  EXPECT_EQ(o.out, "Fatal inc.mak 3: Unable to open makefile x\r\n");
  EXPECT_EQ(o.status, 1);
}

TEST(Diagnostics, EveryEndGoesThroughTheEndInPlace) {
  captured c;
  msgfile = "inc.mak";
  lineno = 3;
  // endstatus yields the status the callable ended with, here 1 from fatal.
  EXPECT_EQ(endstatus([] { fatal("Unable to open makefile %s", "x"); }), 1);
  msgfile = nullptr;
  lineno = 0;
  EXPECT_EQ(endstatus([] { endrun(0); }), 0);
  EXPECT_EQ(endstatus([] { endrun(7); }), 7);
  // A callable that returns without ending the run gives -1.
  EXPECT_EQ(endstatus([] {}), -1);
  EXPECT_EQ(c.text, "Fatal inc.mak 3: Unable to open makefile x\r\n");
}

TEST(Diagnostics, AnEndThatReturnsStillEndsTheProcess) {
  // The statement runs in a child process, so neither the replaced handler nor the exit touches
  // this one. The handler returns, yet status 5 must still come out.
  EXPECT_EXIT(
      {
        setrunend([](int) {});
        endrun(5);
      },
      testing::ExitedWithCode(5), "");
}

TEST(Memory, NewstrCopies) {
  const char* s = "hello";
  char* p = newstr(s);
  EXPECT_STREQ(p, s);
  // Equal text at a different address shows that the copy has storage of its own.
  EXPECT_NE(p, s);
}

}  // namespace
}  // namespace dosmake
