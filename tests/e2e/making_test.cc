// Making targets end to end: rebuild decisions by file times, explicit and implicit rules with
// their file-name macros, -n and -s, prefixes and cut-offs, failures and what they delete,
// the refusals, programs not found, signals, cycles and the interpreter route.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// Helper programs every row can call. They are found in the current directory as NAME.exe.
const std::vector<file> tools = {
    {"say", "#!/bin/sh\necho \"$*\"\n", T0, true},
    {"ret", "#!/bin/sh\nexit $1\n", T0, true},
    {"mk", "#!/bin/sh\necho \"mk $*\"\nfor f; do echo made > \"$f\"; done\n", T0, true},
    {"die", "#!/bin/sh\nkill -$1 $$\n", T0, true},
    // Writes its argument, then ends itself as a Ctrl-C at the keyboard would: the make is
    // signalled too and must survive to end the run itself.
    {"half", "#!/bin/sh\necho half > \"$1\"\nkill -INT $PPID\nkill -INT $$\n", T0, true},
    {"intr", "#!/bin/sh\nkill -INT $PPID\nkill -${1:-INT} $$\n", T0, true},
};

struct row {
  std::string makefile;
  std::vector<file> files;
  std::vector<std::string> args;
  std::string out;  // what follows the memory line: exact bytes, CR LF from the make itself
  int status = 0;
  std::vector<std::string> present = {};
  std::vector<std::string> absent = {};
  std::vector<std::string> env = {};
};

void check(const row& r) {
  SCOPED_TRACE(r.makefile);
  sandbox box(tools);
  box.write({"makefile", r.makefile});
  for (const file& f : r.files) box.write(f);
  result got = box.run(r.args, r.env);
  EXPECT_EQ(got.out, SIGNON + memline() + r.out);
  EXPECT_EQ(got.status, r.status);
  for (const std::string& name : r.present) EXPECT_TRUE(box.exists(name)) << name;
  for (const std::string& name : r.absent) EXPECT_FALSE(box.exists(name)) << name;
}

TEST(Making, RebuildsOnlyWhatIsOlderThanItsDependencies) {
  const std::string link = "prog.exe: main.obj util.obj\n\tsay link $<\n";
  row rows[] = {
      // A strictly newer dependency forces the rebuild; equal times are up to date.
      {link,
       {{"main.obj", "", T2}, {"util.obj", "", T1}, {"prog.exe", "", T1}},
       {},
       "\tsay link prog.exe\r\nlink prog.exe\n"},
      {link, {{"main.obj", "", T1}, {"util.obj", "", T1}, {"prog.exe", "", T1}}, {}, ""},
      {link, {{"main.obj", "", T1 + 1}, {"util.obj", "", T0}, {"prog.exe", "", T1}}, {}, ""},
      {link, {{"main.obj", "", T0}, {"util.obj", "", T1}, {"prog.exe", "", T2}}, {}, ""},
      // A missing target is built.
      {link,
       {{"main.obj", "", T0}, {"util.obj", "", T0}},
       {},
       "\tsay link prog.exe\r\nlink prog.exe\n"},
      // A missing file that nothing builds ends the run.
      {link,
       {{"main.obj", "", T0}},
       {},
       "Fatal: 'util.obj' does not exist - don't know how to make it\r\n",
       1},
      // An existing file without commands keeps its own time: its newer dependency does not
      // reach the parent.
      {"top: mid\n\tsay top\nmid: leaf\n",
       {{"top", "", T2}, {"mid", "", T1}, {"leaf", "", T3}},
       {},
       ""},
      // A target with commands and no dependencies is made every time.
      {"stamp:\n\tsay stamp\n", {{"stamp", "", T3}}, {}, "\tsay stamp\r\nstamp\n"},
      // Named twice, or reached through two parents: made once.
      {"all: a b\na: c\nb: c\nc:\n\tsay c\n", {}, {"c", "all", "c"}, "\tsay c\r\nc\n"},
      // A grouping target gives the current time, so its parent is rebuilt.
      {"out: group\n\tsay out\ngroup: in\n",
       {{"out", "", T3}, {"in", "", T0}},
       {},
       "\tsay out\r\nout\n"},
      // A self-dependency ends the walk: what follows it is neither made nor counted.
      {"x: a x nothing\n\tsay x\n", {{"x", "", T1}, {"a", "", T2}}, {}, "\tsay x\r\nx\n"},
      {"x: a x newer\n\tsay x\n", {{"x", "", T1}, {"a", "", T0}, {"newer", "", T3}}, {}, ""},
      // A file dated after the current time is up to date.
      {"stamp:\n\tsay stamp\n", {{"stamp", "", std::time(nullptr) + 100000}}, {}, ""},
      // No target named: the first target of the first explicit rule, builtins.mak first.
      {"X = 1\n.c.obj:\n\tsay c\nall:\n\tsay all\nother:\n\tsay other\n",
       {},
       {},
       "\tsay all\r\nall\n"},
      {"all:\n\tsay all\n",
       {{"builtins.mak", "first:\n\tsay first\n"}},
       {},
       "\tsay first\r\nfirst\n"},
      // Case does not matter in names.
      {"PROG.EXE: Main.Obj\n\tsay $<\n",
       {{"main.obj", "", T2}, {"prog.exe", "", T1}},
       {},
       "\tsay prog.exe\r\nprog.exe\n"},
  };
  for (const row& r : rows) check(r);
}

