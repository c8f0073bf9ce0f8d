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

const file top = {"file", "top\r\n"};
const file sub = {"SUB/FILE", "in sub\r\n"};

TEST(CurDir, CdHoldsForTheCommandsAfterIt) {
  row rows[] = {
      {.makefile = "all:\n\tcd sub\n\ttype file\n",
       .files = {top, sub},
       .out = memline() + "\tcd sub\r\n\ttype file\r\nin sub\r\n"},
      // From a batch file too, and for the next target's commands.
      {.makefile = "all: a b\na:\n\tgo\nb:\n\ttype file\n\tcd ..\n\ttype file\n",
       .files = {top, sub, {"go.bat", "@cd sub\r\n"}},
       .out = memline() + "\tgo\r\n\ttype file\r\nin sub\r\n\tcd ..\r\n\ttype file\r\ntop\r\n"},
      // A host program started next runs there as well.
      {.makefile = "all:\n\tcd sub\n\twhere\n",
       .files = {sub, tool("SUB/where")},
       .out = memline() + "\tcd sub\r\n\twhere\r\nin sub\n"},
      // A failed cd leaves the directory as it was.
      {.makefile = "all:\n\t-cd nosuch\n\ttype file\n",
       .files = {top},
       .out = memline() + "\t-cd nosuch\r\nInvalid directory\r\n\ttype file\r\ntop\r\n"},
  };
  for (const row& r : rows) check(r);
}

TEST(CurDir, TheMakeLooksUpNamesInTheNewDirectory) {
  row rows[] = {
      // made.txt exists only in sub: found there, so the target in sub is up to date.
      {.makefile = "all: first second\nfirst:\n\tcd sub\nsecond: made.txt\n\ttype made.txt\n",
       .files = {{"SUB/MADE.TXT", "made\r\n", T1}, {"SUB/SECOND", "", T2}},
       .out = memline() + "\tcd sub\r\n"},
      {.makefile = "all: first second\nfirst:\n\tcd sub\nsecond: made.txt\n\ttype made.txt\n",
       .files = {{"SUB/MADE.TXT", "made\r\n", T2}, {"SUB/SECOND", "", T1}},
       .out = memline() + "\tcd sub\r\n\ttype made.txt\r\nmade\r\n"},
      // A name looked up in the old directory is looked up afresh in the new one: .\made.txt
      // finds the top's MADE.TXT, made.txt after the cd finds sub's Made.Txt.
      {.makefile =
           "all: first second\nfirst: .\\made.txt\n\tcd sub\nsecond: made.txt\n\ttype made.txt\n",
       .files = {{"MADE.TXT", "top\r\n", T1},
                 {"SUB/Made.Txt", "sub\r\n", T3},
                 {"SUB/SECOND", "", T2}},
       .out = memline() + "\tcd sub\r\n\ttype made.txt\r\nsub\r\n"},
      // Without the cd it is not there.
      {.makefile = "all: first second\nfirst:\n\techo here\nsecond: made.txt\n\ttype made.txt\n",
       .files = {{"SUB/MADE.TXT", "made\r\n", T2}},
       .out = memline() + "\techo here\r\nhere\r\nFatal: 'made.txt' does not exist - don't know "
                          "how to make it\r\n",
       .status = 1},
  };
  for (const row& r : rows) check(r);
}

TEST(CurDir, WhatIsNotTaken) {
  row rows[] = {
      // The interpreter's directory is gone by its end: the make stays where it was.
      {.posix = "Windows removes neither a running program's file nor the current directory of "
                "a running program",
       .makefile = "all:\n\tgone\n\ttype file\n",
       .files = {top,
                 {"GONE/KEEP", ""},
                 {"gone.bat", "@cd gone\r\n@del keep\r\n@rmself\r\n"},
                 tool("GONE/rmself")},
       .out = memline() + "\tgone\r\n\ttype file\r\ntop\r\n",
       .absent = {"GONE"}},
      // Another interpreter named by COMSPEC, even one that runs doscmd in its turn, leaves the
      // directory alone.
      {.makefile = "all:\n\tcd sub\n\ttype file\n",
       .files = {top, sub, tool("shim")},
       .env = {"COMSPEC=shim", "DOSCMD={doscmd}"},
       .out = memline() + "\tcd sub\r\n\ttype file\r\ntop\r\n"},
  };
  for (const row& r : rows) check(r);
}

