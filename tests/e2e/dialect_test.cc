// End-to-end tests of the extended dialect: the switch DOSMAKE_EXTENSIONS and its trace, and each
// feature beside the base dialect's answer for the same makefile with the switch off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../unit/objwriter.h"
#include "harness.h"

namespace e2e {
namespace {

const std::string ON = "DOSMAKE_EXTENSIONS = 1\n";
const std::string OFF = "DOSMAKE_EXTENSIONS = 0\n";

struct row {
  const char* what;
  std::string makefile;
  std::vector<std::string> args;
  std::string out;  // everything after the sign-on line, exact bytes
  int status = 0;
  std::vector<file> files = {};
  std::vector<std::string> env = {};
  std::vector<std::string> present = {};
  std::vector<std::string> absent = {};
};

void check(const std::vector<row>& rows) {
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    sandbox box(r.files);
    box.write("makefile", r.makefile);
    result got = box.run(r.args, r.env);
    EXPECT_EQ(got.out, SIGNON + r.out);
    EXPECT_EQ(got.status, r.status);
    for (const std::string& name : r.present) EXPECT_TRUE(box.exists(name)) << name;
    for (const std::string& name : r.absent) EXPECT_FALSE(box.exists(name)) << name;
  }
}

// The output of a run that read cleanly and made nothing, after the trace lines given.
std::string clean(const std::string& trace) {
  return crlf(trace) + memline();
}

// The output of a run that read cleanly and then printed these lines (bare line feeds).
std::string made(const std::string& lines) {
  return memline() + crlf(lines);
}

// The output of a run whose reading reported these errors.
std::string errors(const std::string& lines, int count) {
  return crlf(lines) + memline() +
         crlf("*** " + std::to_string(count) + " errors in compile ***\n");
}

TEST(Switch, StatesAndTrace) {
  check({
      {"-D without a value turns it on",
       "",
       {"-=", "-DDOSMAKE_EXTENSIONS"},
       clean("define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\nprocess(makefile)\n")},
      {"values that leave it off: \"0\", blanks around \"0\", empty, blanks only",
       "",
       {"-=", "-DDOSMAKE_EXTENSIONS=0", "-DDOSMAKE_EXTENSIONS= 0 ", "-DDOSMAKE_EXTENSIONS=\t0",
        "-DDOSMAKE_EXTENSIONS=", "-DDOSMAKE_EXTENSIONS=  "},
       clean("define(DOSMAKE_EXTENSIONS, 0)\n"
             "define(DOSMAKE_EXTENSIONS,  0 )\nundefine(DOSMAKE_EXTENSIONS)\n"
             "define(DOSMAKE_EXTENSIONS, \t0)\nundefine(DOSMAKE_EXTENSIONS)\n"
             "define(DOSMAKE_EXTENSIONS, )\nundefine(DOSMAKE_EXTENSIONS)\n"
             "define(DOSMAKE_EXTENSIONS,   )\nundefine(DOSMAKE_EXTENSIONS)\n"
             "process(makefile)\n")},
      {"any other value turns it on; a replacement that keeps the state is not traced",
       "",
       {"-=", "-DDOSMAKE_EXTENSIONS=0x", "-DDOSMAKE_EXTENSIONS= yes ", "-DDOSMAKE_EXTENSIONS=00"},
       clean("define(DOSMAKE_EXTENSIONS, 0x)\nsetdialect(1)\n"
             "define(DOSMAKE_EXTENSIONS,  yes )\nundefine(DOSMAKE_EXTENSIONS)\n"
             "define(DOSMAKE_EXTENSIONS, 00)\nundefine(DOSMAKE_EXTENSIONS)\n"
             "process(makefile)\n")},
      {"a replacement is one definition: the change follows its removal line",
       "",
       {"-=", "-DDOSMAKE_EXTENSIONS", "-DDOSMAKE_EXTENSIONS=0", "-DDOSMAKE_EXTENSIONS=1"},
       clean("define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\n"
             "define(DOSMAKE_EXTENSIONS, 0)\nundefine(DOSMAKE_EXTENSIONS)\nsetdialect(0)\n"
             "define(DOSMAKE_EXTENSIONS, 1)\nundefine(DOSMAKE_EXTENSIONS)\nsetdialect(1)\n"
             "process(makefile)\n")},
      {"-U cancels an earlier -D; a -U of nothing changes nothing; a later -D counts again",
       "",
       {"-=", "-DDOSMAKE_EXTENSIONS", "-UDOSMAKE_EXTENSIONS", "-UDOSMAKE_EXTENSIONS",
        "-DDOSMAKE_EXTENSIONS=on"},
       clean("define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\n"
             "undefine(DOSMAKE_EXTENSIONS)\nsetdialect(0)\n"
             "undefine(DOSMAKE_EXTENSIONS)\n"
             "define(DOSMAKE_EXTENSIONS, on)\nsetdialect(1)\n"
             "process(makefile)\n")},
      {"the environment turns it on untraced; -U cancels it",
       "",
       {"-=", "-UDOSMAKE_EXTENSIONS"},
       clean("undefine(DOSMAKE_EXTENSIONS)\nsetdialect(0)\nprocess(makefile)\n"),
       0,
       {},
       {"DOSMAKE_EXTENSIONS=1"}},
      {"the name counts whole and in its case",
       "",
       {"-=", "-Ddosmake_extensions", "-DDOSMAKE_EXTENSIONSX", "-DDOSMAKE_EXTENSION"},
       clean("define(dosmake_extensions, 1)\ndefine(DOSMAKE_EXTENSIONSX, 1)\n"
             "define(DOSMAKE_EXTENSION, 1)\nprocess(makefile)\n")},
      {"definition lines and !undef in the makefile",
       ON + "!undef DOSMAKE_EXTENSIONS\nDOSMAKE_EXTENSIONS = 0 \nDOSMAKE_EXTENSIONS = 1\n",
       {"-="},
       clean("process(makefile)\n"
             "interprule: DOSMAKE_EXTENSIONS = 1\ndefine(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\n"
             "control()\nparsecntrl()\nundefine(DOSMAKE_EXTENSIONS)\nsetdialect(0)\n"
             "interprule: DOSMAKE_EXTENSIONS = 0 \ndefine(DOSMAKE_EXTENSIONS, 0 )\n"
             "interprule: DOSMAKE_EXTENSIONS = 1\ndefine(DOSMAKE_EXTENSIONS, 1)\n"
             "undefine(DOSMAKE_EXTENSIONS)\nsetdialect(1)\n")},
      {"builtins.mak may set it, and the makefile sees it set",
       "!if $d(DOSMAKE_EXTENSIONS)\nX = on\n!endif\n",
       {"-="},
       clean("process(builtins.mak)\n"
             "interprule: DOSMAKE_EXTENSIONS=yes\ndefine(DOSMAKE_EXTENSIONS, yes)\nsetdialect(1)\n"
             "process(makefile)\ncontrol()\nparsecntrl()\nisdef(DOSMAKE_EXTENSIONS)\n"
             "#if buffer = 1\nterm = 1 Lex = 0\nexpr x = 1 Lex = 0\n"
             "interprule: X = on\ndefine(X, on)\ncontrol()\nparsecntrl()\n"),
       0,
       {{"builtins.mak", "DOSMAKE_EXTENSIONS=yes\n"}}},
  });
}

// Each branch shows itself through the value of X in the command printed by -n.
const std::string SHOWX = "all:\n\techo $(X)\n";

TEST(Reading, IfdefAndIfndef) {
  const std::string design =
      "!ifndef CC\nCC = cc\n!endif\n!ifdef DEBUG\nFLAGS = -g\n!else\nFLAGS = -O\n!endif\n"
      "x.obj: x.c\n\t$(CC) -c $(FLAGS) x.c\n";
  const std::vector<file> xc = {{"x.c", "", T0}};
  check({
      {"the example", ON + design, {"-n", "-DDEBUG"}, made("\tcc -c -g x.c\n"), 0, xc},
      {"the example without DEBUG, CC from the environment",
       ON + design,
       {"-n"},
       made("\tgcc -c -O x.c\n"),
       0,
       xc,
       {"CC=gcc"}},
      {"switched off: the base dialect's messages",
       OFF + design,
       {"-n", "-DDEBUG"},
       errors("Error makefile 2: Unknown preprocessor statement\n"
              "Error makefile 5: Misplaced endif statement\n"
              "Error makefile 5: Unknown preprocessor statement\n"
              "Error makefile 8: Misplaced else statement\n"
              "Error makefile 10: Misplaced endif statement\n",
              5),
       1,
       xc},
      {"the trace shows the test; the rest of the line is ignored, the name not expanded",
       ON + "!ifdef X$(Y) more words\n!endif\n",
       {"-="},
       clean("process(makefile)\ninterprule: DOSMAKE_EXTENSIONS = 1\n"
             "define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\ncontrol()\nparsecntrl()\n"
             "isdef(X$)\nparsecntrl()\n")},
      {"bad names: reported, the test is false, the chain stays whole",
       ON + "!ifdef 9x\nX = if\n!else\nX = else\n!endif\n!ifndef\nX = $(X)-ifn\n!endif\n" + SHOWX,
       {"-n"},
       errors("Error makefile 2: Bad ifdef statement syntax\n"
              "Error makefile 8: Bad ifndef statement syntax\n",
              2),
       1},
      {"with elif and nested in a skipped branch",
       ON +
           "!ifndef __MAKE__\n!ifdef A\n!else\n!endif\n!elif $d(__MAKE__)\nX = elif\n"
           "!else\nX = else\n!endif\n" +
           SHOWX,
       {"-n"},
       made("\techo elif\n")},
      {"a definition takes effect on the next line; the switch can test itself",
       "!ifdef DOSMAKE_EXTENSIONS\n!endif\n" + ON + "!ifdef DOSMAKE_EXTENSIONS\nX = on\n!endif\n" +
           SHOWX,
       {"-n"},
       errors("Error makefile 1: Unknown preprocessor statement\n"
              "Error makefile 3: Misplaced endif statement\n",
              2),
       1},
  });
}

TEST(Reading, IncludeOfABareName) {
  const std::vector<file> rules = {{"rules.mak", "X = included\n"}, {"inc/deep.mak", "X = deep\n"}};
  check({
      {"a bare name, blanks around it removed, macros expanded",
       ON + "R = rules\n!include   $(R).mak  \n" + SHOWX,
       {"-n"},
       made("\techo included\n"),
       0,
       rules},
      {"the trace and the -I search",
       ON + "!include deep.mak\n",
       {"-=", "-Iinc"},
       clean("inclib(inc)\nprocess(makefile)\ninterprule: DOSMAKE_EXTENSIONS = 1\n"
             "define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\ncontrol()\nparsecntrl()\n"
             "Expanded to: 'deep.mak'\nopening deep.mak\nopening inc/deep.mak\n"
             "process(inc/deep.mak)\ninterprule: X = deep\ndefine(X, deep)\n"),
       0,
       rules},
      {"not found, and empty",
       ON + "!include nothere.mak\nE =\n!include $(E)\n",
       {},
       errors("Error makefile 3: Unable to open include file 'nothere.mak'\n"
              "Error makefile 5: Bad filename format in include statement\n",
              2),
       1},
      {"quoted forms as before",
       ON + "!include \"rules.mak\"\n!include <inc/deep.mak>\n" + SHOWX,
       {"-n"},
       made("\techo deep\n"),
       0,
       rules},
      {"switched off: the base dialect's message",
       OFF + "!include rules.mak\n",
       {},
       errors("Error makefile 3: Bad filename format in include statement\n", 1),
       1,
       rules},
  });
}

TEST(Reading, DirectivesInsideACommandBlock) {
  const std::string design =
      "tool.exe: tool.c\n!if $d(SMALL)\n\tcc -Os -o tool.exe tool.c\n!else\n"
      "\tcc -O2 -o tool.exe tool.c\n!endif\n\tstrip tool.exe\n";
  const std::vector<file> tool = {{"tool.c", "", T0}};
  check({
      {"the example",
       ON + design,
       {"-n"},
       made("\tcc -O2 -o tool.exe tool.c\n\tstrip tool.exe\n"),
       0,
       tool},
      {"the other branch",
       ON + design,
       {"-n", "-DSMALL"},
       made("\tcc -Os -o tool.exe tool.c\n\tstrip tool.exe\n"),
       0,
       tool},
      {"the trace shows the directive",
       ON + "t:\n!undef X\n\techo\n",
       {"-=", "-n", "-s"},
       crlf("process(makefile)\ninterprule: DOSMAKE_EXTENSIONS = 1\n"
            "define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\ninterprule: t:\ntarget = 't'\n"
            "definefile(t)\ncontrol()\nparsecntrl()\nundefine(X)\ninterpcmd: echo\n"
            "xcmd = 'echo'\n") +
           memline() + crlf("make(t)\n\techo\n")},
      {"switched off: the block ends at the directive and its lines are refused",
       OFF + design,
       {"-n"},
       errors("Error makefile 7: Command syntax error\n"
              "Error makefile 9: Command syntax error\n",
              2),
       1,
       tool},
  });
}

TEST(Reading, SeveralDependencyLines) {
  const std::string design = ".c.obj:\n\tcc -c $<\nmain.obj: defs.h\nmain.obj: io.h\n";
  const std::vector<file> srcs = {
      {"main.c", "", T0}, {"defs.h", "", T0}, {"main.obj", "", T1}, {"io.h", "", T2}};
  // a and b are older than y only.
  const std::vector<file> ab = {{"x", "", T0}, {"a", "", T1}, {"b", "", T1}, {"y", "", T2}};
  check({
      {"the example", ON + design, {"-n", "main.obj"}, made("\tcc -c main.c\n"), 0, srcs},
      {"switched off: the base dialect's message",
       OFF + design,
       {"-n", "main.obj"},
       errors("Error makefile 6: Redefinition of target 'main.obj'\n", 1),
       1,
       srcs},
      {"a later line without commands keeps them",
       ON + "a: x\n\techo one\na: y\n",
       {"-n"},
       made("\techo one\n"),
       0,
       ab},
      {"a later line with commands replaces them and is reported after its block",
       ON + "A: x\n\techo one\nA: y\n\techo two\n\n\techo three\nall: A\n",
       {"-n", "a"},
       errors("Error makefile 8: Redefinition of target 'A'\n", 1),
       1,
       ab},
      {"the targets of one line get lists of their own",
       ON + "a b: x\n\techo made\na: y\n",
       {"-n", "a", "b"},
       made("\techo made\n"),
       0,
       ab},
      {"a list shared by a base-dialect line is copied before it grows",
       "a b: x\n\techo made\n" + ON + "b: y\n",
       {"-n", "a", "b"},
       made("\techo made\n"),
       0,
       ab},
  });
}

TEST(Reading, AutodependFromTheMakefile) {
  using objwriter::depend;
  using objwriter::dostime;
  // main.obj (newer than main.c) records inc.h at T1; inc.h has since changed.
  const std::vector<file> objs = {{"main.c", "", T0},
                                  {"inc.h", "", T3},
                                  {"main.obj",
                                   objwriter::header("main.c") + depend(dostime(T0), "main.c") +
                                       depend(dostime(T1), "inc.h") + objwriter::endmarker(),
                                   T2}};
  const std::string rule = "main.obj: main.c\n\tcc -c main.c\n";
  std::vector<std::string> tz;
  if (const char* z = std::getenv("TZ")) tz.push_back(std::string("TZ=") + z);
  check({
      {"without it the object is up to date", ON + rule, {"-n"}, made(""), 0, objs, tz},
      {".autodepend checks it as -a does",
       ON + ".autodepend\n" + rule,
       {"-n"},
       made("\tcc -c main.c\n"),
       0,
       objs,
       tz},
      {"any letter case and a trailing blank; the last directive counts",
       ON + ".AutoDepend \n.noautodepend\n.autodepend\n" + rule,
       {"-n"},
       made("\tcc -c main.c\n"),
       0,
       objs,
       tz},
      {".noautodepend turns it off again",
       ON + ".autodepend\n.NOAUTODEPEND\n" + rule,
       {"-n"},
       made(""),
       0,
       objs,
       tz},
      {"it does not turn off -a",
       ON + ".noautodepend\n" + rule,
       {"-n", "-a"},
       made("\tcc -c main.c\n"),
       0,
       objs,
       tz},
      {"kept when the switch is off at the end of reading",
       ON + ".autodepend\n!undef DOSMAKE_EXTENSIONS\n" + rule,
       {"-n"},
       made("\tcc -c main.c\n"),
       0,
       objs,
       tz},
      {"the trace, and anything after the word",
       ON + ".autodepend on\n.autodepend.c:\n",
       {"-="},
       errors("process(makefile)\ninterprule: DOSMAKE_EXTENSIONS = 1\n"
              "define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\n"
              "interprule: .autodepend on\ndotdirective(.autodepend)\n"
              "Error makefile 3: Command syntax error\n"
              "interprule: .autodepend.c:\ndotdirective(.autodepend)\n"
              "Error makefile 4: Command syntax error\n",
              2),
       1},
      {"switched off: the base dialect's message",
       OFF + ".autodepend\n" + rule,
       {"-n"},
       errors("Error makefile 3: Command syntax error\n", 1),
       1,
       objs},
  });
}

TEST(Reading, LongerLines) {
  const std::string a10k(10000, 'a'), a16k(16384, 'b'), a2k(2048, 'c');
  check({
      {"a 10,000-character line read and used",
       ON + "X = " + a10k + "\nall:\n\techo $(X)\n",
       {"-n"},
       made("\techo " + a10k + "\n")},
      {"one message for a line that does not fit, which is used as far as it goes",
       ON + "X = " + a16k + "\nall:\n\techo $(X)\n",
       {"-n"},
       errors("Error makefile 2: Rule line too long\n", 1),
       1},
      {"a command line too long to store: one message, in force from the rule line",
       ON + "all:\n\techo " + a16k + "\n",
       {"-n"},
       errors("Error makefile 3: Rule line too long\n", 1),
       1},
      {"switched off: 2048 characters and one message per character dropped",
       OFF + "X = " + a2k + "\n",
       {},
       errors("Error makefile 2: Rule line too long\nError makefile 2: Rule line too long\n"
              "Error makefile 2: Rule line too long\nError makefile 2: Rule line too long\n",
              4),
       1},
  });
}

}  // namespace
}  // namespace e2e