TEST(Making, ImplicitRulesAndFileNameMacros) {
  const std::string rules = ".c.obj:\n\tsay c $< $* $: $. $&\n.asm.obj:\n\tsay asm $<\n";
  row rows[] = {
      {rules,
       {{"main.c", "", T2}, {"main.obj", "", T1}},
       {"main.obj"},
       "\tsay c main.c main  main.c main\r\nc main.c main main.c main\n"},
      {rules, {{"main.c", "", T1}, {"main.obj", "", T1}}, {"main.obj"}, ""},
      // The first rule whose source exists decides, even when a later source is newer.
      {rules, {{"main.c", "", T0}, {"main.asm", "", T3}, {"main.obj", "", T1}}, {"main.obj"}, ""},
      {rules,
       {{"main.asm", "", T3}, {"main.obj", "", T1}},
       {"main.obj"},
       "\tsay asm main.asm\r\nasm main.asm\n"},
      // The source stands beside the target, or in the <dir> of the dependency word.
      {"p: sub\\main.obj\n" + rules,
       {{"sub/main.c", "", T2}, {"p", "", T3}},
       {},
       "\tsay c sub\\main.c sub\\main sub\\ main.c main\r\nc sub\\main.c sub\\main sub\\ main.c "
       "main\n"},
      {"p: main.obj<src>\n" + rules,
       {{"src/main.c", "", T2}, {"p", "", T3}},
       {},
       "\tsay c src\\main.c src\\main src\\ main.c main\r\nc src\\main.c src\\main src\\ main.c "
       "main\n"},
      // Explicit dependencies join the rule's source; the rule's commands build the target.
      {"main.obj: defs.h\n" + rules,
       {{"main.c", "", T0}, {"defs.h", "", T2}, {"main.obj", "", T1}},
       {},
       "\tsay c main.c main  main.c main\r\nc main.c main main.c main\n"},
      // A target with commands of its own never looks at the rules; its macros name itself.
      {"main.obj: defs.h\n\tsay own $<\n" + rules,
       {{"main.c", "", T3}, {"defs.h", "", T2}, {"main.obj", "", T1}},
       {},
       "\tsay own main.obj\r\nown main.obj\n"},
      // No source at all: the target is judged as a plain file.
      {rules, {{"main.obj", "", T1}}, {"main.obj"}, ""},
      // A second block for a rule replaces the commands and keeps the rule's place.
      {".c.obj:\n\tsay one\n.asm.obj:\n\tsay asm\n.C.OBJ:\n\tsay two\n",
       {{"main.c", "", T2}, {"main.asm", "", T3}, {"main.obj", "", T1}},
       {"main.obj"},
       "\tsay two\r\ntwo\n"},
      {rules,
       {},
       {"main.obj"},
       "Fatal: 'main.obj' does not exist - don't know how to make it\r\n",
       1},
      // A rule without commands runs nothing, yet its target counts as new.
      {"p: x.obj\n\tsay p\n.c.obj:\n",
       {{"x.c", "", T2}, {"x.obj", "", T1}, {"p", "", T3}},
       {},
       "\tsay p\r\np\n"},
  };
  for (const row& r : rows) check(r);
}

