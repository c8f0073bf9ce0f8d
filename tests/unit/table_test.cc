// The macro table: hashing, significant characters, replacement and the being-expanded flag.
#include "macros/table.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"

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

}  // namespace
}  // namespace dosmake
