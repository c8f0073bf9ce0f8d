// The macro table: hashing, significant characters, replacement and the being-expanded flag.
#include "macros/table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/host.h"

namespace dosmake {
namespace {

TEST(Hashname, WorkedBuckets) {
  struct {
    const char* name;
    int bucket;
  } rows[] = {{"", 0}, {"A", 398}, {"CC", 997}, {"PATH", 471}, {"__MAKE__", 567}, {"\xff", 659}};
  for (auto& r : rows) EXPECT_EQ(hashname(r.name), r.bucket) << r.name;
}

TEST(Hashname, OnlyThirtyTwoCharactersCount) {
  std::string a(32, 'x'), b = a;
  a += "first";
  b += "second";
  EXPECT_EQ(hashname(a.c_str()), hashname(b.c_str()));
  EXPECT_EQ(samename(a.c_str(), b.c_str()), 1);
  EXPECT_EQ(samename("ab", "abc"), 0);
  EXPECT_EQ(samename("CC", "cc"), 0);
}

TEST(MacroTable, DefineReplacesAtHeadOfBucket) {
  define("CC", "first");
  define("CC", "second");
  macro* head = macbucket(997);
  ASSERT_NE(head, nullptr);
  EXPECT_STREQ(head->name, "CC");
  EXPECT_STREQ(head->value, "second");
  int same = 0;
  for (macro* m = head; m; m = m->next) same += samename(m->name, "CC");
  EXPECT_EQ(same, 1);
  EXPECT_EQ(isdef("cc"), 0);
  undefine("CC");
  EXPECT_EQ(isdef("CC"), 0);
  define("KEEP", "1");
  std::string said;
  concapture(&said);
  undefine("never-defined");
  concapture(nullptr);
  EXPECT_EQ(said, "");
  EXPECT_EQ(isdef("never-defined"), 0);
  EXPECT_STREQ(findmacro("KEEP")->value, "1");
  undefine("KEEP");
}

TEST(MacroTable, LongNamesAgreeingIn32AreOneMacro) {
  std::string a(40, 'n'), b = std::string(32, 'n') + "zzzzzzzz";
  define(a.c_str(), "1");
  define(b.c_str(), "2");
  EXPECT_EQ(isdef(a.c_str()), 1);
  EXPECT_STREQ(findmacro(a.c_str())->value, "2");
  undefine(a.c_str());
  EXPECT_EQ(isdef(b.c_str()), 0);
}

TEST(MacroTable, EmptyNameAndExpandingFlag) {
  define("", "empty");
  EXPECT_EQ(isdef(""), 1);
  macro* m = findmacro("");
  ASSERT_NE(m, nullptr);
  m->flags = MACEXPANDING;
  EXPECT_EQ(findmacro(""), nullptr);  // a macro being expanded is not found for expansion
  EXPECT_EQ(isdef(""), 1);            // but it still exists
  m->flags = 0;
  undefine("");
  EXPECT_EQ(isdef(""), 0);
}

// The record a scan of the name's bucket finds first.
macro* scanned(const char* name) {
  for (macro* m = macbucket(hashname(name)); m; m = m->next)
    if (samename(m->name, name)) return m;
  return nullptr;
}

// Random definitions and removals among names that crowd the buckets, some agreeing in their
// first 32 characters, some with bytes of 128 and more: every look-up answers as the scan of
// the bucket does, for a table that grows to thousands of macros and shrinks again.
TEST(MacroTable, LookupsAnswerAsTheBucketScan) {
  std::mt19937 rng(1225);
  std::vector<std::string> pool = {"", "\xff", "CC", "cc"};
  for (int i = 0; i < 4000; ++i) pool.push_back("M" + std::to_string(i));
  for (int i = 0; i < 200; ++i)
    pool.push_back(std::string(32, static_cast<char>('a' + i % 7)) + std::to_string(i));
  for (int i = 0; i < 200; ++i) pool.push_back("\x80\xe9" + std::to_string(i));
  for (int step = 0; step < 40000; ++step) {
    const std::string& name = pool[rng() % pool.size()];
    unsigned op = rng() % 100;
    if (op < (step < 20000 ? 60u : 20u)) {
      define(name.c_str(), "v");
    } else if (op < 90) {
      undefine(name.c_str());
    } else if (macro* m = scanned(name.c_str())) {
      m->flags ^= MACEXPANDING;
    }
    const std::string& probe = pool[rng() % pool.size()];
    macro* want = scanned(probe.c_str());
    ASSERT_EQ(isdef(probe.c_str()), want ? 1 : 0) << step;
    ASSERT_EQ(findmacro(probe.c_str()), want && !(want->flags & MACEXPANDING) ? want : nullptr)
        << step;
  }
}

TEST(Builtins, MakedirIsTheOwnPathsDirectory) {
  // The program's path as the start recorded it; a start that could learn none, or only a bare
  // name, leaves MAKEDIR empty.
  struct {
    const char* own;
    const char* dir;
  } rows[] = {{"/usr/local/bin/dosmake", "\\usr\\local\\bin"},
              {"/dosmake", "\\"},
              {"c:\\dosmake.exe", "c:\\"},
              {"c:\\bc\\bin\\dosmake.exe", "c:\\bc\\bin"},
              {"dosmake", ""},
              {"", ""}};
  for (auto& r : rows) {
    hostrecord(r.own, nullptr, "/", nullptr);
    const char* dir = builtinvalue("MAKEDIR");
    ASSERT_NE(dir, nullptr) << r.own;
    EXPECT_STREQ(dir, r.dir) << r.own;
  }
  hostforget();
}

}  // namespace
}  // namespace dosmake