// The channel goes to the command interpreter alone, and the make takes a directory only from
// the process it started. A program started by another interpreter (a script, or a program of
// another kind) sees nothing of the channel and moves nobody's directory, even one that writes
// the report that the interpreter writes at its end.
TEST(CurDir, OnlyTheInterpreterItselfReports) {
  const std::string why =
      "a script as the interpreter, and descriptors handed on, need a POSIX host";
  const file wheres[] = {tool("SUB/where"), tool("where", "say top")};
  const file script = {"interp", "#!/bin/sh\n./peek\n./tell SUB\n", 0, true};
  row rows[] = {
      {.posix = why,
       .makefile = "all:\n\tcd sub\n\twhere\n",
       .files = {wheres[0], wheres[1], script, tool("peek", "peekfds"), tool("tell")},
       .env = {"COMSPEC=interp"},
       .out = memline() + "\tcd sub\r\nnone\nno socket\n\twhere\r\ntop\n"},
      // A program of its own kind, which starts another in its turn.
      {.posix = why,
       .makefile = "all:\n\tcd sub\n\twhere\n",
       .files = {wheres[0], wheres[1], tool("shim"), tool("teller", "tell SUB")},
       .env = {"COMSPEC=shim", "DOSCMD=teller"},
       .out = memline() + "\tcd sub\r\n\twhere\r\ntop\n"},
      // One that carries the interpreter's mark gets the channel, and the program it starts
      // inherits it: that program's report is not taken.
      {.posix = why,
       .makefile = "all:\n\tcd sub\n\twhere\n",
       .files = {wheres[0], wheres[1], markedtool("shim"), tool("teller", "tell SUB")},
       .env = {"COMSPEC=shim", "DOSCMD=teller"},
       .out = memline() + "\tcd sub\r\n\twhere\r\ntop\n"},
      // Its own report is.
      {.posix = why,
       .makefile = "all:\n\tcd sub\n\twhere\n",
       .files = {wheres[0], wheres[1], markedtool("teller", "tell SUB")},
       .env = {"COMSPEC=teller"},
       .out = memline() + "\tcd sub\r\n\twhere\r\nin sub\n"},
  };
  for (const row& r : rows) check(r);
}

// The target of a failed or interrupted command is the one it named at its launch, even when
// the command changed the directory before it ended.
TEST(CurDir, FailedTargetKeepsItsPathAtTheLaunch) {
  row rows[] = {
      {.makefile = "t.out:\n\tmk\n",
       .files = {{"SUB/T.OUT", "old\r\n"},
                 {"mk.bat", "@echo x>t.out\r\n@cd sub\r\n@ren nosuch x\r\n"}},
       .out =
           memline() +
           "\tmk\r\nDuplicate file name or file not found\r\n\r\n** error 1 ** deleting t.out\r\n",
       .status = 1,
       .present = {"SUB/T.OUT"},
       .absent = {"t.out"}},
      // Ended by Ctrl-C in sub: the run ends silently, the half-made target goes.
      {.makefile = "t.out:\n\tmk\n",
       .files = {{"SUB/T.OUT", "old\r\n"},
                 {"mk.bat", "@echo x>t.out\r\n@cd sub\r\n@intr\r\n"},
                 tool("SUB/intr")},
       .out = memline() + "\tmk\r\n",
       .status = 1,
       .present = {"SUB/T.OUT"},
       .absent = {"t.out"}},
  };
  for (const row& r : rows) check(r);
}

// The interpreter's line arrives with its quotes and blanks; the programs it starts see no
// trace of the channel.
TEST(CurDir, TheLineArrivesWholeTheChannelGoesNoFurther) {
  row rows[] = {
      {.makefile = "all:\n\techo \"x\" y \"a b\"\n",
       .out = memline() + "\techo \"x\" y \"a b\"\r\n\"x\" y \"a b\"\r\n"},
      // A condition on an empty macro keeps its quotes, as the interpreter needs them.
      {.makefile = "DOSMAKE_EXTENSIONS = 1\nall:\n\tif \"$(CFG)\"==\"\" echo no config\n",
       .out = memline() + "\tif \"\"==\"\" echo no config\r\nno config\r\n"},
      {.makefile =
           "DOSMAKE_EXTENSIONS = 1\nCFG = dbg\nall:\n\tif \"$(CFG)\"==\"\" echo no config\n",
       .out = memline() + "\tif \"dbg\"==\"\" echo no config\r\n"},
      {.makefile = "all:\n\tprobe\n",
       .files = {{"probe.bat", "@peek\r\n"}, tool("peek", "peekfds")},
       .out = memline() + "\tprobe\r\nnone\nno socket\n"},
      // A channel named in the environment by hand reaches nobody.
      {.makefile = "all:\n\tpeek\n\tprobe\n",
       .files = {{"probe.bat", "@peek\r\n"}, tool("peek")},
       .env = {"DOSMAKE_CHANNEL=0:1"},
       .out = memline() + "\tpeek\r\nnone\n\tprobe\r\nnone\n"},
  };
  for (const row& r : rows) check(r);
}

}  // namespace
}  // namespace e2e
