// Making targets end to end: rebuild decisions by file times, explicit and implicit rules with
// their file-name macros, -n and -s, prefixes and cut-offs, failures and what they delete,
// the refusals, programs not found, signals, cycles and the interpreter route.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// Why rows need a POSIX host.
const char* const MAPPED =
    "the arguments of host programs are mapped from DOS names on a POSIX host only: a Windows "
    "program takes them as written";
// Why their siblings run on Windows only.
const char* const ASWRITTEN =
    "a Windows program takes the arguments as written: the host resolves DOS names itself";
const char* const SIGNALS = "a program ended by a signal: Windows has no signals";

// Helper programs every row can call. They are found in the current directory as NAME.exe.
const std::vector<file> tools = {
    tool("say"),
    tool("ret"),
    tool("mk"),
    tool("die"),
    // Writes its argument, then ends itself as a Ctrl-C at the keyboard would: the make is
    // signalled too and must survive to end the run itself.
    tool("half"),
    // The same without writing; the signal that ends it may be given (QUIT).
    tool("intr", "intrmake"),
};

TEST(Making, RebuildsOnlyWhatIsOlderThanItsDependencies) {
  const std::string link = "prog.exe: main.obj util.obj\n\tsay link $<\n";
  row rows[] = {
      // A strictly newer dependency forces the rebuild; equal times are up to date.
      {.makefile = link,
       .files = {{"main.obj", "", T2}, {"util.obj", "", T1}, {"prog.exe", "", T1}},
       .out = memline() + "\tsay link prog.exe\r\nlink prog.exe\n"},
      {.makefile = link,
       .files = {{"main.obj", "", T1}, {"util.obj", "", T1}, {"prog.exe", "", T1}},
       .out = memline()},
      {.makefile = link,
       .files = {{"main.obj", "", T1 + 1}, {"util.obj", "", T0}, {"prog.exe", "", T1}},
       .out = memline()},
      {.makefile = link,
       .files = {{"main.obj", "", T0}, {"util.obj", "", T1}, {"prog.exe", "", T2}},
       .out = memline()},
      // A missing target is built.
      {.makefile = link,
       .files = {{"main.obj", "", T0}, {"util.obj", "", T0}},
       .out = memline() + "\tsay link prog.exe\r\nlink prog.exe\n"},
      // A missing file that nothing builds ends the run.
      {.makefile = link,
       .files = {{"main.obj", "", T0}},
       .out = memline() + "Fatal: 'util.obj' does not exist - don't know how to make it\r\n",
       .status = 1},
      // An existing file without commands keeps its own time: its newer dependency does not
      // reach the parent.
      {.makefile = "top: mid\n\tsay top\nmid: leaf\n",
       .files = {{"top", "", T2}, {"mid", "", T1}, {"leaf", "", T3}},
       .out = memline()},
      // A target with commands and no dependencies is made every time.
      {.makefile = "stamp:\n\tsay stamp\n",
       .files = {{"stamp", "", T3}},
       .out = memline() + "\tsay stamp\r\nstamp\n"},
      // Named twice, or reached through two parents: made once.
      {.makefile = "all: a b\na: c\nb: c\nc:\n\tsay c\n",
       .args = {"c", "all", "c"},
       .out = memline() + "\tsay c\r\nc\n"},
      // A grouping target gives the current time, so its parent is rebuilt.
      {.makefile = "out: group\n\tsay out\ngroup: in\n",
       .files = {{"out", "", T3}, {"in", "", T0}},
       .out = memline() + "\tsay out\r\nout\n"},
      // A self-dependency ends the walk: what follows it is neither made nor counted.
      {.makefile = "x: a x nothing\n\tsay x\n",
       .files = {{"x", "", T1}, {"a", "", T2}},
       .out = memline() + "\tsay x\r\nx\n"},
      {.makefile = "x: a x newer\n\tsay x\n",
       .files = {{"x", "", T1}, {"a", "", T0}, {"newer", "", T3}},
       .out = memline()},
      // A file dated after the current time is up to date.
      {.makefile = "stamp:\n\tsay stamp\n",
       .files = {{"stamp", "", std::time(nullptr) + 100000}},
       .out = memline()},
      // No target named: the first target of the first explicit rule, builtins.mak first.
      {.makefile = "X = 1\n.c.obj:\n\tsay c\nall:\n\tsay all\nother:\n\tsay other\n",
       .out = memline() + "\tsay all\r\nall\n"},
      {.makefile = "all:\n\tsay all\n",
       .files = {{"builtins.mak", "first:\n\tsay first\n"}},
       .out = memline() + "\tsay first\r\nfirst\n"},
      // Case does not matter in names.
      {.makefile = "PROG.EXE: Main.Obj\n\tsay $<\n",
       .files = {{"main.obj", "", T2}, {"prog.exe", "", T1}},
       .out = memline() + "\tsay prog.exe\r\nprog.exe\n"},
  };
  for (const row& r : rows) check(r, tools);
}

