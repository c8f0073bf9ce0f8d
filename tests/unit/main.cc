// The unit tests' entry: every test starts from the state a fresh process has, whatever ran
// before it in this process and in whatever order.
#include <gtest/gtest.h>

#include "doscmd/shell.h"
#include "driver/driver.h"

namespace {

struct freshstate : testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    dosmake::runreset();
    doscmd::shellreset();
  }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new freshstate);
  return RUN_ALL_TESTS();
}
