// The update engine on the fake host: decisions taken by the times a clock gives as it is moved
// on, and the commands they lead to, told by the launches recorded; cycles named whole, the
// source name of an implicit rule, and the times the engine asks for.
#include "engine/make.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../unit/objwriter.h"
#include "engine/locate.h"
#include "engine/times.h"
#include "fakehost.h"
#include "fakerun.h"
#include "graph/graph.h"
#include "macros/expand.h"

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

// A graph of names with one list of dependency names each: {"a", {1}}, {"b", {0}}.
struct shape {
  const char* name;
  std::vector<int> deps;  // indices
};

// Makes the first node of the graph; the status the run ended with, or -1.
int makegraph(const std::vector<shape>& shapes, int first) {
  std::vector<filenode> files(shapes.size());
  size_t nlinks = 0;
  for (const shape& s : shapes) nlinks += s.deps.size();
  std::vector<depnode> links(nlinks);
  size_t k = 0;
  for (size_t i = 0; i < shapes.size(); i++) {
    files[i] = {};
    files[i].name = shapes[i].name;
    files[i].dir = "";
    depnode* prev = nullptr;
    for (int d : shapes[i].deps) {
      links[k] = {};
      links[k].file = &files[d];
      if (prev)
        prev->next = &links[k];
      else
        files[i].depends = &links[k];
      prev = &links[k++];
    }
  }
  return fakeend([&] { make(&files[first]); });
}

TEST(walk, ACycleEndsTheRunNamingTheChain) {
  const struct {
    std::vector<shape> graph;
    const char* out;
  } cases[] = {
      {{{"a", {1}}, {"b", {0}}}, "Fatal: Dependency cycle: a -> b -> a\r\n"},
      // The chain shown starts at the file reached again, not at the first target.
      {{{"top", {1}}, {"a", {2}}, {"b", {3}}, {"c", {1}}},
       "Fatal: Dependency cycle: a -> b -> c -> a\r\n"},
      // A dependency made already is no cycle; the cycle is found further on.
      {{{"x", {3, 1}}, {"y", {3, 2}}, {"z", {3, 1}}, {"leaf", {}}},
       "Fatal: Dependency cycle: y -> z -> y\r\n"},
  };
  for (const auto& c : cases) {
    fakereset();
    runreset();
    fakewrite("leaf");
    EXPECT_EQ(makegraph(c.graph, 0), 1);
    EXPECT_EQ(fakeconsole(), c.out);
  }
}

TEST(walk, ASharedDependencyIsNoCycle) {
  fakewrite("leaf");
  // a needs b and c, both need leaf; leaf is reached twice and made once.
  EXPECT_EQ(makegraph({{"a", {1, 2}}, {"b", {3}}, {"c", {3}}, {"leaf", {}}}, 0), -1);
  EXPECT_EQ(fakeconsole(), "");
  // The walk ends at a self-link, so the cycle behind it is never entered.
  EXPECT_EQ(makegraph({{"x", {3, 0, 1}}, {"y", {2}}, {"z", {1}}, {"leaf", {}}}, 0), -1);
  EXPECT_EQ(fakeconsole(), "");
}

TEST(walk, AVeryLongCycleIsShownByItsEnds) {
  std::vector<shape> ring;
  std::vector<std::string> names;
  const int n = 5000;
  names.reserve(n);
  for (int i = 0; i < n; i++) names.push_back("node" + std::to_string(i));
  for (int i = 0; i < n; i++) ring.push_back({names[i].c_str(), {(i + 1) % n}});
  EXPECT_EQ(makegraph(ring, 0), 1);
  std::string out = fakeconsole();
  ASSERT_GT(out.size(), 100u);
  std::string start = "Fatal: Dependency cycle: node0 -> node1 -> node2 -> ";
  std::string end = " -> ... -> node0\r\n";
  EXPECT_EQ(out.substr(0, start.size()), start);
  EXPECT_EQ(out.substr(out.size() - end.size()), end);
  EXPECT_LT(out.size(), 1100u);
}

TEST(times, SourceNameFollowsTheTargetOrItsDir) {
  for (const char* f : {"obj/main.c", "src/main.c", "main.c"}) fakewrite(f);
  std::string longdir(600, 'd');
  char ext[] = "c";
  extnode c{ext, nullptr, nullptr};
  const struct {
    const char* name;
    const char* dir;
    const char* source;
    bool found;
  } cases[] = {
      {"obj\\main.obj", "", "obj\\main.c", true},
      {"obj/main.obj", "", "obj/main.c", true},
      {"obj\\main.obj", "src\\", "src\\main.c", true},
      {"main.obj", "src/", "src/main.c", true},
      {"main", "", "main.c", true},
      {"longfilename.obj", "", "longfile.c", false},
      {"x.obj", longdir.c_str(), "", false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    uint32_t t = sourceage(k.name, k.dir, &c);
    EXPECT_STREQ(namebuf, k.source);
    EXPECT_EQ(t != 0, k.found);
  }
  // The target's own drive and directory count against the name buffer too: a long extension
  // after them names no file, and nothing is written past the buffer.
  std::string longext(470, 'e');
  extnode e{longext.data(), nullptr, nullptr};
  std::string target = "c:/" + std::string(63, 'a') + "/x.obj";
  EXPECT_EQ(sourceage(target.c_str(), "", &e), 0u);
  EXPECT_STREQ(namebuf, "");
}

TEST(times, FileAgeIsThePackedTimeAndTimeNowTheClock) {
  fakeadvance(3600);
  fakewrite("x.c");
  EXPECT_EQ(fileage("nothing.c"), 0u);
  EXPECT_EQ(fileage("X.C"), fakepacked(fakenow()));
  fakeadvance(120);
  EXPECT_EQ(timenow(), fakepacked(fakenow()));
  EXPECT_NE(timenow(), fileage("x.c"));
}

}  // namespace
}  // namespace dosmake
