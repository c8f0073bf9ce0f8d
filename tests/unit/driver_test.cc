// The run's start: where "builtins.mak" is looked for.
#include "driver/driver.h"

#include <gtest/gtest.h>

#include "macros/table.h"
#include "platform/host.h"
#include "scratch.h"

namespace dosmake {
namespace {

class drivertest : public scratchtest {
 protected:
  void TearDown() override {
    sethostversion(6);
    scratchtest::TearDown();
  }
};

TEST_F(drivertest, BuiltinsBesideTheProgramOnlyFromVersion3) {
  // Before version 3 a program cannot learn its own path, so only the current directory counts.
  write("bin/builtins.mak", "BESIDE2 = 1\n");
  sethostversion(2);
  readbuiltins("bin/dosmake");
  EXPECT_FALSE(isdef("BESIDE2"));

  write("bin/builtins.mak", "BESIDE3 = 1\n");
  sethostversion(3);
  readbuiltins("bin/dosmake");
  EXPECT_TRUE(isdef("BESIDE3"));

  // The current directory's file wins whatever the version.
  write("builtins.mak", "HERE = 1\n");
  write("bin/builtins.mak", "NOTBESIDE = 1\n");
  sethostversion(2);
  readbuiltins("bin/dosmake");
  EXPECT_TRUE(isdef("HERE"));
  EXPECT_FALSE(isdef("NOTBESIDE"));
}

}  // namespace
}  // namespace dosmake