TEST(Making, ImplicitRulesAndFileNameMacros) {
  const std::string rules = ".c.obj:\n\tsay c $< $* $: $. $&\n.asm.obj:\n\tsay asm $<\n";
  row rows[] = {
      {.makefile = rules,
       .files = {{"main.c", "", T2}, {"main.obj", "", T1}},
       .args = {"main.obj"},
       .out = memline() + "\tsay c main.c main  main.c main\r\nc main.c main main.c main\n"},
      {.makefile = rules,
       .files = {{"main.c", "", T1}, {"main.obj", "", T1}},
       .args = {"main.obj"},
       .out = memline()},
      // The first rule whose source exists decides, even when a later source is newer.
      {.makefile = rules,
       .files = {{"main.c", "", T0}, {"main.asm", "", T3}, {"main.obj", "", T1}},
       .args = {"main.obj"},
       .out = memline()},
      {.makefile = rules,
       .files = {{"main.asm", "", T3}, {"main.obj", "", T1}},
       .args = {"main.obj"},
       .out = memline() + "\tsay asm main.asm\r\nasm main.asm\n"},
      // The source stands beside the target, or in the <dir> of the dependency word. The
      // program receives the names in an existing directory as host names.
      {.posix = MAPPED,
       .makefile = "p: sub\\main.obj\n" + rules,
       .files = {{"sub/main.c", "", T2}, {"p", "", T3}},
       .out =
           memline() +
           "\tsay c sub\\main.c sub\\main sub\\ main.c main\r\nc sub/main.c sub/main sub/ main.c "
           "main\n"},
      {.windows = ASWRITTEN,
       .makefile = "p: sub\\main.obj\n" + rules,
       .files = {{"sub/main.c", "", T2}, {"p", "", T3}},
       .out = memline() +
              "\tsay c sub\\main.c sub\\main sub\\ main.c main\r\nc sub\\main.c sub\\main sub\\ "
              "main.c main\n"},
      {.posix = MAPPED,
       .makefile = "p: main.obj<src>\n" + rules,
       .files = {{"src/main.c", "", T2}, {"p", "", T3}},
       .out =
           memline() +
           "\tsay c src\\main.c src\\main src\\ main.c main\r\nc src/main.c src/main src/ main.c "
           "main\n"},
      {.windows = ASWRITTEN,
       .makefile = "p: main.obj<src>\n" + rules,
       .files = {{"src/main.c", "", T2}, {"p", "", T3}},
       .out = memline() +
              "\tsay c src\\main.c src\\main src\\ main.c main\r\nc src\\main.c src\\main src\\ "
              "main.c main\n"},
      // Explicit dependencies join the rule's source; the rule's commands build the target.
      {.makefile = "main.obj: defs.h\n" + rules,
       .files = {{"main.c", "", T0}, {"defs.h", "", T2}, {"main.obj", "", T1}},
       .out = memline() + "\tsay c main.c main  main.c main\r\nc main.c main main.c main\n"},
      // A target with commands of its own never looks at the rules; its macros name itself.
      {.makefile = "main.obj: defs.h\n\tsay own $<\n" + rules,
       .files = {{"main.c", "", T3}, {"defs.h", "", T2}, {"main.obj", "", T1}},
       .out = memline() + "\tsay own main.obj\r\nown main.obj\n"},
      // No source at all: the target is judged as a plain file.
      {.makefile = rules, .files = {{"main.obj", "", T1}}, .args = {"main.obj"}, .out = memline()},
      // A second block for a rule replaces the commands and keeps the rule's place.
      {.makefile = ".c.obj:\n\tsay one\n.asm.obj:\n\tsay asm\n.C.OBJ:\n\tsay two\n",
       .files = {{"main.c", "", T2}, {"main.asm", "", T3}, {"main.obj", "", T1}},
       .args = {"main.obj"},
       .out = memline() + "\tsay two\r\ntwo\n"},
      {.makefile = rules,
       .args = {"main.obj"},
       .out = memline() + "Fatal: 'main.obj' does not exist - don't know how to make it\r\n",
       .status = 1},
      // A rule without commands runs nothing, yet its target counts as new.
      {.makefile = "p: x.obj\n\tsay p\n.c.obj:\n",
       .files = {{"x.c", "", T2}, {"x.obj", "", T1}, {"p", "", T3}},
       .out = memline() + "\tsay p\r\np\n"},
  };
  for (const row& r : rows) check(r, tools);
}

TEST(Making, NoExecAndSilent) {
  const std::string chain =
      "prog: main.obj\n\tmk prog\n\t@say linked\nmain.obj: main.c\n"
      "\t-1 mk main.obj\n\t@ say >x\n";
  const std::vector<file> old = {{"main.c", "", T2}, {"main.obj", "", T1}, {"prog", "", T3}};
  row rows[] = {
      // -n shows every line whole and runs nothing; the target still counts as new, so its
      // parent is shown too.
      {.makefile = chain,
       .files = old,
       .args = {"-n"},
       .out = memline() + "\t-1 mk main.obj\r\n\t@ say >x\r\n\tmk prog\r\n\t@say linked\r\n"},
      {.makefile = chain,
       .files = {{"main.c", "", T0}, {"main.obj", "", T1}, {"prog", "", T3}},
       .args = {"-n"},
       .out = memline()},
      // Characters after a flag option are ignored.
      {.makefile = "all:\n\tsay hi\n", .args = {"-s1"}, .out = memline() + "hi\n"},
      {.makefile = "all:\n\tsay hi\n", .args = {"-nfoo"}, .out = memline() + "\tsay hi\r\n"},
      // -s silences every echo; the programs still print.
      {.makefile = "prog: main.obj\n\tmk prog\n\t@say linked\nmain.obj: main.c\n\t-1 mk main.obj\n",
       .files = old,
       .args = {"-s"},
       .out = memline() + "mk main.obj\nmk prog\nlinked\n"},
      {.makefile = "prog: main.obj\n\tmk prog\n\t@say linked\nmain.obj: main.c\n\t-1 mk main.obj\n",
       .files = old,
       .out = memline() + "\t-1 mk main.obj\r\nmk main.obj\n\tmk prog\r\nmk prog\nlinked\n"},
  };
  for (const row& r : rows) check(r, tools);

  // Nothing was written under -n.
  sandbox box(tools);
  box.write({"makefile", chain});
  for (const file& f : old) box.write(f);
  box.run({"-n"});
  EXPECT_EQ(box.read("main.obj"), "");
  EXPECT_EQ(box.mtime("main.obj"), T1);
  EXPECT_EQ(box.mtime("prog"), T3);
}

