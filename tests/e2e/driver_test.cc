// The run sequence: sign-on, usage, options, builtins.mak, the makefile and its ".mak" fallback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

const std::string USAGE = crlf(
    "Syntax: MAKE [options ...] target[s]\n"
    "\n"
    "    -Dsymbol           defines symbol\n"
    "    -Dsymbol=string    defines symbol to string\n"
    "    -Idirectory        names an include directory\n"
    "    -ffilename         uses filename as the makefile\n"
    "    -a                 performs auto-dependancy checks for include files\n"
    "    -n                 prints commands but does not do them\n"
    "    -s                 silent, does not print commands before doing them\n"
    "    -? or -h           prints this message\n");

struct row {
  std::vector<std::string> args;
  std::string out;  // after the sign-on line, with bare line feeds
  int status;
};

TEST(Usage, HelpAndBadOptions) {
  row rows[] = {
      {{"-h"}, "", 0},
      {{"-?"}, "", 0},
      {{"-hx"}, "", 0},
      {{"-d"}, "Incorrect command line argument: -d\n\n", 0},
      {{"-F"}, "Incorrect command line argument: -F\n\n", 0},
      {{"-"}, "Incorrect command line argument: -\n\n", 0},
      {{"--"}, "Incorrect command line argument: --\n\n", 0},
      {{"-x", "-N", "-?"},
       "Incorrect command line argument: -x\n\nIncorrect command line argument: -N\n\n",
       0},
  };
  for (const row& r : rows) {
    sandbox box({{"makefile", "all:\n\techo never\n"}});
    result got = box.run(r.args);
    EXPECT_EQ(got.out, SIGNON + crlf(r.out) + USAGE) << r.args[0];
    EXPECT_EQ(got.status, r.status);
  }
}

TEST(Makefile, OpeningAndFallback) {
  const std::string unable = "Fatal: Unable to open makefile\n";
  struct {
    std::vector<file> files;
    std::vector<std::string> args;
    std::string out;
    int status;
  } rows[] = {
      {{}, {}, unable, 1},
      {{{"makefile.mak", "X = 1\n"}},
       {"-="},
       "process(makefile.mak)\ninterprule: X = 1\ndefine(X, 1)\n",
       0},
      {{{"proj.mak", "X = 1\n"}},
       {"-=", "-fproj"},
       "process(proj.mak)\ninterprule: X = 1\ndefine(X, 1)\n",
       0},
      {{{"proj", "X = 2\n"}, {"proj.mak", "X = 1\n"}},
       {"-=", "-fproj"},
       "process(proj)\ninterprule: X = 2\ndefine(X, 2)\n",
       0},
      // A directory of the name is no makefile: the ".mak" name is tried.
      {{{"proj/x", ""}, {"proj.mak", "X = 1\n"}},
       {"-=", "-fproj"},
       "process(proj.mak)\ninterprule: X = 1\ndefine(X, 1)\n",
       0},
      {{{"proj", "X = 1\n"}}, {"-fproj.mak"}, unable, 1},
      {{{"proj.mak.mak", "X = 1\n"}},
       {"-=", "-fproj.mak"},
       "process(proj.mak.mak)\ninterprule: X = 1\ndefine(X, 1)\n",
       0},
      {{{"proj.mak", "=b\n"}},
       {"-fproj"},
       "Error proj.mak 2: Command syntax error\n\nAvailable memory N bytes\n\n"
       "*** 1 errors in compile ***\n",
       1},
      {{{".mak", "X = 1\n"}},
       {"-=", "-f", "t"},
       "process(.mak)\ninterprule: X = 1\ndefine(X, 1)\n\nAvailable memory N bytes\n\n"
       "definefile(t)\nmake(t)\nFatal: 't' does not exist - don't know how to make it\n",
       1},
      {{{"makefile", "X = 1\n"}}, {"-f", "makefile"}, unable, 1},
      {{{"second", "X = 2\n"}},
       {"-ffirst", "-fsecond", "-="},
       "process(second)\ninterprule: X = 2\ndefine(X, 2)\n",
       0},
      {{{"MAKEFILE", "X = 3\n"}},
       {"-="},
       "process(makefile)\ninterprule: X = 3\ndefine(X, 3)\n",
       0},
  };
  for (auto& r : rows) {
    sandbox box(r.files);
    result got = box.run(r.args);
    std::string want = SIGNON + crlf(r.out);
    if (r.status == 0) want += memline();
    EXPECT_EQ(got.out, want);
    EXPECT_EQ(got.status, r.status);
  }
}