TEST(Making, NoExecAndSilent) {
  const std::string chain =
      "prog: main.obj\n\tmk prog\n\t@say linked\nmain.obj: main.c\n"
      "\t-1 mk main.obj\n\t@ say >x\n";
  const std::vector<file> old = {{"main.c", "", T2}, {"main.obj", "", T1}, {"prog", "", T3}};
  row rows[] = {
      // -n shows every line whole and runs nothing; the target still counts as new, so its
      // parent is shown too.
      {chain, old, {"-n"}, "\t-1 mk main.obj\r\n\t@ say >x\r\n\tmk prog\r\n\t@say linked\r\n"},
      {chain, {{"main.c", "", T0}, {"main.obj", "", T1}, {"prog", "", T3}}, {"-n"}, ""},
      // Characters after a flag option are ignored.
      {"all:\n\tsay hi\n", {}, {"-s1"}, "hi\n"},
      {"all:\n\tsay hi\n", {}, {"-nfoo"}, "\tsay hi\r\n"},
      // -s silences every echo; the programs still print.
      {"prog: main.obj\n\tmk prog\n\t@say linked\nmain.obj: main.c\n\t-1 mk main.obj\n",
       old,
       {"-s"},
       "mk main.obj\nmk prog\nlinked\n"},
      {"prog: main.obj\n\tmk prog\n\t@say linked\nmain.obj: main.c\n\t-1 mk main.obj\n",
       old,
       {},
       "\t-1 mk main.obj\r\nmk main.obj\n\tmk prog\r\nmk prog\nlinked\n"},
  };
  for (const row& r : rows) check(r);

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
      {"t.obj: t.c\n\t-5 ret 5\n\t-ret 200\n\tsay done\n",
       src,
       {},
       "\t-5 ret 5\r\n\t-ret 200\r\n\tsay done\r\ndone\n",
       0,
       {"t.obj"}},
      // A failure in the middle: later commands stay unrun, the target alone is deleted.
      {"t.obj: t.c\n\tsay one\n\t-5 ret 6\n\tsay never\n",
       src,
       {},
       "\tsay one\r\none\n\t-5 ret 6\r\n\r\n** error 6 ** deleting t.obj\r\n",
       1,
       {"t.c", "keep"},
       {"t.obj"}},
      {"t.obj: t.c\n\t@ret 1\n",
       src,
       {},
       "\r\n** error 1 ** deleting t.obj\r\n",
       1,
       {"t.c"},
       {"t.obj"}},
      {"t.obj: t.c\n\t-0 ret 1\n",
       src,
       {},
       "\t-0 ret 1\r\n\r\n** error 1 ** deleting t.obj\r\n",
       1},
      // An implicit rule deletes the target, never the source.
      {"all: t.obj\n.c.obj:\n\tret 3 $<\n",
       src,
       {},
       "\tret 3 t.c\r\n\r\n** error 3 ** deleting t.obj\r\n",
       1,
       {"t.c"},
       {"t.obj"}},
      // A program killed by a signal fails in the ordinary way, with 128 plus the signal.
      {"t.obj: t.c\n\tdie TERM\n",
       src,
       {},
       "\tdie TERM\r\n\r\n** error 143 ** deleting t.obj\r\n",
       1,
       {},
       {"t.obj"}},
      {"t.obj: t.c\n\t-143 die TERM\n\tsay after\n",
       src,
       {},
       "\t-143 die TERM\r\n\tsay after\r\nafter\n",
       0,
       {"t.obj"}},
  };
  for (const row& r : rows) check(r);
}

TEST(Making, RefusalsAndProgramsNotFound) {
  const std::vector<file> src = {{"t.c", "", T2}, {"t.obj", "old", T1}};
  const std::string a127(127, 'a'), a128(128, 'a');
  row rows[] = {
      {"t.obj: t.c\n\tsay a>b\n",
       src,
       {},
       "\tsay a>b\r\nFatal: Command line redirection not supported\r\n",
       1,
       {"t.obj"},
       {"b"}},
      {"t.obj: t.c\n\t@say <in\n",
       src,
       {},
       "Fatal: Command line redirection not supported\r\n",
       1,
       {"t.obj"}},
      {"t.obj: t.c\n\tsay " + a127 + "\n", src, {}, "\tsay " + a127 + "\r\n" + a127 + "\n"},
      {"t.obj: t.c\n\tsay " + a128 + "\n",
       src,
       {},
       "\tsay " + a128 + "\r\nFatal: Command arguments too long\r\n",
       1,
       {"t.obj"}},
      {"t.obj: t.c\n\tnothere x\n",
       src,
       {},
       "\tnothere x\r\nFatal: Unable to execute command: nothere\r\n",
       1,
       {"t.obj"}},
      // A ">" in the program word is not refused; no such program exists.
      {"t.obj: t.c\n\tsay>x y\n",
       src,
       {},
       "\tsay>x y\r\nFatal: Unable to execute command: say>x\r\n",
       1},
      // A command that expands to nothing, or to its prefixes alone.
      {"t.obj: t.c\n\t$(EMPTY)\n", src, {}, "\t\r\nFatal: Unable to execute command: \r\n", 1},
      {"t.obj: t.c\n\t-2 @ \n", src, {}, "Fatal: Unable to execute command: \r\n", 1},
      // Internal commands are known in lower case only: ECHO is a program, and there is none.
      {"t.obj: t.c\n\tECHO hello\n",
       src,
       {},
       "\tECHO hello\r\nFatal: Unable to execute command: ECHO\r\n",
       1,
       {},
       {},
       {"PATH=nowhere"}},
      // A file that is not a program cannot be started.
      {"t.obj: t.c\n\tt.c\n", src, {}, "\tt.c\r\nFatal: Unable to execute command: t.c\r\n", 1},
  };
  for (const row& r : rows) check(r);
}