TEST(Making, CutOffsAndFailures) {
  const std::vector<file> src = {{"t.c", "", T2}, {"t.obj", "old", T1}, {"keep", "", T0}};
  row rows[] = {
      {.makefile = "t.obj: t.c\n\t-5 ret 5\n\t-ret 200\n\tsay done\n",
       .files = src,
       .out = memline() + "\t-5 ret 5\r\n\t-ret 200\r\n\tsay done\r\ndone\n",
       .status = 0,
       .present = {"t.obj"}},
      // A failure in the middle: later commands stay unrun, the target alone is deleted.
      {.makefile = "t.obj: t.c\n\tsay one\n\t-5 ret 6\n\tsay never\n",
       .files = src,
       .out = memline() + "\tsay one\r\none\n\t-5 ret 6\r\n\r\n** error 6 ** deleting t.obj\r\n",
       .status = 1,
       .present = {"t.c", "keep"},
       .absent = {"t.obj"}},
      {.makefile = "t.obj: t.c\n\t@ret 1\n",
       .files = src,
       .out = memline() + "\r\n** error 1 ** deleting t.obj\r\n",
       .status = 1,
       .present = {"t.c"},
       .absent = {"t.obj"}},
      {.makefile = "t.obj: t.c\n\t-0 ret 1\n",
       .files = src,
       .out = memline() + "\t-0 ret 1\r\n\r\n** error 1 ** deleting t.obj\r\n",
       .status = 1},
      // An implicit rule deletes the target, never the source.
      {.makefile = "all: t.obj\n.c.obj:\n\tret 3 $<\n",
       .files = src,
       .out = memline() + "\tret 3 t.c\r\n\r\n** error 3 ** deleting t.obj\r\n",
       .status = 1,
       .present = {"t.c"},
       .absent = {"t.obj"}},
      // A program killed by a signal fails in the ordinary way, with 128 plus the signal.
      {.posix = SIGNALS,
       .makefile = "t.obj: t.c\n\tdie TERM\n",
       .files = src,
       .out = memline() + "\tdie TERM\r\n\r\n** error 143 ** deleting t.obj\r\n",
       .status = 1,
       .absent = {"t.obj"}},
      {.posix = SIGNALS,
       .makefile = "t.obj: t.c\n\t-143 die TERM\n\tsay after\n",
       .files = src,
       .out = memline() + "\t-143 die TERM\r\n\tsay after\r\nafter\n",
       .status = 0,
       .present = {"t.obj"}},
  };
  for (const row& r : rows) check(r, tools);
}

TEST(Making, RefusalsAndProgramsNotFound) {
  const std::vector<file> src = {{"t.c", "", T2}, {"t.obj", "old", T1}};
  const std::string a127(127, 'a'), a128(128, 'a');
  row rows[] = {
      {.makefile = "t.obj: t.c\n\tsay a>b\n",
       .files = src,
       .out = memline() + "\tsay a>b\r\nFatal: Command line redirection not supported\r\n",
       .status = 1,
       .present = {"t.obj"},
       .absent = {"b"}},
      {.makefile = "t.obj: t.c\n\t@say <in\n",
       .files = src,
       .out = memline() + "Fatal: Command line redirection not supported\r\n",
       .status = 1,
       .present = {"t.obj"}},
      {.makefile = "t.obj: t.c\n\tsay " + a127 + "\n",
       .files = src,
       .out = memline() + "\tsay " + a127 + "\r\n" + a127 + "\n"},
      {.makefile = "t.obj: t.c\n\tsay " + a128 + "\n",
       .files = src,
       .out = memline() + "\tsay " + a128 + "\r\nFatal: Command arguments too long\r\n",
       .status = 1,
       .present = {"t.obj"}},
      {.makefile = "t.obj: t.c\n\tnothere x\n",
       .files = src,
       .out = memline() + "\tnothere x\r\nFatal: Unable to execute command: nothere\r\n",
       .status = 1,
       .present = {"t.obj"}},
      // A ">" in the program word is not refused; no such program exists.
      {.makefile = "t.obj: t.c\n\tsay>x y\n",
       .files = src,
       .out = memline() + "\tsay>x y\r\nFatal: Unable to execute command: say>x\r\n",
       .status = 1},
      // A command that expands to nothing, or to its prefixes alone.
      {.makefile = "t.obj: t.c\n\t$(EMPTY)\n",
       .files = src,
       .out = memline() + "\t\r\nFatal: Unable to execute command: \r\n",
       .status = 1},
      {.makefile = "t.obj: t.c\n\t-2 @ \n",
       .files = src,
       .out = memline() + "Fatal: Unable to execute command: \r\n",
       .status = 1},
      // Internal commands are known in lower case only: ECHO is a program, and there is none.
      {.makefile = "t.obj: t.c\n\tECHO hello\n",
       .files = src,
       .env = {"PATH=nowhere"},
       .out = memline() + "\tECHO hello\r\nFatal: Unable to execute command: ECHO\r\n",
       .status = 1},
      // A file that is not a program cannot be started.
      {.makefile = "t.obj: t.c\n\tt.c\n",
       .files = src,
       .out = memline() + "\tt.c\r\nFatal: Unable to execute command: t.c\r\n",
       .status = 1},
  };
  for (const row& r : rows) check(r, tools);
}

// COM5 to COM9 and LPT4 to LPT9 are plain names on DOS, though a Windows host has devices of
// them: programs so named start, as written, along PATH, with a directory, and through the
// interpreter.
TEST(Making, ProgramsNamedAsPortsThatDosHasNot) {
  const std::vector<file> ports = {tool("COM5", "say com5"), tool("sub/LPT9", "say lpt9"),
                                   tool("bin/lpt4", "say lpt4"), tool("LPT5", "say lpt5"),
                                   tool("Com9", "cmdline")};
  row rows[] = {
      {.makefile = "t:\n\tcom5 x\n\tsub\\lpt9 y\n\tlpt4 z\n\tLPT5.EXE w\n",
       .env = {"PATH=bin"},
       .out = memline() + "\tcom5 x\r\ncom5 x\n\tsub\\lpt9 y\r\nlpt9 y\n\tlpt4 z\r\nlpt4 z\n"
                          "\tLPT5.EXE w\r\nlpt5 w\n"},
      {.prog = "doscmd", .args = {"/c", "com5", "x"}, .out = "com5 x\n"},
      {.prog = "doscmd", .args = {"/c", "sub\\lpt9", "y"}, .out = "lpt9 y\n"},
      // The program's command line names it as the make found it.
      {.windows = "the command line a Windows program is given, whole",
       .makefile = "t:\n\tcom9 a\n",
       .out = memline() + "\tcom9 a\r\n",
       .after = {{"out", "\"com9.exe\" a"}}},
  };
  for (const row& r : rows) check(r, ports);
}

