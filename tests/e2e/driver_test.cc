// The run sequence: sign-on, usage, options, builtins.mak, the makefile and its ".mak" fallback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// Already passed through crlf, so rows that expect an error before it convert only their own text
// and append this unchanged.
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

// The recipe serves as a tripwire: a run that went on past the usage text to make "all" would add
// output and fail the comparison.
const std::string NEVER = "all:\n\techo never\n";

// The first letter after the dash decides, so "-hx" is still help. Case matters: "-F" and "-N" are
// refused although "-f" and "-n" exist. A lone "-" or "--" is an error too, not an end-of-options
// mark. The last row shows that bad options do not stop the scan: "-x" and "-N" each get a line,
// then the usage text comes once.
TEST(Usage, HelpAndBadOptions) {
  row rows[] = {
      {.makefile = NEVER, .args = {"-h"}, .out = USAGE},
      {.makefile = NEVER, .args = {"-?"}, .out = USAGE},
      {.makefile = NEVER, .args = {"-hx"}, .out = USAGE},
      {.makefile = NEVER,
       .args = {"-d"},
       .out = crlf("Incorrect command line argument: -d\n\n") + USAGE},
      {.makefile = NEVER,
       .args = {"-F"},
       .out = crlf("Incorrect command line argument: -F\n\n") + USAGE},
      {.makefile = NEVER,
       .args = {"-"},
       .out = crlf("Incorrect command line argument: -\n\n") + USAGE},
      {.makefile = NEVER,
       .args = {"--"},
       .out = crlf("Incorrect command line argument: --\n\n") + USAGE},
      {.makefile = NEVER,
       .args = {"-x", "-N", "-?"},
       .out =
           crlf("Incorrect command line argument: -x\n\nIncorrect command line argument: -N\n\n") +
           USAGE},
  };
  for (const row& r : rows) check(r);
}

// The name is tried as given, then with ".mak" added, even if it already ends that way:
// "-fproj.mak" finds "proj.mak.mak" but never "proj". A name must be attached to "-f". In "-f t"
// the name is empty, so ".mak" is opened and "t" becomes a target. The last "-f" wins, and
// "MAKEFILE" is found as "makefile". The syntax error on the first line is reported with number 2,
// one past the line at fault.
TEST(Makefile, OpeningAndFallback) {
  const std::string unable = "Fatal: Unable to open makefile\n";
  row rows[] = {
      {.out = crlf(unable), .status = 1},
      {.files = {{"makefile.mak", "X = 1\n"}},
       .args = {"-="},
       .out = crlf("process(makefile.mak)\ninterprule: X = 1\ndefine(X, 1)\n") + memline()},
      {.files = {{"proj.mak", "X = 1\n"}},
       .args = {"-=", "-fproj"},
       .out = crlf("process(proj.mak)\ninterprule: X = 1\ndefine(X, 1)\n") + memline()},
      {.files = {{"proj", "X = 2\n"}, {"proj.mak", "X = 1\n"}},
       .args = {"-=", "-fproj"},
       .out = crlf("process(proj)\ninterprule: X = 2\ndefine(X, 2)\n") + memline()},
      // A directory of the name is no makefile: the ".mak" name is tried.
      {.files = {{"proj/x", ""}, {"proj.mak", "X = 1\n"}},
       .args = {"-=", "-fproj"},
       .out = crlf("process(proj.mak)\ninterprule: X = 1\ndefine(X, 1)\n") + memline()},
      {.files = {{"proj", "X = 1\n"}}, .args = {"-fproj.mak"}, .out = crlf(unable), .status = 1},
      {.files = {{"proj.mak.mak", "X = 1\n"}},
       .args = {"-=", "-fproj.mak"},
       .out = crlf("process(proj.mak.mak)\ninterprule: X = 1\ndefine(X, 1)\n") + memline()},
      {.files = {{"proj.mak", "=b\n"}},
       .args = {"-fproj"},
       .out = crlf("Error proj.mak 2: Command syntax error\n\nAvailable memory N bytes\n\n"
                   "*** 1 errors in compile ***\n"),
       .status = 1},
      {.files = {{".mak", "X = 1\n"}},
       .args = {"-=", "-f", "t"},
       .out =
           crlf("process(.mak)\ninterprule: X = 1\ndefine(X, 1)\n\nAvailable memory N bytes\n\n"
                "definefile(t)\nmake(t)\nFatal: 't' does not exist - don't know how to make it\n"),
       .status = 1},
      {.files = {{"makefile", "X = 1\n"}},
       .args = {"-f", "makefile"},
       .out = crlf(unable),
       .status = 1},
      {.files = {{"second", "X = 2\n"}},
       .args = {"-ffirst", "-fsecond", "-="},
       .out = crlf("process(second)\ninterprule: X = 2\ndefine(X, 2)\n") + memline()},
      {.files = {{"MAKEFILE", "X = 3\n"}},
       .args = {"-="},
       .out = crlf("process(makefile)\ninterprule: X = 3\ndefine(X, 3)\n") + memline()},
  };
  for (const row& r : rows) check(r);
}

