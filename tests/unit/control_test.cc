// Unit tests of directives where a run cannot set the scene: an including file that is gone.
#include "reader/control.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/input.h"
#include "reader/interp.h"

namespace dosmake {
namespace {

std::string tempdir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/dosmake-control-XXXXXX";
  if (!mkdtemp(templ.data())) ADD_FAILURE() << "mkdtemp failed";
  return templ;
}

void writefile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string readfile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The including file is reopened under the name it was read by; when that name no longer opens,
// the rest of the file cannot be read and the run ends, naming the file.
TEST(ControlDeathTest, IncludingFileThatCannotBeReopenedEndsTheRun) {
  std::string dir = tempdir();
  writefile(dir + "/a.mak", "!include \"" + dir + "/b.mak\"\nx = 1\n");
  writefile(dir + "/b.mak", "\n");
  std::string outpath = dir + "/out";
  std::string gone = dir + "/gone.mak";
  EXPECT_EXIT(
      {
        int fd = open(outpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        if (openfile((dir + "/a.mak").c_str())) process(gone.c_str());
        _exit(0);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(readfile(outpath), "Fatal " + gone + " 2: Unable to reopen file '" + gone + "'\r\n");
  unlink((dir + "/a.mak").c_str());
  unlink((dir + "/b.mak").c_str());
  unlink(outpath.c_str());
  rmdir(dir.c_str());
}

}  // namespace
}  // namespace dosmake