TEST(Making, PathEntriesOfAnyLengthAreSearched) {
  // Host tool directories are often deep; the entry's length alone never ends the run.
  const std::string d100(100, 'd'), deep = d100 + "/" + std::string(150, 'e');
  const std::vector<file> bins = {tool(deep + "/far"), tool("bin/near"), tool(deep + "/say"),
                                  tool("bin/where")};
  const std::string toolong(5000, 'x');  // no host file has a name this long
  row rows[] = {
      {.makefile = "x:\n\tfar 1\n",
       .env = {"PATH=" + deep},
       .out = memline() + "\tfar 1\r\nfar 1\n"},
      {.posix = "the entries of PATH are separated by ':' on a POSIX host only",
       .makefile = "x:\n\tnear 2\n",
       .env = {"PATH=" + d100 + ":bin"},
       .out = memline() + "\tnear 2\r\nnear 2\n"},
      {.windows = "the entries of PATH are separated by ';' alone on Windows, where ':' follows a "
                  "drive letter",
       .makefile = "x:\n\tnear 2\n",
       .env = {"PATH=" + d100 + ":bin"},
       .out = memline() + "\tnear 2\r\nFatal: Unable to execute command: near\r\n",
       .status = 1},
      {.makefile = "x:\n\tnear 3\n",
       .env = {"PATH=" + toolong + ";bin"},
       .out = memline() + "\tnear 3\r\nnear 3\n"},
      {.makefile = "x:\n\tfar 4\n",
       .env = {"PATH=" + toolong + ";" + d100},
       .out = memline() + "\tfar 4\r\nFatal: Unable to execute command: far\r\n",
       .status = 1},
      // The same searches by helpers that every host has.
      {.makefile = "x:\n\tsay 5\n", .env = {"PATH=" + deep}, .out = memline() + "\tsay 5\r\n5\n"},
      {.makefile = "x:\n\twhere\n",
       .env = {"PATH=" + toolong + ";" + deep + ";bin"},
       .out = memline() + "\twhere\r\nin sub\n"},
      {.makefile = "x:\n\tsay 7\n",
       .env = {"PATH=" + toolong + ";bin"},
       .out = memline() + "\tsay 7\r\nFatal: Unable to execute command: say\r\n",
       .status = 1},
  };
  for (const row& r : rows) check(r, bins);
}

TEST(Making, DependencyCycleEndsTheRun) {
  row rows[] = {
      {.makefile = "a: b\n\tsay a\nb: a\n\tsay b\n",
       .out = memline() + "Fatal: Dependency cycle: a -> b -> a\r\n",
       .status = 1},
      {.makefile = "all: x\nx: y.obj\n.c.obj:\n\tsay $<\ny.obj: z\nz: x\n",
       .files = {{"y.c", "", T0}},
       .out = memline() + "Fatal: Dependency cycle: x -> y.obj -> z -> x\r\n",
       .status = 1},
      // Only the file itself: the walk stops at once, no dependency is newer than the missing
      // file, and nothing runs.
      {.makefile = "a: a\n\tsay a\n", .out = memline()},
      {.makefile = "a: b a\n\tsay a\nb:\n\tsay b\n",
       .out = memline() + "\tsay b\r\nb\n\tsay a\r\na\n"},
  };
  for (const row& r : rows) check(r, tools);
}

TEST(Making, CtrlCEndsTheRunAndDeletesOnlyAChangedTarget) {
  const std::vector<file> src = {{"t.c", "", T2}, {"t.obj", "old", T1}};
  row rows[] = {
      // The command had begun to write its target: the half-made file goes.
      {.makefile = "t.obj: t.c\n\thalf $<\n\tsay never\n",
       .files = src,
       .out = memline() + "\thalf t.obj\r\n",
       .status = 1,
       .present = {"t.c"},
       .absent = {"t.obj"}},
      {.makefile = "t.obj: t.c\n\thalf $<\n",
       .files = {{"t.c", "", T2}},
       .out = memline() + "\thalf t.obj\r\n",
       .status = 1,
       .absent = {"t.obj"}},
      // It had not touched it: the old target stays, and so does a file it did write.
      {.makefile = "t.obj: t.c\n\tintr\n\tsay never\n",
       .files = src,
       .out = memline() + "\tintr\r\n",
       .status = 1,
       .present = {"t.obj"}},
      {.makefile = "t.obj: t.c\n\t-intr QUIT\n",
       .files = src,
       .out = memline() + "\t-intr QUIT\r\n",
       .status = 1,
       .present = {"t.obj"}},
      {.makefile = "t.obj: t.c\n\thalf other\n",
       .files = src,
       .out = memline() + "\thalf other\r\n",
       .status = 1,
       .present = {"t.obj", "other"}},
  };
  for (const row& r : rows) check(r, tools);
  // Left in place, the old target is still out of date and is made on the next run.
  sandbox box(tools);
  box.write({"makefile", "t.obj: t.c\n\tintr\n"});
  for (const file& f : src) box.write(f);
  EXPECT_EQ(box.run({}).status, 1);
  EXPECT_EQ(box.read("t.obj"), "old");
  EXPECT_EQ(box.mtime("t.obj"), T1);
}