TEST(Options, DefinesAndTraceOrder) {
  sandbox box({{"makefile", ""}});
  // The environment is never traced; -= traces only what follows it.
  result got = box.run(
      {"-DA", "-=", "-DB", "-DA=B=C", "-DX=", "-D=v", "-D", "-UX", "-Iinc", "-Iinc/", "-Ic:"},
      {"FROMENV=1"});
  // A definition that replaces a macro removes the old one first.
  EXPECT_EQ(got.out, SIGNON +
                         crlf("define(B, 1)\n"
                              "define(A, B=C)\n"
                              "undefine(A)\n"
                              "define(X, )\n"
                              "define(, v)\n"
                              "define(, 1)\n"
                              "undefine()\n"
                              "undefine(X)\n"
                              "inclib(inc)\n"
                              "inclib(inc/)\n"
                              "inclib(c:)\n"
                              "process(makefile)\n") +
                         memline());
  EXPECT_EQ(got.status, 0);
}

TEST(Options, EnvironmentThenOptionsThenMakefile) {
  sandbox box({{"makefile",
                "!include \"$(A)$(B)\"\nB = 3\n!include \"$(B)\"\n"
                "!include \"[$(C)$(__MAKE__)$(X)]\"\n"}});
  result got =
      box.run({"-DA=2", "-DB=2", "-UC", "-U__MAKE__", "-UX", "-DX"}, {"A=1", "B=1", "C=1"});
  EXPECT_EQ(got.out, SIGNON +
                         crlf("Error makefile 2: Unable to open include file '22'\n"
                              "Error makefile 4: Unable to open include file '3'\n"
                              "Error makefile 5: Unable to open include file '[001]'\n") +
                         memline() + crlf("*** 3 errors in compile ***\n"));
  EXPECT_EQ(got.status, 1);
}

TEST(Options, TargetNamesEndTheOptions) {
  // "a" ends the options, so -n is a target name and -= is not in force.
  sandbox box({{"makefile", "X = 1\n"}});
  result got = box.run({"a", "-=", "b"});
  EXPECT_EQ(got.out,
            SIGNON + memline() + crlf("Fatal: 'a' does not exist - don't know how to make it\n"));
  EXPECT_EQ(got.status, 1);
}

TEST(Builtins, CurrentDirectoryFirstThenProgramDirectory) {
  // A copy of the program with its own builtins.mak beside it.
  sandbox box({{"bin/builtins.mak", "B = beside\n"}});
  box.shell("cp '" + program("dosmake") + "' bin/dosmake");
  result got = box.runprog(box.dir() + "/bin/dosmake", {"-="});
  // With none in the current directory the rules beside the program are read (there is no
  // makefile here, which ends the run after them).
  EXPECT_EQ(got.out, SIGNON + crlf("process(" + box.dir() +
                                   "/bin/builtins.mak)\n"
                                   "interprule: B = beside\n"
                                   "define(B, beside)\n"
                                   "Fatal: Unable to open makefile\n"));
  EXPECT_EQ(got.status, 1);

  box.write("builtins.mak", "B = here\n");
  box.write("makefile", "");
  got = box.runprog(box.dir() + "/bin/dosmake", {"-="});
  EXPECT_EQ(got.out, SIGNON +
                         crlf("process(builtins.mak)\n"
                              "interprule: B = here\n"
                              "define(B, here)\n"
                              "process(makefile)\n") +
                         memline());
}

TEST(Errors, CountLineEndsTheRun) {
  sandbox box({{"makefile", "=b\nall:\n\techo x\n"}});
  result got = box.run({});
  EXPECT_EQ(got.out, SIGNON + crlf("Error makefile 2: Command syntax error\n") + memline() +
                         crlf("*** 1 errors in compile ***\n"));
  EXPECT_EQ(got.status, 1);
}

TEST(Memory, RefusedAllocationEndsTheRun) {
  // The address space is limited by the shell; a program built with sanitizers cannot start
  // under such a limit at all, and then there is nothing to see.
  sandbox box;
  const std::string limit = "ulimit -v 65536; ";
  if (box.shell(limit + "'" + program("dosmake") + "' -h").rfind(SIGNON, 0) != 0)
    GTEST_SKIP() << "the program cannot start with a limited address space";
  box.shell(
      "awk 'BEGIN { v = sprintf(\"%2000s\", \"\"); gsub(/ /, \"x\", v);"
      " for (i = 0; i < 40000; i++) print \"M\" i \" = \" v }' > makefile");
  std::string out = box.shell(limit + "'" + program("dosmake") + "' 2>&1; echo \"status=$?\"");
  const std::string head = SIGNON + std::string("Fatal makefile ");
  const std::string tail = ": Not enough memory\r\nstatus=1\n";
  EXPECT_EQ(out.substr(0, head.size()), head) << out;
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
}

}  // namespace
}  // namespace e2e
