// End-to-end tests of batching in the extended dialect: the compiles of one implicit rule joined
// into one command, split where the line buffer ends, run before anything that must come after
// them, and what a failed or abandoned batch leaves behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// The definition switches the dialect as it is read, so it has to come before the rules, whose
// lines are then read as extended.
const std::string ON = "DOSMAKE_EXTENSIONS = 1\n";

// comp records each run's arguments in runs.log and makes an object beside each source; it
// makes them in obj/ when the first argument is -obj; FAIL=N makes it fail with N afterwards.
const std::vector<file> tools = {
    tool("say"),
    tool("comp"),
    // Writes the object of its last source, then ends itself as a Ctrl-C at the keyboard would.
    tool("halfway"),
};
// No objects exist beside them, so each of the three needs compiling.
const std::vector<file> abc = {{"a.c", "", T1}, {"b.c", "", T1}, {"c.c", "", T1}};

// The make ends its own lines with CR LF, while the output of the tools has plain line feeds, so
// the rows append that outside this call.
std::string made(const std::string& text) {
  return memline() + crlf(text);
}

// A row that lists no files gets the three sources of abc, so an empty sandbox cannot be asked for
// this way.
row with(row r) {
  if (r.files.empty()) r.files = abc;
  return r;
}

// The text outside the braces appears once and the text inside once for each member: "comp -c{
// $<}" over a.c and b.c gives "comp -c a.c b.c". Without -n the tools run for real, and runs.log,
// with a line for each run, shows how often the compiler started.
TEST(Batch, JoinsTheCompilesOfOneRule) {
  const std::string rule = ".c.obj:\n\tcomp -c{ $<}\n";
  // $** is the whole dependency list, and this command needs the objects, so the pending batch has
  // to run before it.
  const std::string lib = "all.lib: a.obj b.obj c.obj\n\tsay ar $**\n";
  // comp makes its objects before it fails, so their absence shows that the make deleted them;
  // with -2 a status of 2 is tolerated and they stay. In the Ctrl-C row halfway writes c.obj
  // alone: that file goes, while the old b.obj, which the command did not touch, is kept. In the
  // fatal row a.obj and b.obj are already waiting when x.obj proves unknown, so nothing may have
  // run. With .path.obj = obj, a.obj and obj\a.obj are one file, so asking for the second must
  // first run the batch that holds the first.
  check(
      {
          with({.what = "three sources, one run of the compiler: the objects exist, it ran once",
                .makefile = ON + rule + lib,
                .out = made("\tcomp -c a.c b.c c.c\n\tsay ar a.obj b.obj c.obj\n") +
                       "ar a.obj b.obj c.obj\n",
                .present = {"a.obj", "b.obj", "c.obj"},
                .after = {{"runs.log", "-c a.c b.c c.c\n"}}}),
          with({.what = "a failing batch deletes every member and names them all in one line",
                .makefile = ON + rule + lib,
                .env = {"FAIL=1"},
                .out = made("\tcomp -c a.c b.c c.c\n\n** error 1 ** deleting a.obj b.obj c.obj\n"),
                .status = 1,
                .absent = {"a.obj", "b.obj", "c.obj", "all.lib"},
                .after = {{"runs.log", "-c a.c b.c c.c\n"}}}),
          with(
              {.what = "a failing batch names and deletes its members' located files",
               .makefile = ON + ".path.obj = obj\n.c.obj:\n\tcomp -obj{ $<}\nall: a.obj b.obj\n",
               .files = {{"a.c", "", T1}, {"b.c", "", T1}, {"obj/.keep", ""}},
               .env = {"FAIL=1"},
               .out = made("\tcomp -obj a.c b.c\n\n** error 1 ** deleting obj\\a.obj obj\\b.obj\n"),
               .status = 1,
               .absent = {"obj/a.obj", "obj/b.obj"}}),
          with({.what = "the cut-off is the batch's: a tolerated failure keeps the objects",
                .makefile = ON + ".c.obj:\n\t-2 comp -c{ $<}\n" + lib,
                .env = {"FAIL=2"},
                .out = made("\t-2 comp -c a.c b.c c.c\n\tsay ar a.obj b.obj c.obj\n") +
                       "ar a.obj b.obj c.obj\n",
                .present = {"a.obj", "b.obj", "c.obj"}}),
          with({.what = "Ctrl-C in a batch: each member's file goes only if the command changed it",
                .makefile = ON + ".c.obj:\n\thalfway{ $<}\nall.lib: a.obj b.obj c.obj\n\tsay ar\n",
                .files = {{"a.c", "", T2}, {"b.c", "", T2}, {"c.c", "", T2}, {"b.obj", "old", T1}},
                .out = made("\thalfway a.c b.c c.c\n"),
                .status = 1,
                .absent = {"a.obj", "c.obj", "all.lib"},
                .after = {{"b.obj", "old"}}}),
          with({.what = "a fatal error while the batch waits drops it: no file is touched",
                .makefile = ON + rule + "all.lib: a.obj b.obj x.obj\n\tsay ar $**\n",
                .files = {{"a.c", "", T2}, {"b.c", "", T2}, {"a.obj", "old", T1}},
                .out = memline() + "Fatal: 'x.obj' does not exist - don't know how to make it\r\n",
                .status = 1,
                .absent = {"b.obj", "runs.log"},
                .unchanged = true}),
          with({.what = "a batch of one runs its command with the braces removed",
                .makefile = ON + ".c.obj:\n\tcomp -c {$< }\n",
                .args = {"a.obj"},
                .out = made("\tcomp -c a.c \n"),
                .after = {{"runs.log", "-c a.c\n"}}}),
          with({.what = "a member's file asked for by another name runs the batch first",
                .makefile = ON + ".path.obj = obj\n.c.obj:\n\tcomp -obj{ $<}\n"
                                 "all: a.obj b.obj obj\\a.obj\n\tsay done\n",
                .files = {{"a.c", "", T1}, {"b.c", "", T1}, {"obj/.keep", ""}},
                .out = made("\tcomp -obj a.c b.c\n\tsay done\n") + "done\n",
                .present = {"obj/a.obj", "obj/b.obj"}}),
          with({.what = "a member's file as another rule's source: the batch runs before its time",
                .makefile = ON + rule + ".obj.exe:\n\tsay link $<\nall: a.obj b.obj a.exe\n",
                .files = {{"a.c", "", T1}, {"b.c", "", T1}},
                .out = made("\tcomp -c a.c b.c\n\tsay link a.obj\n") + "link a.obj\n",
                .present = {"a.obj", "b.obj"}}),
          with({.what = "the same with a batch of one, whose command is expanded as it runs",
                .makefile = ON + rule + ".obj.exe:\n\tsay link $<\nall: a.obj a.exe\n",
                .files = {{"a.c", "", T1}},
                .out = made("\tcomp -c a.c\n\tsay link a.obj\n") + "link a.obj\n",
                .present = {"a.obj"}}),
          with({.what = "switched off, every target runs its own command, braces and all",
                .makefile = rule + "all.lib: a.obj b.obj\n\tsay ar\n",
                .args = {"-n"},
                .out = made("\tcomp -c{ a.c}\n\tcomp -c{ b.c}\n\tsay ar\n")}),
      },
      tools);
}

