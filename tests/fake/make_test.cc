// The update engine on the fake host: decisions taken by the times a clock gives as it is moved
// on, and the commands they lead to, told by the launches recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../unit/objwriter.h"
#include "fakehost.h"
#include "fakerun.h"

namespace dosmake {
namespace {

// A compiler that writes the object file named by its last word.
int compiler(const std::string& tail) {
  fakewrite(tail.substr(tail.rfind(' ') + 1), "object");
  return 0;
}

const char* const MAKEFILE =
    "prog.exe: main.obj util.obj\n"
    "\tlink main.obj util.obj\n"
    "main.obj: main.c defs.h\n"
    "\tcc -c main.c -o main.obj\n"
    "util.obj: util.c\n"
    "\tcc -c util.c -o util.obj\n";

class engine : public testing::Test {
 protected:
  void SetUp() override {
    fakewrite("makefile", MAKEFILE);
    fakewrite("cc.exe");
    fakewrite("link.exe");
    fakeanswer("cc.exe", compiler);
    fakeanswer("link.exe", [](const std::string&) {
      fakewrite("prog.exe", "program");
      return 0;
    });
    for (const char* f : {"main.c", "util.c", "defs.h"}) fakewrite(f, f);
  }
};

const fakelaunch CCMAIN{"cc.exe", "-c main.c -o main.obj"};
const fakelaunch CCUTIL{"cc.exe", "-c util.c -o util.obj"};
const fakelaunch LINK{"link.exe", "main.obj util.obj"};

TEST_F(engine, RebuildsOnlyWhatIsOlderThanWhatItNeeds) {
  fakeadvance(10);
  fakerun first = runmake();
  EXPECT_EQ(first.out, SIGNON + MEMORY +
                           "\tcc -c main.c -o main.obj\r\n"
                           "\tcc -c util.c -o util.obj\r\n"
                           "\tlink main.obj util.obj\r\n");
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.launches, (std::vector<fakelaunch>{CCMAIN, CCUTIL, LINK}));

  // Nothing changed: nothing runs, however far the clock has gone.
  fakeadvance(3600);
  fakerun again = runmake();
  EXPECT_EQ(again.out, SIGNON + MEMORY);
  EXPECT_EQ(again.launches, std::vector<fakelaunch>{});

  // A header written later makes its object file and the program again, the other stays.
  const struct {
    const char* written;
    std::vector<fakelaunch> launches;
  } cases[] = {
      {"defs.h", {CCMAIN, LINK}},
      {"util.c", {CCUTIL, LINK}},
      {"main.obj", {LINK}},
      {"prog.exe", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    fakeadvance(60);
    fakewrite(c.written, "changed");
    fakeadvance(60);
    fakerun r = runmake();
    EXPECT_EQ(r.launches, c.launches);
    EXPECT_EQ(r.status, 0);
  }
}

TEST_F(engine, TimesWithinTheTwoSecondsOfAStampAreTheSame) {
  fakeadvance(10);
  runmake();
  // DOS times count in steps of two seconds: a source written in the same step as its object
  // file is not newer.
  fakeadvance(3600 - fakenow() % 2);
  fakewrite("main.obj", "object");
  fakeadvance(1);
  fakewrite("main.c", "changed");
  EXPECT_EQ(fakepacked(fakenow()), fakepacked(fakenow() - 1));
  EXPECT_EQ(runmake({"main.obj"}).launches, std::vector<fakelaunch>{});
  fakeadvance(1);
  fakewrite("main.c", "changed again");
  EXPECT_EQ(runmake({"main.obj"}).launches, std::vector<fakelaunch>{CCMAIN});
}

TEST_F(engine, AFailedCommandDeletesItsTargetAndEndsTheRun) {
  fakeadvance(10);
  runmake();
  fakeadvance(10);
  fakewrite("main.c", "broken");
  fakeanswer("cc.exe", 3);
  fakerun r = runmake();
  EXPECT_EQ(r.out, SIGNON + MEMORY +
                       "\tcc -c main.c -o main.obj\r\n"
                       "\r\n** error 3 ** deleting main.obj\r\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.launches, std::vector<fakelaunch>{CCMAIN});
  EXPECT_FALSE(fakeexists("main.obj"));
  EXPECT_TRUE(fakeexists("util.obj"));
  EXPECT_TRUE(fakeexists("prog.exe"));
}

TEST_F(engine, AnInterruptedCommandDeletesOnlyATargetItWrote) {
  const struct {
    const char* name;
    bool before;  // main.obj exists before the command
    bool writes;  // the command writes it before it is interrupted
    bool after;
  } cases[] = {
      {"rewritten", true, true, false},
      {"created", false, true, false},
      {"untouched", true, false, true},
      {"never made", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.before)
      fakewrite("main.obj", "old");
    else
      fakeremove("main.obj");
    fakeadvance(10);
    fakewrite("main.c", "changed");
    bool writes = c.writes;
    fakeanswer("cc.exe", [writes](const std::string& tail) {
      if (writes) compiler(tail);
      return 0x100;  // ended by Ctrl-C
    });
    fakerun r = runmake({"main.obj"});
    EXPECT_EQ(r.out, SIGNON + MEMORY + "\tcc -c main.c -o main.obj\r\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(fakeexists("main.obj"), c.after);
  }
}

TEST(implicit, TheFirstRuleWhoseSourceExistsDecides) {
  const char* const RULES =
      ".c.obj:\n\tcc -c $<\n"
      ".asm.obj:\n\tasm $<\n";
  const struct {
    const char* name;
    std::vector<const char*> older;  // written first
    std::vector<const char*> newer;  // written a minute later
    std::vector<fakelaunch> launches;
  } cases[] = {
      {"source newer", {"main.obj"}, {"main.c"}, {{"cc.exe", "-c main.c"}}},
      {"object newer", {"main.c"}, {"main.obj"}, {}},
      {"no object", {"main.c"}, {}, {{"cc.exe", "-c main.c"}}},
      {"second rule", {"main.obj"}, {"main.asm"}, {{"asm.exe", "main.asm"}}},
      // The first source found decides, even when a later one is newer.
      {"first rule decides", {"main.c", "main.obj"}, {"main.asm"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fakereset();
    fakewrite("makefile", RULES);
    fakewrite("cc.exe");
    fakewrite("asm.exe");
    for (const char* f : c.older) fakewrite(f);
    fakeadvance(60);
    for (const char* f : c.newer) fakewrite(f);
    fakeadvance(60);
    fakerun r = runmake({"main.obj"});
    EXPECT_EQ(r.launches, c.launches);
    EXPECT_EQ(r.status, 0);
  }
}

}  // namespace
}  // namespace dosmake