TEST(Making, InterpreterRoute) {
  const std::vector<file> shell = {
      tool("shell"),
      {"build.bat", "rem\n", T0},
  };
  const std::vector<std::string> env = {"COMSPEC=shell"};
  const std::string a119(119, 'a'), a120(120, 'a');
  row rows[] = {
      {.makefile = "x:\n\techo hello \"a  b\"\n",
       .files = shell,
       .env = env,
       .out = memline() + "\techo hello \"a b\"\r\nshell: /c echo hello a b\n",
       .status = 0},
      {.makefile = "x:\n\t@cls\n",
       .files = shell,
       .env = env,
       .out = memline() + "shell: /c cls\n",
       .status = 0},
      // A batch file goes by the word as written; named with its extension, by that name.
      {.makefile = "x:\n\t@build one\n\t@build.bat two\n",
       .files = shell,
       .env = env,
       .out = memline() + "shell: /c build one\nshell: /c build.bat two\n",
       .status = 0},
      // The interpreter's line holds at most 127 characters.
      {.makefile = "x:\n\t@echo " + a119 + "\n",
       .files = shell,
       .env = env,
       .out = memline() + "shell: /c echo " + a119 + "\n",
       .status = 0},
      {.makefile = "x:\n\t@echo " + a120 + "\n",
       .files = shell,
       .env = env,
       .out = memline() + "Fatal: Command arguments too long\r\n",
       .status = 1},
      // The interpreter exit code is the command's.
      {.makefile = "x:\n\tcopy a b\n",
       .files = {tool("shell", "ret 4")},
       .env = env,
       .out = memline() + "\tcopy a b\r\n\r\n** error 4 ** deleting x\r\n",
       .status = 1},
      {.makefile = "x:\n\t@echo hi\n",
       .files = shell,
       .env = {"COMSPEC=noshell"},
       .out = memline() + "Fatal: Unable to execute command: echo\r\n",
       .status = 1},
  };
  for (const row& r : rows) check(r, tools);
}

// Commands that change the directory, and the names the make looks for afterwards.
std::vector<row> changingrows() {
  // Runs its words as file commands (rm, mv, mkdir, touch) joined by &&.
  const file run = tool("run");
  const std::string held = std::to_string(std::time(nullptr));
  return {
      // A command makes FOO.C; the makefile names foo.c.
      {.makefile = "all: gen prog\ngen:\n\tmk FOO.C\nprog: foo.c\n\tsay prog\n",
       .files = {run},
       .out = memline() + "\tmk FOO.C\r\nmk FOO.C\n\tsay prog\r\nprog\n",
       .status = 0,
       .present = {"FOO.C"}},
      // A command deletes the entry the name stood for: its case twin answers now, and is newer.
      {.makefile = "all: del prog\ndel:\n\trun rm OLD.C\nprog: old.c\n\tsay prog\n",
       .files = {run, {"OLD.C", "", T0}, {"Old.c", "", T2}, {"prog", "", T1}},
       .out = memline() + "\trun rm OLD.C\r\n\tsay prog\r\nprog\n",
       .status = 0,
       .present = {"Old.c"},
       .absent = {"OLD.C"}},
      // A command renames an entry: the new name is found, the old one is gone.
      {.makefile = "all: ren prog\nren:\n\trun mv A.C B.C\nprog: b.c\n\tsay prog\n",
       .files = {run, {"A.C", "", T0}},
       .out = memline() + "\trun mv A.C B.C\r\n\tsay prog\r\nprog\n",
       .status = 0,
       .present = {"B.C"},
       .absent = {"A.C"}},
      {.makefile = "all: ren a.c\nren:\n\trun mv A.C B.C\n",
       .files = {run, {"A.C", "", T0}},
       .out = memline() +
              "\trun mv A.C B.C\r\nFatal: 'a.c' does not exist - don't know how to make it\r\n",
       .status = 1},
      // A case twin made by a command (its argument handed over as written) comes first in
      // byte order: TWIN.C, newer than prog.
      {.posix = "Windows folds letter case when a program opens a name: the command writes Twin.c",
       .makefile = "all: twin prog\ntwin:\n\tmk TWIN.C\nprog: twin.c\n\tsay prog\n",
       .files = {run, {"Twin.c", "", T0}, {"prog", "", T1}},
       .env = {"DOSMAKE_ARGMAP=0"},
       .out = memline() + "\tmk TWIN.C\r\nmk TWIN.C\n\tsay prog\r\nprog\n",
       .status = 0,
       .present = {"TWIN.C", "Twin.c"}},
      // On Windows the command writes the entry there is, whose time the make then takes.
      {.windows = "Windows folds letter case when a program opens a name: no twin is made",
       .makefile = "all: twin prog\ntwin:\n\tmk TWIN.C\nprog: twin.c\n\tsay prog\n",
       .files = {run, {"Twin.c", "", T0}, {"prog", "", T1}},
       .out = memline() + "\tmk TWIN.C\r\nmk TWIN.C\n\tsay prog\r\nprog\n",
       .status = 0,
       .absent = {"TWIN.C"},
       .after = {{"Twin.c", "made\n"}}},
      // The directory changes twice within one second, its time held still.
      {.makefile = "all: one use1 two use2\none:\n\tmk X.C\n\trun touch -d @" + held +
                   " .\nuse1: x.c\n\tsay use1\ntwo:\n\tmk Y.C\n\trun touch -d @" + held +
                   " .\nuse2: y.c x.c\n\tsay use2\n",
       .files = {run},
       .out = memline() + "\tmk X.C\r\nmk X.C\n\trun touch -d @" + held +
              " .\r\n\tsay use1\r\nuse1\n\tmk Y.C\r\nmk Y.C\n" + "\trun touch -d @" + held +
              " .\r\n\tsay use2\r\nuse2\n",
       .status = 0,
       .present = {"X.C", "Y.C"}},
      // A directory replaced by another of the same name.
      {.makefile = "all: sub/a.c swap prog\nswap:\n\trun mv sub old && mkdir sub && touch sub/B.C\n"
                   "prog: sub/b.c\n\tsay prog\n",
       .files = {run, {"sub/A.C", "", T0}},
       .out = memline() + "\trun mv sub old && mkdir sub && touch sub/B.C\r\n\tsay prog\r\nprog\n",
       .status = 0,
       .present = {"sub/B.C", "old/A.C"},
       .absent = {"sub/A.C"}},
      // A command makes a dependency newer than the target that needs it.
      {.makefile = "all: gen prog\ngen:\n\tmk dep.h\nprog: dep.h\n\tsay prog\n",
       .files = {{"dep.h", "", T0}, {"prog", "", T1}},
       .out = memline() + "\tmk dep.h\r\nmk dep.h\n\tsay prog\r\nprog\n"},
  };
}

