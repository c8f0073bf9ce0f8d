// The source name of an implicit rule for a target named with a drive, which only the real host
// can tell: POSIX has no drives, Windows has the current one. The engine's other decisions are
// tested on the fake host.
#include <gtest/gtest.h>

#include <string>

#include "engine/locate.h"
#include "macros/expand.h"
#include "scratch.h"

namespace dosmake {
namespace {

class maketest : public scratchtest {};

TEST_F(maketest, SourceNameOfATargetWithADrive) {
  write("main.c", "main.c");
#ifndef _WIN32
  const std::string target = "c:main.obj", source = "c:main.c";
  const bool found = false;  // no drive here: a name in no directory
#else
  const std::string target = dir.substr(0, 2) + "main.obj", source = dir.substr(0, 2) + "main.c";
  const bool found = true;  // the drive is real: the current one
#endif
  char ext[] = "c";
  extnode c{ext, nullptr, nullptr};
  uint32_t t = sourceage(target.c_str(), "", &c);
  EXPECT_STREQ(namebuf, source.c_str());
  EXPECT_EQ(t != 0, found);
}

}  // namespace
}  // namespace dosmake
