// Unit tests of directives where a run cannot set the scene: an including file that is gone.
#include "reader/control.h"

#include <gtest/gtest.h>

#include <string>

#include "base/input.h"
#include "reader/interp.h"
#include "scratch.h"

namespace dosmake {
namespace {

using Control = scratchtest;

// The including file is reopened under the name it was read by; when that name no longer opens,
// the rest of the file cannot be read and the run ends, naming the file.
TEST_F(Control, IncludingFileThatCannotBeReopenedEndsTheRun) {
  write("a.mak", "!include \"" + dir + "/b.mak\"\nx = 1\n");
  write("b.mak", "\n");
  std::string gone = dir + "/gone.mak";
  outcome o = runcaught([&] {
    if (openfile((dir + "/a.mak").c_str())) process(gone.c_str());
  });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "Fatal " + gone + " 2: Unable to reopen file '" + gone + "'\r\n");
}

}  // namespace
}  // namespace dosmake