TEST(Making, NamesResolveAfterCommandsChangedTheDirectory) {
  for (const row& r : changingrows()) check(r, tools);
}

TEST(Making, TimesQueriedAheadAreThoseOfTheMakesOwnQueries) {
  // A makefile that names many files has their times queried ahead while it is read: the same
  // decisions, and none taken on a time from before a command ran.
  // Enough names to start the workers, in rules that are not made.
  std::string filler;
  for (int i = 0; i < 2000; ++i) {
    if (i % 100 == 0) filler += "\nfill" + std::to_string(i) + ":";
    filler += " f" + std::to_string(i) + (i % 3 ? ".obj" : "\\x.c");
  }
  filler += "\n";
  for (row r : changingrows()) {
    r.what = *r.makefile;
    *r.makefile += filler;
    check(r, tools);
  }
  // Up to date and out of date, names found by their letter case and with backslashes, a
  // directory (which has no time) and a file missing.
  const std::vector<file> files = {
      {"prog", "", T1}, {"A.OBJ", "", T1}, {"sub/b.obj", "", T0}, {"d/x", "", T0}, {"c", "", T2}};
  const std::string makefile =
      "prog: a.obj sub\\b.obj\n\tsay prog\nnewer: a.obj c\n\tsay newer\n"
      "d:\n\tsay d\nnone: gone.obj\n" +
      filler;
  check({.what = "up to date", .makefile = makefile, .files = files, .out = memline()}, tools);
  check({.what = "out of date",
         .makefile = makefile,
         .files = files,
         .args = {"newer", "d", "none"},
         .out = memline() + "\tsay newer\r\nnewer\n\tsay d\r\nd\n"
                            "Fatal: 'gone.obj' does not exist - don't know how to make it\r\n",
         .status = 1},
        tools);
}

TEST(Making, AListingReadAheadForATreeInCapitals) {
  // The makefile names in lower case a tree that is in capitals on disk, enough names for the
  // listing to be read ahead while it is read: commands that change the directory, case twins,
  // names looked for before and after the first launch, with the same outcomes.
  std::string filler;
  for (int i = 0; i < 2000; ++i) {
    if (i % 100 == 0) filler += "\nfill" + std::to_string(i) + ":";
    filler += " f" + std::to_string(i) + ".obj";
  }
  filler += "\n";
  // An empty builtins.mak found as written: the directory is not read for it before the
  // makefile.
  const std::string tree =
      "touch builtins.mak && seq 0 1999 | sed 's/^/F/;s/$/.OBJ/' | xargs touch -d @" +
      std::to_string(T0);
  for (row r : changingrows()) {
    r.what = *r.makefile;
    if (r.posix.empty()) r.posix = "the tree is made by a host shell command";
    *r.makefile += filler;
    r.setup = r.setup.empty() ? tree : tree + " && " + r.setup;
    check(r, tools);
  }
  // The tree's own names up to date and out of date: found by their letter case.
  const std::string makefile =
      "all: f5.obj f1999.obj\n\tsay all\nf7.obj: f8.obj\n\tsay f7\n" + filler;
  check({.what = "up to date",
         .posix = "the tree is made by a host shell command",
         .makefile = makefile,
         .files = {{"ALL", "", T1}},
         .setup = tree,
         .out = memline()},
        tools);
  check({.what = "out of date",
         .posix = "the tree is made by a host shell command",
         .makefile = makefile,
         .setup = tree + " && touch -d @" + std::to_string(T1) + " F8.OBJ",
         .args = {"all", "f7.obj"},
         .out = memline() + "\tsay all\r\nall\n\tsay f7\r\nf7\n"},
        tools);
}

TEST(Making, SourcesOfImplicitRulesQueriedAhead) {
  // A makefile that names enough objects made by implicit rules has the sources their rules
  // will look for queried ahead while it is read: the same sources are found, by their letter
  // case too, and none on what it was before a command ran. Odd objects and their sources are
  // in capitals on disk. Each row changes one thing; the first command run stops the answers
  // made ahead, so gen (which makes the source of made.obj) and del (which removes that of
  // gone.obj, newer than gone.obj) come after the objects.
  std::vector<file> tree = {tool("say"),        tool("mk"),           tool("run"),
                            {"gone.c", "", T2}, {"gone.obj", "", T1}, {"statetable.obj", "", T1}};
  std::string groups, all = "all:";
  for (int i = 0; i < 1100; ++i) {
    const std::string n = "o" + std::to_string(i);
    const bool caps = i % 2;
    tree.push_back({caps ? "O" + std::to_string(i) + ".C" : n + ".c", "", T0});
    tree.push_back({caps ? "O" + std::to_string(i) + ".OBJ" : n + ".obj", "", T1});
    if (i % 100 == 0) {
      groups += "\ngroup" + std::to_string(i) + ":";
      all += " group" + std::to_string(i);
    }
    groups += " " + n + ".obj";
  }
  // statetable.obj's source is cut to eight characters; .asm.obj is defined after the objects.
  const std::string makefile = all +
                               " gen del made.obj gone.obj statetable.obj\n.c.obj:\n\tsay c $<\n"
                               "gen:\n\tmk MADE.C\ndel:\n\trun rm gone.c\n" +
                               groups + "\n.asm.obj:\n\tsay asm $<\n";
  const std::string ran =
      "\tmk MADE.C\r\nmk MADE.C\n\trun rm gone.c\r\n\tsay c made.c\r\nc made.c\n";
  struct change {
    std::string what;
    std::vector<file> files;
    std::string extra;  // added to the makefile
    std::string out;    // what comes before ran
  };
  const std::vector<change> changes = {
      {"every object up to date", {}, "", ""},
      {"a source newer", {{"o1096.c", "", T2}}, "", "\tsay c o1096.c\r\nc o1096.c\n"},
      {"a source newer, in capitals", {{"O1097.C", "", T2}}, "", "\tsay c o1097.c\r\nc o1097.c\n"},
      // A source of the first rule as read, older, and one of a rule that the order of the
      // search, set after the objects were read, puts first.
      {"the order of the search set last",
       {{"O1099.ASM", "", T2}},
       "DOSMAKE_EXTENSIONS = 1\n.SUFFIXES: .asm .c\n",
       "\tsay asm o1099.asm\r\nasm o1099.asm\n"},
  };
  for (const change& c : changes) {
    std::vector<file> files = tree;
    files.insert(files.end(), c.files.begin(), c.files.end());
    check({.what = c.what,
           .makefile = makefile + c.extra,
           .files = files,
           // The names as written, not mapped for the command.
           .env = {"DOSMAKE_ARGMAP=0"},
           .out = memline() + c.out + ran,
           .present = {"MADE.C"},
           .absent = {"gone.c"}},
          tools);
  }
  std::vector<file> files = tree;
  files.push_back({"STATETAB.C", "", T2});
  check({.what = "a source cut to eight characters",
         .makefile = makefile,
         .files = files,
         .env = {"DOSMAKE_ARGMAP=0"},
         .out = memline() + ran + "\tsay c statetab.c\r\nc statetab.c\n"},
        tools);
}