TEST(Making, PathEntriesOfAnyLengthAreSearched) {
  // Host tool directories are often deep; the entry's length alone never ends the run.
  const std::string d100(100, 'd'), deep = d100 + "/" + std::string(150, 'e');
  const std::vector<file> bins = {{deep + "/far", "#!/bin/sh\necho far \"$*\"\n", T0, true},
                                  {"bin/near", "#!/bin/sh\necho near \"$*\"\n", T0, true}};
  const std::string toolong(5000, 'x');  // no host file has a name this long
  row rows[] = {
      {"x:\n\tfar 1\n", bins, {}, "\tfar 1\r\nfar 1\n", 0, {}, {}, {"PATH=" + deep}},
      {"x:\n\tnear 2\n", bins, {}, "\tnear 2\r\nnear 2\n", 0, {}, {}, {"PATH=" + d100 + ":bin"}},
      {"x:\n\tnear 3\n", bins, {}, "\tnear 3\r\nnear 3\n", 0, {}, {}, {"PATH=" + toolong + ";bin"}},
      {"x:\n\tfar 4\n",
       bins,
       {},
       "\tfar 4\r\nFatal: Unable to execute command: far\r\n",
       1,
       {},
       {},
       {"PATH=" + toolong + ";" + d100}},
  };
  for (const row& r : rows) check(r);
}

TEST(Making, DependencyCycleEndsTheRun) {
  row rows[] = {
      {"a: b\n\tsay a\nb: a\n\tsay b\n", {}, {}, "Fatal: Dependency cycle: a -> b -> a\r\n", 1},
      {"all: x\nx: y.obj\n.c.obj:\n\tsay $<\ny.obj: z\nz: x\n",
       {{"y.c", "", T0}},
       {},
       "Fatal: Dependency cycle: x -> y.obj -> z -> x\r\n",
       1},
      // Only the file itself: the walk stops at once, no dependency is newer than the missing
      // file, and nothing runs.
      {"a: a\n\tsay a\n", {}, {}, ""},
      {"a: b a\n\tsay a\nb:\n\tsay b\n", {}, {}, "\tsay b\r\nb\n\tsay a\r\na\n"},
  };
  for (const row& r : rows) check(r);
}

TEST(Making, CtrlCEndsTheRunAndDeletesOnlyAChangedTarget) {
  const std::vector<file> src = {{"t.c", "", T2}, {"t.obj", "old", T1}};
  row rows[] = {
      // The command had begun to write its target: the half-made file goes.
      {"t.obj: t.c\n\thalf $<\n\tsay never\n", src, {}, "\thalf t.obj\r\n", 1, {"t.c"}, {"t.obj"}},
      {"t.obj: t.c\n\thalf $<\n", {{"t.c", "", T2}}, {}, "\thalf t.obj\r\n", 1, {}, {"t.obj"}},
      // It had not touched it: the old target stays, and so does a file it did write.
      {"t.obj: t.c\n\tintr\n\tsay never\n", src, {}, "\tintr\r\n", 1, {"t.obj"}},
      {"t.obj: t.c\n\t-intr QUIT\n", src, {}, "\t-intr QUIT\r\n", 1, {"t.obj"}},
      {"t.obj: t.c\n\thalf other\n", src, {}, "\thalf other\r\n", 1, {"t.obj", "other"}},
  };
  for (const row& r : rows) check(r);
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
      {"shell", "#!/bin/sh\necho \"shell: $*\"\n", T0, true},
      {"build.bat", "rem\n", T0},
  };
  const std::vector<std::string> env = {"COMSPEC=shell"};
  const std::string a119(119, 'a'), a120(120, 'a');
  row rows[] = {
      {"x:\n\techo hello \"a  b\"\n",
       shell,
       {},
       "\techo hello \"a b\"\r\nshell: /c echo hello a b\n",
       0,
       {},
       {},
       env},
      {"x:\n\t@cls\n", shell, {}, "shell: /c cls\n", 0, {}, {}, env},
      // A batch file goes by the word as written; named with its extension, by that name.
      {"x:\n\t@build one\n\t@build.bat two\n",
       shell,
       {},
       "shell: /c build one\nshell: /c build.bat two\n",
       0,
       {},
       {},
       env},
      // The interpreter's line holds at most 127 characters.
      {"x:\n\t@echo " + a119 + "\n", shell, {}, "shell: /c echo " + a119 + "\n", 0, {}, {}, env},
      {"x:\n\t@echo " + a120 + "\n",
       shell,
       {},
       "Fatal: Command arguments too long\r\n",
       1,
       {},
       {},
       env},
      // The interpreter exit code is the command's.
      {"x:\n\tcopy a b\n",
       {{"shell", "#!/bin/sh\nexit 4\n", T0, true}},
       {},
       "\tcopy a b\r\n\r\n** error 4 ** deleting x\r\n",
       1,
       {},
       {},
       env},
      {"x:\n\t@echo hi\n",
       shell,
       {},
       "Fatal: Unable to execute command: echo\r\n",
       1,
       {},
       {},
       {"COMSPEC=noshell"}},
  };
  for (const row& r : rows) check(r);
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