// A batch stays pending while compiles with the same rule and the same text outside the braces
// follow one another. Under -n the commands are printed in the order they would run, which is what
// the rows compare.
TEST(Batch, KeepsTheOrderOfTheRun) {
  const std::string rule = ".c.obj:\n\tcomp -c{ $<}\n";
  // In the second row d.obj comes from another rule, so c.obj can no longer join a.obj and b.obj.
  // For a.o and b.o the text outside the braces holds $*, which expands to a different name for
  // each, so they stay apart. The inline file row expects a temporary file for each command,
  // dm000000.tmp and dm000001.tmp. In the trace a missing object has the time 0, batch names each
  // target as it joins, and runbatch gives the number of members just before the joined command.
  check(
      {
          with({.what = "an explicit command runs the pending batch first; a new batch follows",
                .makefile = ON + rule + "all: a.obj x b.obj c.obj\n\tsay all\nx:\n\tsay x\n",
                .args = {"-n"},
                .out = made("\tcomp -c a.c\n\tsay x\n\tcomp -c b.c c.c\n\tsay all\n")}),
          with({.what = "another rule, or an outside text that differs, starts a new batch",
                .makefile = ON + rule +
                            ".asm.obj:\n\tas{ $<}\n.c.o:\n\tcc -c -o $*.o {$< }\n"
                            "all: a.obj b.obj d.obj c.obj a.o b.o\n",
                .files = {{"a.c", "", T1}, {"b.c", "", T1}, {"c.c", "", T1}, {"d.asm", "", T1}},
                .args = {"-n"},
                .out = made("\tcomp -c a.c b.c\n\tas d.asm\n\tcomp -c c.c\n"
                            "\tcc -c -o a.o a.c \n\tcc -c -o b.o b.c \n")}),
          with({.what = "a command that opens an inline file is not batched",
                .makefile = ON + ".c.obj:\n\tcomp -c{ $<} @&&|\n-O\n|\n",
                .args = {"-n", "a.obj", "b.obj"},
                .out = made("\tcomp -c a.c @dm000000.tmp\n-O\n\tcomp -c b.c @dm000001.tmp\n-O\n")}),
          with({.what = "targets named on the command line are batched across them",
                .makefile = ON + rule,
                .args = {"-n", "a.obj", "b.obj", "c.obj"},
                .out = made("\tcomp -c a.c b.c c.c\n")}),
          with({.what = "the trace",
                .makefile = ON + rule,
                .files = {{"a.c", "", T1}, {"b.c", "", T1}},
                .args = {"-n", "-=", "a.obj", "b.obj"},
                .out = "process(makefile)\r\ninterprule: DOSMAKE_EXTENSIONS = 1\r\n"
                       "define(DOSMAKE_EXTENSIONS, 1)\r\nsetdialect(1)\r\n"
                       "interprule: .c.obj:\r\ndefineextension(obj)\r\ndefineextension(c)\r\n"
                       "defineedepend(obj, c)\r\ninterpcmd: comp -c{ $<}\r\n"
                       "xcmd = 'comp -c{ $<}'\r\n" +
                       made("definefile(a.obj)\ndefineextension(obj)\nmake(a.obj)\n"
                            "age of a.c is " +
                            packed(T1, ":") + "\naging a.obj 0 ? " + packed(T1, "") +
                            "\nrebuilding a.obj\n"
                            "batch(a.obj)\ndefinefile(b.obj)\ndefineextension(obj)\nmake(b.obj)\n"
                            "age of b.c is " +
                            packed(T1, ":") + "\naging b.obj 0 ? " + packed(T1, "") +
                            "\nrebuilding b.obj\n"
                            "batch(b.obj)\nrunbatch(2)\n\tcomp -c a.c b.c\n")}),
      },
      tools);
}