TEST(Making, ChangesMadeWhileTheMakefileIsReadAreSeen) {
  // The makefile is a named pipe. Its first part names enough files for their times to be
  // queried ahead; then, while the make waits for the rest, another process changes a file the
  // first part named. The walk, which starts once the makefile ends, sees the change.
  std::string filler;
  for (int i = 0; i < 2000; ++i) {
    if (i % 100 == 0) filler += "\nfill" + std::to_string(i) + ":";
    filler += " f" + std::to_string(i) + ".obj";
  }
  const std::string rules =
      "all: x.obj y.obj\nx.obj: x.c\n\tsay x\ny.obj: sub\\y.c\n\tsay y\n" + filler + "\n";
  const std::string t2 = " -d @" + std::to_string(T2);
  struct change {
    std::string what;
    std::vector<file> files;  // besides y.obj and sub/y.c, up to date
    std::string command;      // run by the other process
    std::string out;
  };
  const std::vector<change> changes = {
      {"a source made newer",
       {{"x.c", "", T0}, {"x.obj", "", T1}},
       "touch" + t2 + " x.c",
       "\tsay x\r\nx\n"},
      {"a target removed", {{"x.c", "", T0}, {"x.obj", "", T1}}, "rm x.obj", "\tsay x\r\nx\n"},
      {"a source in capitals made newer",
       {{"X.C", "", T0}, {"x.obj", "", T1}},
       "touch" + t2 + " X.C",
       "\tsay x\r\nx\n"},
      {"the name as written made beside the one in capitals",
       {{"X.C", "", T0}, {"x.obj", "", T1}},
       "touch" + t2 + " x.c",
       "\tsay x\r\nx\n"},
      {"a source written in place",
       {{"x.c", "", T0}, {"x.obj", "", T1}},
       "echo more >> x.c",
       "\tsay x\r\nx\n"},
      {"a source in a directory made anew",
       {{"x.c", "", T0}, {"x.obj", "", T1}},
       "mv sub old && mkdir sub && touch" + t2 + " sub/y.c",
       "\tsay y\r\ny\n"},
  };
  for (const change& c : changes) {
    SCOPED_TRACE(c.what);
    std::vector<file> files = tools;
    files.insert(files.end(), c.files.begin(), c.files.end());
    files.push_back({"sub/y.c", "", T0});
    files.push_back({"y.obj", "", T1});
    sandbox box(files);
    ASSERT_EQ(mkfifo((box.dir() + "/makefile").c_str(), 0644), 0);
    std::thread other([&] {
      int fd = open((box.dir() + "/makefile").c_str(), O_WRONLY);
      if (fd < 0) return;
      EXPECT_EQ(::write(fd, rules.data(), rules.size()), static_cast<ssize_t>(rules.size()));
      // Long enough for every name given so far to be answered ahead.
      usleep(300000);
      box.shell(c.command);
      close(fd);
    });
    result got = box.run({});
    other.join();
    EXPECT_EQ(got.out, SIGNON + memline() + c.out);
    EXPECT_EQ(got.status, 0);
  }
}

TEST(Making, AChainOfAHundredThousandTargets) {
  // t0 needs t1, ... t99999 needs nothing: the recursion goes 100,000 deep. Under -n every
  // command is shown, innermost first, and each target counts as new for its parent.
  const int n = 100000;
  std::string makefile, want;
  for (int i = 0; i < n; ++i) {
    std::string t = "t" + std::to_string(i);
    makefile += t + (i + 1 < n ? ": t" + std::to_string(i + 1) : ":") + "\n\tmk $<\n";
  }
  for (int i = n; i-- > 0;) want += "\tmk t" + std::to_string(i) + "\r\n";
  sandbox box(tools);
  box.write({"makefile", makefile});
  result got = box.run({"-n"});
  EXPECT_TRUE(got.out == SIGNON + memline() + want) << got.out.substr(0, 200);
  EXPECT_EQ(got.status, 0);

  // Every file there, the last one a plain file, the times equal: the same depth, nothing to
  // do.
  makefile.clear();
  for (int i = 0; i + 1 < n; ++i)
    makefile += "t" + std::to_string(i) + ": t" + std::to_string(i + 1) + "\n\tmk $<\n";
  box.write({"makefile", makefile});
  box.shell("seq 0 " + std::to_string(n - 1) + " | sed 's/^/t/' | xargs touch -d @" +
            std::to_string(T0));
  got = box.run({});
  EXPECT_EQ(got.out, SIGNON + memline());
  EXPECT_EQ(got.status, 0);
}

