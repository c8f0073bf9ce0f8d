// The object-file check on the fake host: an object file newer than its source is still made
// again when a file it records has changed since, as the clock tells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../unit/objwriter.h"
#include "fakehost.h"
#include "fakerun.h"

namespace dosmake {
namespace {

using namespace objwriter;

TEST(objcheck, ARecordedFileChangedSinceTheCompileMakesTheObjectAgain) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    void (*change)();
    bool made;
  } cases[] = {
      {"nothing changed", {"-a"}, [] {}, false},
      {"header rewritten", {"-a"}, [] { fakewrite("defs.h", "new"); }, true},
      {"header gone", {"-a"}, [] { fakeremove("defs.h"); }, true},
      {"header moved back in time", {"-a"}, [] { faketime("defs.h", fakenow() - 86400); }, true},
      {"without -a", {}, [] { fakewrite("defs.h", "new"); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fakereset();
    fakewrite("makefile", "main.obj: main.c\n\tcc main.c\n");
    fakewrite("cc.exe");
    fakewrite("main.c");
    fakewrite("defs.h");
    long long compiled = fakenow();
    fakeadvance(100);
    fakewrite("main.obj", header() + depend(fakepacked(compiled), "main.c") +
                              depend(fakepacked(compiled), "defs.h") + endmarker());
    fakeadvance(100);
    c.change();
    fakeadvance(100);
    std::vector<std::string> args = c.args;
    args.push_back("main.obj");
    fakerun r = runmake(args);
    std::vector<fakelaunch> none, cc{{"cc.exe", "main.c"}};
    EXPECT_EQ(r.launches, c.made ? cc : none);
    EXPECT_EQ(r.status, 0);
  }
}

// A host object holds no records; the compiler stand-ins leave them beside it in main.dep, and
// those decide as the object file's own would.
TEST(objcheck, TheRecordsBesideAHostObjectDecideAsItsOwn) {
  const std::string host = std::string(
                               "\x7f"
                               "ELF\x02\x01\x01",
                               7) +
                           std::string(57, '\0');
  const struct {
    const char* name;
    std::string makefile;
    std::vector<std::string> args;
    std::string obj;
    bool dep;  // main.dep holds the records of the compile
    void (*change)();
    bool made;
  } cases[] = {
      {"nothing changed", "", {"-a"}, host, true, [] {}, false},
      {"header rewritten", "", {"-a"}, host, true, [] { fakewrite("defs.h", "new"); }, true},
      {"header gone", "", {"-a"}, host, true, [] { fakeremove("defs.h"); }, true},
      {"no records beside it", "", {"-a"}, host, false, [] { fakewrite("defs.h", "new"); }, false},
      {"without -a", "", {}, host, true, [] { fakewrite("defs.h", "new"); }, false},
      {".autodepend",
       "DOSMAKE_EXTENSIONS = 1\n.autodepend\n",
       {},
       host,
       true,
       [] { fakewrite("defs.h", "new"); },
       true},
      // An object file of the DOS kind is judged by its own records alone.
      {"object file with records of its own",
       "",
       {"-a"},
       header() + endmarker(),
       true,
       [] { fakewrite("defs.h", "new"); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fakereset();
    fakewrite("makefile", c.makefile + "main.obj: main.c\n\tcc main.c\n");
    fakewrite("cc.exe");
    fakewrite("main.c");
    fakewrite("defs.h");
    long long compiled = fakenow();
    fakeadvance(100);
    fakewrite("main.obj", c.obj);
    if (c.dep)
      fakewrite("main.dep", header() + depend(fakepacked(compiled), "main.c") +
                                depend(fakepacked(compiled), "defs.h") + endmarker());
    fakeadvance(100);
    c.change();
    fakeadvance(100);
    std::vector<std::string> args = c.args;
    args.push_back("main.obj");
    fakerun r = runmake(args);
    std::vector<fakelaunch> none, cc{{"cc.exe", "main.c"}};
    EXPECT_EQ(r.launches, c.made ? cc : none);
    EXPECT_EQ(r.status, 0);
  }
}

TEST(objcheck, ACycleEndsTheRunNamingIt) {
  fakewrite("makefile", "a: b\n\tx\nb: c\n\ty\nc: a\n\tz\n");
  fakerun r = runmake();
  EXPECT_EQ(r.out, SIGNON + MEMORY + "Fatal: Dependency cycle: a -> b -> c -> a\r\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.launches, std::vector<fakelaunch>{});
}

}  // namespace
}  // namespace dosmake