// "-DA" comes before "-=", so its own definition leaves no line, yet it shows later: "-DA=B=C" has
// an A to replace and prints undefine(A) after its define line. Names end at the first "=", giving
// A the value "B=C". "-DX=" sets an empty value, while a bare "-DB" sets 1. An empty name is
// accepted, so "-D" replaces what "-D=v" defined.
TEST(Options, DefinesAndTraceOrder) {
  // The environment is never traced; -= traces only what follows it. A definition that
  // replaces a macro removes the old one first.
  check({.makefile = "",
         .args = {"-DA", "-=", "-DB", "-DA=B=C", "-DX=", "-D=v", "-D", "-UX", "-Iinc", "-Iinc/",
                  "-Ic:"},
         .env = {"FROMENV=1"},
         .out = crlf("define(B, 1)\n"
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
                memline()});
}

// Later sources override earlier ones: environment, then options from left to right, then the
// makefile.
TEST(Options, EnvironmentThenOptionsThenMakefile) {
  // Includes that cannot be opened make macro values visible in the error text. A and B are 1 in
  // the environment but 2 by option, giving '22'; the makefile then sets B to 3. C and __MAKE__
  // have been undefined and each expand to 0 here, while X is 1 because "-DX" follows "-UX",
  // giving '[001]'. A failed include does not stop the reading, so all three are counted.
  check({.makefile = "!include \"$(A)$(B)\"\nB = 3\n!include \"$(B)\"\n"
                     "!include \"[$(C)$(__MAKE__)$(X)]\"\n",
         .args = {"-DA=2", "-DB=2", "-UC", "-U__MAKE__", "-UX", "-DX"},
         .env = {"A=1", "B=1", "C=1"},
         .out = crlf("Error makefile 2: Unable to open include file '22'\n"
                     "Error makefile 4: Unable to open include file '3'\n"
                     "Error makefile 5: Unable to open include file '[001]'\n") +
                memline() + crlf("*** 3 errors in compile ***\n"),
         .status = 1});
}

// Targets are made in the order given and the first failure is fatal, so only 'a' is named.
TEST(Options, TargetNamesEndTheOptions) {
  // "a" ends the options, so -n is a target name and -= is not in force.
  check({.makefile = "X = 1\n",
         .args = {"a", "-=", "b"},
         .out = memline() + crlf("Fatal: 'a' does not exist - don't know how to make it\n"),
         .status = 1});
}

TEST(Builtins, CurrentDirectoryFirstThenProgramDirectory) {
  // A copy of the program with its own builtins.mak beside it.
  sandbox box({{"bin/builtins.mak", "B = beside\n"}});
  // The program looks beside its own executable, so a copy inside the sandbox lets the test supply
  // that directory's rules.
  box.shell("cp '" + program("dosmake") + "' bin/dosmake");
  result got = box.runprog(box.dir() + "/bin/dosmake", {"-="});
  // With none in the current directory the rules beside the program are read (there is no
  // makefile here, which ends the run after them).
  EXPECT_EQ(got.out, SIGNON + crlf("process(" + hostform(box.dir() + "/bin/builtins.mak") +
                                   ")\n"
                                   "interprule: B = beside\n"
                                   "define(B, beside)\n"
                                   "Fatal: Unable to open makefile\n"));
  EXPECT_EQ(got.status, 1);

  // The file in bin stays in place, so this run shows that the current directory's copy replaces
  // it: only one builtins.mak is processed.
  box.write("builtins.mak", "B = here\n");
  // An empty makefile is enough to let this run reach its normal end.
  box.write("makefile", "");
  got = box.runprog(box.dir() + "/bin/dosmake", {"-="});
  EXPECT_EQ(got.out, SIGNON +
                         crlf("process(builtins.mak)\n"
                              "interprule: B = here\n"
                              "define(B, here)\n"
                              "process(makefile)\n") +
                         memline());
}

// A syntax error does not stop the parse, but no target is made afterwards: "echo x" never
// appears, and the count line comes last with status 1.
TEST(Errors, CountLineEndsTheRun) {
  check({.makefile = "=b\nall:\n\techo x\n",
         .out = crlf("Error makefile 2: Command syntax error\n") + memline() +
                crlf("*** 1 errors in compile ***\n"),
         .status = 1});
}

TEST(Memory, RefusedAllocationEndsTheRun) {
  // The address space is limited by the shell; a program built with sanitizers cannot start
  // under such a limit at all, and then there is nothing to see.
  sandbox box;
  // The unit is KiB, so this is 64 MiB. The limit binds the shell that sets it and its children,
  // so it must prefix each command that needs it.
  const std::string limit = "ulimit -v 65536; ";
  // Searching back from position 0 matches only at the start, so this asks whether the output
  // begins with the sign-on.
  if (box.shell(limit + "'" + program("dosmake") + "' -h").rfind(SIGNON, 0) != 0)
    GTEST_SKIP() << "the program cannot start with a limited address space";
  // Writes 40000 macros with values of 2000 characters, about 80 million bytes in all, more than
  // the limit of about 67 million, so storing them must fail partway.
  box.shell(
      "awk 'BEGIN { v = sprintf(\"%2000s\", \"\"); gsub(/ /, \"x\", v);"
      " for (i = 0; i < 40000; i++) print \"M\" i \" = \" v }' > makefile");
  // Merges stderr into the captured text and appends the exit status as a last line, so one string
  // carries everything to be checked.
  std::string out = box.shell(limit + "'" + program("dosmake") + "' 2>&1; echo \"status=$?\"");
  // Only the two ends of the message are compared, because the line number between them depends on
  // where memory ran out.
  const std::string head = SIGNON + std::string("Fatal makefile ");
  const std::string tail = ": Not enough memory\r\nstatus=1\n";
  EXPECT_EQ(out.substr(0, head.size()), head) << out;
  // Must stop the test here: with shorter output the subtraction below would wrap around and
  // substr would throw.
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
}

}  // namespace
}  // namespace e2e