TEST(Making, TraceLines) {
  sandbox box(tools);
  box.write({"makefile", "p.exe: m.obj\n\tsay p\n.c.obj:\n\t-1 say $<\n\t@cls\n"});
  box.write(tool("shell"));
  box.write({"m.c", "", T2});
  box.write({"m.obj", "", T1});
  box.write({"p.exe", "", T3});
  result got = box.run({"-="}, {"COMSPEC=shell"});
  size_t at = got.out.find(memline());
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(got.out.substr(0, std::string(SIGNON).size()), SIGNON);
  // The reading is traced before the memory line; the making after it.
  EXPECT_EQ(got.out.substr(at + memline().size()),
            "make(p.exe)\r\nmake(m.obj)\r\nage of m.c is " + packed(T2, ":") +
                "\r\nage of m.obj is " + packed(T1, ":") + "\r\naging m.obj " + packed(T1, "") +
                " ? " + packed(T2, "") +
                "\r\nrebuilding m.obj\r\n\t-1 say m.c\r\nm.c\nexit code = 0 cutoff = 1\r\n"
                "s = shell cmd = /c cls \r\nshell: /c cls\nexit code = 0 cutoff = 0\r\n"
                "m.obj is newest\r\nage of p.exe is " +
                packed(T3, ":") + "\r\n\tsay p\r\np\nexit code = 0 cutoff = 0\r\n");
  EXPECT_EQ(got.status, 0);
}

// File times are packed as local standard time: the order of two file times is the host's
// order across the end of summer time, and a zone without summer time packs as before.
TEST(Making, FileTimesKeepTheirOrderAcrossSummerTime) {
  if (access("/usr/share/zoneinfo/America/New_York", R_OK) != 0 ||
      access("/usr/share/zoneinfo/Asia/Tokyo", R_OK) != 0)
    GTEST_SKIP() << "no time zone data for America/New_York and Asia/Tokyo";
  // 2025-11-02 05:50 and 06:10 UTC are 01:50 summer time and 01:10 standard time in New York;
  // 2025-03-09 06:50 and 07:10 UTC are 01:50 standard time and 03:10 summer time.
  const std::time_t fall1 = 1762062600, fall2 = 1762063800;
  const std::time_t spring1 = 1741503000, spring2 = 1741504200;
  const std::time_t july = 1751385600;  // 2025-07-01 16:00 UTC, 12:00 summer time in New York
  const std::string reading = crlf(
      "process(makefile)\ninterprule: t: dep\ntarget = 't'\ndefinefile(t)\ndefinefile(dep)\n"
      "interpcmd: say made\nxcmd = 'say made'\n");
  auto traced = [&](const char* depage, const char* targetage, bool rebuilt) {
    return reading + memline() + "make(t)\r\nmake(dep)\r\nage of dep is " + depage +
           "\r\ndep is newest\r\nage of t is " + targetage + "\r\n" +
           (rebuilt ? "\tsay made\r\nmade\nexit code = 0 cutoff = 0\r\n" : "");
  };
  auto times = [](std::time_t target, std::time_t dep) {
    return std::vector<file>{{"t", "", target}, {"dep", "", dep}};
  };
  const std::string makefile = "t: dep\n\tsay made\n";
  const std::vector<std::string> newyork = {"TZ=America/New_York"}, tokyo = {"TZ=Asia/Tokyo"};
  row rows[] = {
      // The hour the clock repeats packs after the hour before it.
      {.makefile = makefile,
       .files = times(fall1, fall2),
       .args = {"-="},
       .env = newyork,
       .out = traced("5b62:940", "5b62:640", true)},
      {.makefile = makefile,
       .files = times(fall2, fall1),
       .args = {"-="},
       .env = newyork,
       .out = traced("5b62:640", "5b62:940", false)},
      // The hour the clock skips leaves no gap and no overlap.
      {.makefile = makefile,
       .files = times(spring1, spring2),
       .args = {"-="},
       .env = newyork,
       .out = traced("5a69:1140", "5a69:e40", true)},
      {.makefile = makefile,
       .files = times(july, july),
       .args = {"-="},
       .env = newyork,
       .out = traced("5ae1:5800", "5ae1:5800", false)},
      // Without summer time every value packs as the clock shows it.
      {.makefile = makefile,
       .files = times(fall1, fall2),
       .args = {"-="},
       .env = {"TZ=UTC"},
       .out = traced("5b62:3140", "5b62:2e40", true)},
      {.makefile = makefile,
       .files = times(fall1, fall2),
       .args = {"-="},
       .env = tokyo,
       .out = traced("5b62:7940", "5b62:7640", true)},
      {.makefile = makefile,
       .files = times(fall2, fall1),
       .args = {"-="},
       .env = tokyo,
       .out = traced("5b62:7640", "5b62:7940", false)},
  };
  for (const row& r : rows) check(r, tools);
}

// How the make's own output meets the outside: descriptors closed at the start, and a reader
// of the output that goes away during the run.
TEST(Making, OutputThatCannotBeWrittenEndsNothing) {
  const std::string dosmake = "'" + program("dosmake") + "'";
  {
    // With standard output closed, the file a command writes is its own, not the console's.
    sandbox box({{"makefile", "all:\n\t@build\n"}, {"build.bat", "@echo hi> out.txt\n"}});
    EXPECT_EQ(box.shell(dosmake + " >&-; echo status=$?"), "status=0\n");
    EXPECT_EQ(box.read("out.txt"), "hi\r\n");
  }
  {
    // The reader of the output is gone before the second command: the run still ends whole. The
    // first command waits for the mark that the reader leaves once its end of the pipe is closed.
    sandbox box({{"makefile", "all: a b\na:\n\tawait gone\nb:\n\tquiet b.txt\n"},
                 tool("await"),
                 tool("quiet")});
    EXPECT_EQ(box.shell("(" + dosmake + "; echo $? > status) | (head -c 1; exec <&-; : > gone)"),
              "d");
    EXPECT_EQ(box.read("status"), "0\n");
    EXPECT_EQ(box.read("b.txt"), "made\n");
  }
}

}  // namespace
}  // namespace e2e