// The packed DOS time of a file time, as the trace shows it: date word and time word, in local
// standard time.
std::string packed(std::time_t t, const char* sep) {
  struct tm tm;
  tzset();
  localtime_r(&t, &tm);
  if (tm.tm_isdst > 0) {
    std::time_t standard = t - timezone;
    gmtime_r(&standard, &tm);
  }
  unsigned date = ((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday;
  unsigned time = (tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2);
  char buf[32];
  if (*sep)
    std::snprintf(buf, sizeof buf, "%x%s%x", date, sep, time);
  else
    std::snprintf(buf, sizeof buf, "%x", (date << 16) | time);
  return buf;
}

TEST(Making, TraceLines) {
  sandbox box(tools);
  box.write({"makefile", "p.exe: m.obj\n\tsay p\n.c.obj:\n\t-1 say $<\n\t@cls\n"});
  box.write({"shell", "#!/bin/sh\necho \"shell: $*\"\n", T0, true});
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
  struct {
    const char* tz;
    std::time_t target, dep;
    const char *depage, *targetage;  // as the trace shows them
  } rows[] = {
      // The hour the clock repeats packs after the hour before it.
      {"America/New_York", fall1, fall2, "5b62:940", "5b62:640"},
      {"America/New_York", fall2, fall1, "5b62:640", "5b62:940"},
      // The hour the clock skips leaves no gap and no overlap.
      {"America/New_York", spring1, spring2, "5a69:1140", "5a69:e40"},
      {"America/New_York", july, july, "5ae1:5800", "5ae1:5800"},
      // Without summer time every value packs as the clock shows it.
      {"UTC", fall1, fall2, "5b62:3140", "5b62:2e40"},
      {"Asia/Tokyo", fall1, fall2, "5b62:7940", "5b62:7640"},
      {"Asia/Tokyo", fall2, fall1, "5b62:7640", "5b62:7940"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.tz) + " " + std::to_string(r.target));
    sandbox box(tools);
    box.write({"makefile", "t: dep\n\tsay made\n"});
    box.write({"t", "old", r.target});
    box.write({"dep", "", r.dep});
    result got = box.run({"-="}, {std::string("TZ=") + r.tz});
    bool rebuilt = r.dep > r.target;
    EXPECT_EQ(got.out, SIGNON +
                           crlf("process(makefile)\ninterprule: t: dep\ntarget = 't'\n"
                                "definefile(t)\ndefinefile(dep)\ninterpcmd: say made\n"
                                "xcmd = 'say made'\n") +
                           memline() + "make(t)\r\nmake(dep)\r\nage of dep is " + r.depage +
                           "\r\ndep is newest\r\nage of t is " + r.targetage + "\r\n" +
                           (rebuilt ? "\tsay made\r\nmade\nexit code = 0 cutoff = 0\r\n" : ""));
    EXPECT_EQ(got.status, 0);
  }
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
    // The reader of the output is gone before the second command: the run still ends whole.
    sandbox box({{"makefile", "all: a b\na:\n\tsleep 1\nb:\n\tquiet b.txt\n"},
                 {"quiet", "#!/bin/sh\necho made > \"$1\"\n", T0, true}});
    EXPECT_EQ(box.shell("(" + dosmake + "; echo $? > status) | head -c 1"), "d");
    EXPECT_EQ(box.read("status"), "0\n");
    EXPECT_EQ(box.read("b.txt"), "made\n");
  }
}

}  // namespace
}  // namespace e2e
