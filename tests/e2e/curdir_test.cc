// One current directory for the make and its commands end to end: a cd run by the command
// interpreter holds for the commands after it and for the make's own look-ups; a directory gone
// by the end is not taken; another interpreter leaves the directory alone; the interpreter gets
// its line with its quotes, and nothing of the channel reaches the programs it starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

struct row {
  std::string makefile;
  std::vector<file> files;
  std::string out;  // what follows the memory line
  int status = 0;
  std::vector<std::string> present = {};
  std::vector<std::string> absent = {};
  std::vector<std::string> env = {};
};

void check(const row& r) {
  SCOPED_TRACE(r.makefile);
  sandbox box(r.files);
  box.write("makefile", r.makefile);
  std::vector<std::string> env = r.env;
  for (std::string& e : env)
    if (e == "DOSCMD") e = "DOSCMD=" + program("doscmd");
  result got = box.run({}, env);
  EXPECT_EQ(got.out, SIGNON + memline() + r.out);
  EXPECT_EQ(got.status, r.status);
  for (const std::string& name : r.present) EXPECT_TRUE(box.exists(name)) << name;
  for (const std::string& name : r.absent) EXPECT_FALSE(box.exists(name)) << name;
}

const file top = {"file", "top\r\n"};
const file sub = {"SUB/FILE", "in sub\r\n"};

TEST(CurDir, CdHoldsForTheCommandsAfterIt) {
  row rows[] = {
      {"all:\n\tcd sub\n\ttype file\n", {top, sub}, "\tcd sub\r\n\ttype file\r\nin sub\r\n"},
      // From a batch file too, and for the next target's commands.
      {"all: a b\na:\n\tgo\nb:\n\ttype file\n\tcd ..\n\ttype file\n",
       {top, sub, {"go.bat", "@cd sub\r\n"}},
       "\tgo\r\n\ttype file\r\nin sub\r\n\tcd ..\r\n\ttype file\r\ntop\r\n"},
      // A host program started next runs there as well.
      {"all:\n\tcd sub\n\twhere\n",
       {sub, {"SUB/where", "#!/bin/sh\necho in sub\n", T0, true}},
       "\tcd sub\r\n\twhere\r\nin sub\n"},
      // A failed cd leaves the directory as it was.
      {"all:\n\t-cd nosuch\n\ttype file\n",
       {top},
       "\t-cd nosuch\r\nInvalid directory\r\n\ttype file\r\ntop\r\n"},
  };
  for (const row& r : rows) check(r);
}

TEST(CurDir, TheMakeLooksUpNamesInTheNewDirectory) {
  row rows[] = {
      // made.txt exists only in sub: found there, so the target in sub is up to date.
      {"all: first second\nfirst:\n\tcd sub\nsecond: made.txt\n\ttype made.txt\n",
       {{"SUB/MADE.TXT", "made\r\n", T1}, {"SUB/SECOND", "", T2}},
       "\tcd sub\r\n"},
      {"all: first second\nfirst:\n\tcd sub\nsecond: made.txt\n\ttype made.txt\n",
       {{"SUB/MADE.TXT", "made\r\n", T2}, {"SUB/SECOND", "", T1}},
       "\tcd sub\r\n\ttype made.txt\r\nmade\r\n"},
      // Without the cd it is not there.
      {"all: first second\nfirst:\n\techo here\nsecond: made.txt\n\ttype made.txt\n",
       {{"SUB/MADE.TXT", "made\r\n", T2}},
       "\techo here\r\nhere\r\nFatal: 'made.txt' does not exist - don't know how to make it\r\n",
       1},
  };
  for (const row& r : rows) check(r);
}

TEST(CurDir, WhatIsNotTaken) {
  row rows[] = {
      // The interpreter's directory is gone by its end: the make stays where it was.
      {"all:\n\tgone\n\ttype file\n",
       {top,
        {"GONE/KEEP", ""},
        {"gone.bat", "@cd gone\r\n@del keep\r\n@rmself\r\n"},
        {"GONE/rmself", "#!/bin/sh\nrm -f rmself && rmdir ../GONE\n", T0, true}},
       "\tgone\r\n\ttype file\r\ntop\r\n",
       0,
       {},
       {"GONE"}},
      // Another interpreter named by COMSPEC, even one that runs doscmd in its turn, leaves the
      // directory alone.
      {"all:\n\tcd sub\n\ttype file\n",
       {top, sub, {"shim", "#!/bin/sh\n\"$DOSCMD\" \"$@\"\n", T0, true}},
       "\tcd sub\r\n\ttype file\r\ntop\r\n",
       0,
       {},
       {},
       {"COMSPEC=shim", "DOSCMD"}},
  };
  for (const row& r : rows) check(r);
}

// The target of a failed command is the one it named at its launch, even when the command
// changed the directory before it failed.
TEST(CurDir, FailedTargetKeepsItsPathAtTheLaunch) {
  row r = {"t.out:\n\tmk\n",
           {{"SUB/T.OUT", "old\r\n"}, {"mk.bat", "@echo x>t.out\r\n@cd sub\r\n@ren nosuch x\r\n"}},
           "\tmk\r\nDuplicate file name or file not found\r\n\r\n** error 1 ** deleting t.out\r\n",
           1,
           {"SUB/T.OUT"},
           {"t.out"}};
  check(r);
}

// The interpreter's line arrives with its quotes and blanks; the programs it starts see no
// trace of the channel.
TEST(CurDir, TheLineArrivesWholeTheChannelGoesNoFurther) {
  row rows[] = {
      {"all:\n\techo \"x\" y \"a b\"\n", {}, "\techo \"x\" y \"a b\"\r\n\"x\" y \"a b\"\r\n"},
      {"all:\n\tprobe\n",
       {{"probe.bat", "@peek\r\n"},
        {"peek",
         "#!/bin/sh\necho ${DOSMAKE_CHANNEL-none}\n"
         "ls -l /proc/$$/fd | grep -q socket && echo socket || echo no socket\n",
         T0, true}},
       "\tprobe\r\nnone\nno socket\n"},
      // A channel named in the environment by hand reaches nobody.
      {"all:\n\tpeek\n\tprobe\n",
       {{"probe.bat", "@peek\r\n"},
        {"peek", "#!/bin/sh\necho ${DOSMAKE_CHANNEL-none}\n", T0, true}},
       "\tpeek\r\nnone\n\tprobe\r\nnone\n",
       0,
       {},
       {},
       {"DOSMAKE_CHANNEL=0:1"}},
  };
  for (const row& r : rows) check(r);
}

}  // namespace
}  // namespace e2e