// The joined line is split where it would outgrow the line buffer of 16384 characters: with
// groups of 8005 characters two members fit and the third starts a batch of its own.
TEST(Batch, SplitsWhereTheLineBufferEnds) {
  // With "comp" in front, two members come to 4 + 2 * (1 + 8000 + 3) = 16012 characters, which
  // fits; a third would bring the line to 24016, so c.c goes into a second command.
  const std::string pad(8000, 'p');
  check(
      {
          with({.makefile = ON + "PAD = " + pad + "\n.c.obj:\n\tcomp{ $(PAD)$<}\n",
                .args = {"-n", "a.obj", "b.obj", "c.obj"},
                .out = made("\tcomp " + pad + "a.c " + pad + "b.c\n\tcomp " + pad + "c.c\n")}),
      },
      tools);
}

// A part too long for the line buffer on its own: the target is a batch of one, and its command
// reports the overflow once, as without batching.
TEST(Batch, AnOverlongPartIsReportedOnce) {
  // Two references make 18000 characters, more than the line buffer holds, while the line defining
  // P, with its 9000, still fits.
  const std::string half(9000, 'p');
  // The expected command fills the buffer exactly: "comp " takes 5 characters and the padding the
  // other 16379. The source name falls past the cut, so both targets print the same line.
  const std::string cut = "comp " + (half + half).substr(0, 16384 - 5);
  // A second message for one target would mean that the overflow was reported both when a batch
  // was tried and when the command was expanded to run.
  check(
      {
          with({.makefile = ON + "P = " + half + "\n.c.obj:\n\tcomp{ $(P)$(P)$<}\n",
                .args = {"-n", "a.obj", "b.obj"},
                .out = memline() + "Error: Command too long\r\n\t" + cut +
                       "\r\nError: Command too long\r\n\t" + cut + "\r\n"}),
      },
      tools);
}

}  // namespace
}  // namespace e2e
