// The program search while the directories on PATH change between commands: what the previous
// command, or anyone else, made, removed, renamed or replaced is found or missed at the next
// search exactly as a search with nothing cached would, and the start runs the program found.
// A POSIX host's: its names are case-sensitive and the search answers from cached listings.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "doscmd/env.h"
#include "doscmd/shell.h"
#include "exec/program.h"
#include "platform/files.h"
#include "platform/launch.h"
#ifndef _WIN32
#include "platform/namehost.h"
#include "platform/names_posix.h"
#endif
#include "scratch.h"

namespace dosmake {
namespace {

#ifndef _WIN32

class Programsearch : public scratchtest {
 protected:
  void SetUp() override {
    scratchtest::SetUp();
    // The helper that carries out a step as a command the make ran: it runs step.sh.
    write("helper/run", "#!/bin/sh\nPATH=/usr/bin:/bin\n. helper/step.sh\n", true);
  }
  void TearDown() override {
    namenotify(true);
    nameprobes(-1);
    scratchtest::TearDown();
  }

  // Carries out the shell text as a command would (a launch, after which the make is told that
  // directories may have changed), or as another process would, telling the make nothing.
  void change(const std::string& text, bool bycommand) {
    if (bycommand) {
      write("helper/step.sh", text);
      ASSERT_EQ(hostlaunch("helper/run.exe", ""), 0);
    } else {
      ASSERT_EQ(std::system(text.c_str()), 0);
    }
  }
};

// The spelling of PATH's first directory in a candidate: "@" in a row.
std::string spelled(const char* text, const std::string& first) {
  std::string s = text;
  if (size_t at = s.find('@'); at != std::string::npos) s.replace(at, 1, first);
  return s;
}

TEST_F(Programsearch, FindsWhatIsThereAtEachCommand) {
  struct step {
    const char* change;  // shell text
    bool bycommand;      // made by the command before, else by another process
    const char* found;   // the candidate for "tool", null when none
    bool interp;         // whether it goes to the interpreter
    const char* host;    // the file the start runs (programs only)
  };
  const step steps[] = {
      {"", true, "bin2\\tool.exe", false, "bin2/tool"},
      // A program appears earlier on PATH, then in the current directory, which comes first.
      {"touch bin1/tool.com", true, "@\\tool.com", false, "bin1/tool.com"},
      {"touch tool.bat", true, "tool", true, nullptr},
      {"rm tool.bat", false, "@\\tool.com", false, "bin1/tool.com"},
      // Replaced by a batch file, in another letter case; then an .exe is added before it.
      {"mv bin1/tool.com bin1/TOOL.BAT", true, "@\\tool", true, nullptr},
      {"touch bin1/Tool.Exe", true, "@\\tool.exe", false, "bin1/Tool.Exe"},
      // Two entries that differ only in case: the first in byte order.
      {"touch bin1/tool.COM bin1/TOOL.com", true, "@\\tool.com", false, "bin1/TOOL.com"},
      {"rm bin1/TOOL.com", true, "@\\tool.com", false, "bin1/tool.COM"},
      {"rm bin1/tool.COM bin1/Tool.Exe bin1/TOOL.BAT", true, "bin2\\tool.exe", false, "bin2/tool"},
      // A host program that is no longer executable is no program; one that is again, is.
      {"chmod -x bin2/tool", false, nullptr, false, nullptr},
      {"chmod +x bin2/tool", true, "bin2\\tool.exe", false, "bin2/tool"},
      // A link whose target is made elsewhere: the directory on PATH itself does not change.
      {"ln -s ../elsewhere/t bin1/tool.com", true, "bin2\\tool.exe", false, "bin2/tool"},
      {"mkdir elsewhere && touch elsewhere/t", false, "@\\tool.com", false, "bin1/tool.com"},
      // The directory replaced by another of the same name, then removed.
      {"mv bin1 old && mkdir bin1 && touch bin1/tool.exe", true, "@\\tool.exe", false,
       "bin1/tool.exe"},
      {"rm -r bin1 old", true, "bin2\\tool.exe", false, "bin2/tool"},
      // Made again and changed twice within the same second.
      {"mkdir bin1 && touch bin1/other", true, "bin2\\tool.exe", false, "bin2/tool"},
      {"touch bin1/tool.com", false, "@\\tool.com", false, "bin1/tool.com"},
      {"rm bin1/tool.com && mkdir bin1/tool.com", true, "@\\tool.com", false, "bin1/tool.com"},
  };
  // With change notification and with re-reading by the directory's time; PATH's first
  // directory named as it is and in another letter case.
  for (bool notify : {true, false}) {
    for (const std::string first : {"bin1", "BIN1"}) {
      SCOPED_TRACE(first + (notify ? ", notified" : ", read again"));
      filesreset();
      namenotify(notify);
      ASSERT_EQ(std::system("rm -rf bin1 bin2 old elsewhere tool.bat"), 0);
      write("bin1/x", "");
      write("bin2/tool", "#!/bin/sh\n", true);
      setenvlist({"PATH=" + first + ";bin2"});
      for (const step& s : steps) {
        SCOPED_TRACE(s.change);
        if (*s.change) change(s.change, s.bycommand);
        interpflag = false;
        const char* got = findprogram("tool");
        EXPECT_EQ(got ? std::string(got) : "(none)", s.found ? spelled(s.found, first) : "(none)");
        EXPECT_EQ(interpflag, s.interp);
        if (got && s.host) {
          char host[4096];
          ASSERT_TRUE(programhost(got, host, sizeof host));
          EXPECT_STREQ(host, s.host);
        }
      }
    }
  }
}

TEST_F(Programsearch, TheStartRunsTheProgramJustFound) {
  // Each program writes its name; what it wrote is the program the search found, also when
  // the previous command replaced the one found before.
  write("bin2/tool", "#!/bin/sh\necho bin2/tool > out\n", true);
  setenvlist({"PATH=bin1;bin2"});
  EXPECT_EQ(runprogram("tool", "", false), 0);
  EXPECT_EQ(readall("out"), "bin2/tool\n");
  write("helper/step.sh",
        "mkdir bin1 && printf '#!/bin/sh\\necho bin1/Tool > out\\n' >bin1/Tool"
        " && chmod +x bin1/Tool\n");
  EXPECT_EQ(runprogram("helper/run", "", false), 0);
  EXPECT_EQ(runprogram("tool", "", false), 0);
  EXPECT_EQ(readall("out"), "bin1/Tool\n");
  write("helper/step.sh", "rm bin1/Tool\n");
  EXPECT_EQ(runprogram("helper/run", "", false), 0);
  EXPECT_EQ(runprogram("tool", "", false), 0);
  EXPECT_EQ(readall("out"), "bin2/tool\n");
  // The name the search found last, once its file went, is started by its mapped name.
  EXPECT_STREQ(findprogram("tool"), "bin2\\tool.exe");
  ASSERT_EQ(unlink("bin2/tool"), 0);
  namecachedrop();
  char host[4096];
  ASSERT_TRUE(programhost("bin2\\tool.exe", host, sizeof host));
  EXPECT_STREQ(host, "bin2/tool.exe");
}

TEST_F(Programsearch, TheInterpreterFindsWhatTheCommandBeforeMade) {
  write("bin2/tool", "#!/bin/sh\necho bin2 > out\n", true);
  setenvlist({"PATH=bin1;bin2"});
  doscmd::envinit(envp.data());
  // The interpreter's command line, run as written.
  const auto run = [](const char* text) {
    char line[64];
    std::strcpy(line, text);
    return doscmd::runcommand(line, nullptr, false);
  };
  EXPECT_EQ(run("tool"), 0);
  EXPECT_EQ(readall("out"), "bin2\n");
  write("helper/step.sh", "mkdir bin1 && printf '@echo bin1>out\\r\\n' > bin1/TOOL.BAT\n");
  EXPECT_EQ(run("helper\\run"), 0);
  EXPECT_EQ(run("tool"), 0);
  EXPECT_EQ(readall("out"), "bin1\r\n");
  write("helper/step.sh", "rm bin1/TOOL.BAT\n");
  EXPECT_EQ(run("helper\\run"), 0);
  EXPECT_EQ(run("tool"), 0);
  EXPECT_EQ(readall("out"), "bin2\n");
}

#endif

}  // namespace
}  // namespace dosmake
