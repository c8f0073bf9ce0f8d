// The switch of the extended dialect: which values turn it on, and how the table keeps it.
#include "macros/dialect.h"

#include <gtest/gtest.h>

#include "macros/table.h"

namespace dosmake {
namespace {

TEST(Switchvalue, TrimmedValueNeitherEmptyNorZero) {
  struct {
    const char* value;
    int on;
  } rows[] = {{"", 0},   {"0", 0},  {" 0 ", 0}, {"\t0\t", 0}, {"  ", 0},  {"1", 1},
              {"00", 1}, {"0x", 1}, {"yes", 1}, {" 1", 1},    {"0 0", 1}, {"-0", 1}};
  for (auto& r : rows) EXPECT_EQ(switchvalue(r.value), r.on) << '"' << r.value << '"';
}

TEST(Switch, FollowsTheMacroAndFreezesForMaking) {
  EXPECT_EQ(extended(), 0);
  define(SWITCHNAME, "1");
  EXPECT_EQ(extended(), 1);
  EXPECT_EQ(extmaking(), 0);
  endreading();
  EXPECT_EQ(extmaking(), 1);
  define(SWITCHNAME, " 0");
  EXPECT_EQ(extended(), 0);
  EXPECT_EQ(extmaking(), 1);
  define(SWITCHNAME, "on");
  undefine(SWITCHNAME);
  EXPECT_EQ(extended(), 0);
  endreading();
  EXPECT_EQ(extmaking(), 0);
}

}  // namespace
}  // namespace dosmake
