// The program search of one run on the fake host while its commands change the directories on
// PATH: each command starts what is there when it comes, whatever the command before made,
// removed or replaced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakehost.h"
#include "fakerun.h"

namespace dosmake {
namespace {

TEST(search, EachCommandFindsWhatTheOneBeforeLeft) {
  struct step {
    std::vector<std::string> make, remove;  // what the command before does to the disk
    fakelaunch started;                     // what "tool N" then starts
  };
  const step steps[] = {
      {{}, {}, {"bin2\\tool.exe", "0"}},
      // Made earlier on PATH, then in the current directory, which comes first.
      {{"bin1\\tool.com"}, {}, {"bin1\\tool.com", "1"}},
      {{"tool.bat"}, {}, {"doscmd", "/c tool 2"}},
      {{}, {"tool.bat"}, {"bin1\\tool.com", "3"}},
      // Replaced by a batch file in another letter case, then by an .exe beside it.
      {{"bin1\\TOOL.BAT"}, {"bin1\\tool.com"}, {"doscmd", "/c tool 4"}},
      {{"bin1\\Tool.Exe"}, {}, {"bin1\\tool.exe", "5"}},
      {{}, {"bin1\\Tool.Exe", "bin1\\TOOL.BAT"}, {"bin2\\tool.exe", "6"}},
      // Gone from every directory: the run ends at that command.
      {{}, {"bin2\\tool.exe"}, {}},
  };
  fakereset();
  std::string makefile = "all:\n";
  std::vector<fakelaunch> want;
  std::string out = SIGNON + MEMORY;
  for (size_t i = 0; i < std::size(steps); ++i) {
    const step& s = steps[i];
    std::string change = "change" + std::to_string(i) + ".exe";
    fakewrite(change);
    fakeanswer(change, [&s](const std::string&) {
      for (const std::string& f : s.make) fakewrite(f);
      for (const std::string& f : s.remove) fakeremove(f);
      return 0;
    });
    makefile += "\tchange" + std::to_string(i) + "\n\ttool " + std::to_string(i) + "\n";
    out += "\tchange" + std::to_string(i) + "\r\n\ttool " + std::to_string(i) + "\r\n";
    want.push_back({change, ""});
    if (!s.started.program.empty()) want.push_back(s.started);
  }
  fakewrite("makefile", makefile);
  fakewrite("doscmd");
  fakewrite("bin2\\tool.exe");
  fakerun r = runmake({}, {"PATH=bin1;bin2", "COMSPEC=doscmd"});
  EXPECT_EQ(r.launches, want);
  EXPECT_EQ(r.out, out + "Fatal: Unable to execute command: tool\r\n");
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace dosmake
