// The entry of the tests on the fake host: every test starts on an empty disk at the same hour,
// with the make's modules as in a fresh process.
#include <gtest/gtest.h>

#include "driver/driver.h"
#include "fakehost.h"

namespace {

struct freshstate : testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    dosmake::fakereset();
    dosmake::runreset();
  }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new freshstate);
  return RUN_ALL_TESTS();
}
