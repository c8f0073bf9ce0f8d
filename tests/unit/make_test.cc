// The update engine: cycles named whole, the source name of an implicit rule, and the
// timestamps.
#include "engine/make.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/flags.h"
#include "engine/locate.h"
#include "engine/times.h"
#include "macros/expand.h"
#include "objwriter.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/host.h"
#include "scratch.h"

namespace dosmake {
namespace {

class maketest : public scratchtest {
 protected:
  void SetUp() override {
    scratchtest::SetUp();
    noexecflag = silentflag = traceflag = autodepflag = 0;
  }
  void TearDown() override {
    noexecflag = silentflag = traceflag = 0;
    scratchtest::TearDown();
  }

  // Writes a file holding its own name, with the given modification time.
  static void write(const std::string& name, time_t mtime) {
    scratchtest::write(name, name);
    settime(name, mtime);
  }
};

// A graph of names with one list of dependency names each: {"a", {"b"}}, {"b", {"a"}}.
struct shape {
  const char* name;
  std::vector<int> deps;  // indices
};

outcome makegraph(const std::vector<shape>& shapes, int first) {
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
  return runcaught([&] { make(&files[first]); });
}

TEST_F(maketest, ACycleEndsTheRunNamingTheChain) {
  write("leaf", 1000000000);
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
    outcome o = makegraph(c.graph, 0);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.status, 1);
  }
}

TEST_F(maketest, ASharedDependencyIsNoCycle) {
  write("leaf", 1000000000);
  // a needs b and c, both need leaf; leaf is reached twice and made once.
  outcome o = makegraph({{"a", {1, 2}}, {"b", {3}}, {"c", {3}}, {"leaf", {}}}, 0);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.status, -1);
  // The walk ends at a self-link, so the cycle behind it is never entered.
  o = makegraph({{"x", {3, 0, 1}}, {"y", {2}}, {"z", {1}}, {"leaf", {}}}, 0);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.status, -1);
}

TEST_F(maketest, AVeryLongCycleIsShownByItsEnds) {
  std::vector<shape> ring;
  std::vector<std::string> names;
  const int n = 5000;
  names.reserve(n);
  for (int i = 0; i < n; i++) names.push_back("node" + std::to_string(i));
  for (int i = 0; i < n; i++) ring.push_back({names[i].c_str(), {(i + 1) % n}});
  outcome o = makegraph(ring, 0);
  EXPECT_EQ(o.status, 1);
  ASSERT_GT(o.out.size(), 100u);
  std::string start = "Fatal: Dependency cycle: node0 -> node1 -> node2 -> ";
  std::string end = " -> ... -> node0\r\n";
  EXPECT_EQ(o.out.substr(0, start.size()), start);
  EXPECT_EQ(o.out.substr(o.out.size() - end.size()), end);
  EXPECT_LT(o.out.size(), 1100u);
}

TEST_F(maketest, SourceNameFollowsTheTargetOrItsDir) {
  write("obj/main.c", 1000000000);
  write("src/main.c", 1000000000);
  write("main.c", 1000000000);
  std::string longdir(600, 'd');
#ifdef _WIN32
  const std::string here = dir.substr(0, 2) + "main.obj", heresource = dir.substr(0, 2) + "main.c";
#endif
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
#ifndef _WIN32
      {"c:main.obj", "", "c:main.c", false},  // no drive here: a name in no directory
#else
      {here.c_str(), "", heresource.c_str(), true},  // the drive is real: the current one
#endif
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

TEST_F(maketest, FileAgeIsThePackedTime) {
  write("x.c", 1000000000);
  EXPECT_EQ(fileage("nothing.c"), 0u);
  EXPECT_EQ(fileage("X.C"), objwriter::standardtime(1000000000));
  uint32_t before = clocknow();
  uint32_t now = timenow();
  EXPECT_GE(now, before);
  EXPECT_LE(now - before, 2u);
}

}  // namespace
}  // namespace dosmake
