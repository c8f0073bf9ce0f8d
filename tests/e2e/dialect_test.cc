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
  std::vector<file> after = {};  // files left behind with exactly this content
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
    for (const file& f : r.after) {
      EXPECT_TRUE(box.exists(f.name)) << f.name;
      if (box.exists(f.name)) {
        EXPECT_EQ(box.read(f.name), f.content) << f.name;
      }
    }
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

TEST(Switch, FromEveryPlaceItCanBeSet) {
  const std::string mk = "t: makefile\n\t@echo $@\n";
  const std::vector<file> none = {};
  check({
      {"off by default", mk, {}, made("$@\n")},
      {"the environment", mk, {}, made("t\n"), 0, none, {"DOSMAKE_EXTENSIONS=1"}},
      {"the environment, cancelled by -U",
       mk,
       {"-UDOSMAKE_EXTENSIONS"},
       made("$@\n"),
       0,
       none,
       {"DOSMAKE_EXTENSIONS=1"}},
      {"the environment, set off by -D",
       mk,
       {"-DDOSMAKE_EXTENSIONS=0"},
       made("$@\n"),
       0,
       none,
       {"DOSMAKE_EXTENSIONS=1"}},
      {"-D", mk, {"-DDOSMAKE_EXTENSIONS"}, made("t\n")},
      {"builtins.mak", mk, {}, made("t\n"), 0, {{"builtins.mak", ON}}},
      {"the makefile, after -U", ON + mk, {"-UDOSMAKE_EXTENSIONS"}, made("t\n")},
  });
}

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
      "tool.exe: tool.c\n!if $d(SMALL)\n\tcc -Os -o $@ tool.c\n!else\n"
      "\tcc -O2 -o $@ tool.c\n!endif\n\tstrip $@\n";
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
  const std::string a10k(10000, 'a'), a16k(16384, 'b'), a2k(2048, 'c'), a1k(1023, 'd');
  const size_t LINEMAX = 16384;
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
      {"a command too long when made: one message, the line cut and used",
       ON + "X = " + a10k + "\nall:\n\techo $(X)$(X)\n",
       {"-n"},
       made("Error: Command too long\n\techo " + (a10k + a10k).substr(0, LINEMAX - 5) + "\n")},
      {"switched off: a command cut at 2048 characters, one message per character dropped",
       OFF + "X = " + a1k + "\nall:\n\techo $(X)$(X)\n",
       {"-n"},
       made("Error: Command too long\nError: Command too long\nError: Command too long\n"
            "\techo " +
            (a1k + a1k).substr(0, 2048 - 5) + "\n")},
      {"switched off: 2048 characters and one message per character dropped",
       OFF + "X = " + a2k + "\n",
       {},
       errors("Error makefile 2: Rule line too long\nError makefile 2: Rule line too long\n"
              "Error makefile 2: Rule line too long\nError makefile 2: Rule line too long\n",
              4),
       1},
  });
}

// Helper programs: say prints its arguments, ret exits with its argument, upper turns its input
// into capitals; shell stands for the interpreter and shows the line it was given.
const std::vector<file> tools = {
    {"say", "#!/bin/sh\necho \"$*\"\n", T0, true},
    {"ret", "#!/bin/sh\nexit $1\n", T0, true},
    {"upper", "#!/bin/sh\ntr a-z A-Z\n", T0, true},
    {"shell", "#!/bin/sh\necho \"shell: $*\"\n[ \"$2\" = ret ] && exit $3\nexit 0\n", T0, true},
};

std::vector<file> with(std::vector<file> more) {
  std::vector<file> all = tools;
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

const std::vector<std::string> FAKESHELL = {"COMSPEC=shell"};

TEST(Commands, TargetAndDependencyMacros) {
  const std::string design = ".obj.exe:\n\tld -o $@ $**\ngreet.exe: greet.obj extra.obj\n";
  const std::vector<file> objs = {{"greet.obj", "", T0}, {"extra.obj", "", T0}};
  const std::vector<file> srcs = {{"main.c", "", T0}, {"defs.h", "", T0}, {"io.h", "", T0}};
  check({
      {"the example",
       ON + design,
       {"-n"},
       made("\tld -o greet.exe greet.obj extra.obj\n"),
       0,
       objs},
      {"switched off: $@ as it stands, $** as $* and a star",
       OFF + design,
       {"-n"},
       made("\tld -o $@ greet*\n"),
       0,
       objs},
      {"an explicit rule: every dependency once, <dir> before the name; none gives nothing",
       ON + "T: a b<src> a\n\techo $@: $**\nE:\n\techo [$**]\n",
       {"-n", "T", "E"},
       made("\techo t: a src\\b\n\techo []\n"),
       0,
       {{"a", "", T0}, {"b", "", T0}}},
      {"an implicit rule: the source first, not repeated",
       ON + ".c.obj:\n\tcc -o $@ $**\nmain.obj: defs.h main.c io.h\n",
       {"-n"},
       made("\tcc -o main.obj main.c defs.h io.h\n"),
       0,
       srcs},
      {"in a macro used directly by the command, not in one used by that macro",
       ON + "L = $@ $**\nt: a\n\techo $(L) / $(M) / $? $(@F)\n",
       {"-n", "-DM=$(L)"},
       made("\techo t a / $@ $** / $? \n"),
       0,
       {{"a", "", T0}}},
      {"the dependencies of several lines",
       ON + "t: a b\nt: b c\n\techo $**\n",
       {"-n"},
       made("\techo a b c\n"),
       0,
       {{"a", "", T0}, {"b", "", T0}, {"c", "", T0}}},
      {"made under the state at the end of reading",
       "t: a\n\techo $@ $**\n" + ON,
       {"-n"},
       made("\techo t a\n"),
       0,
       {{"a", "", T0}}},
      {"read on, made off",
       ON + "t: a\n\techo $@ $**\n!undef DOSMAKE_EXTENSIONS\n",
       {"-n"},
       made("\techo $@ t*\n"),
       0,
       {{"a", "", T0}}},
  });
}

TEST(Commands, BracesOfImplicitRules) {
  const std::string design =
      ".c.obj:\n\tcc -c{ $<}\nall.lib: a.obj b.obj c.obj\n\tar r all.lib $**\n";
  const std::vector<file> abc = {{"a.c", "", T0}, {"b.c", "", T0}, {"c.c", "", T0}};
  auto one = [](const std::string& command) {
    return ON + "B = {x}\n.c.obj:\n\t" + command + "\n";
  };
  const std::vector<file> ac = {{"a.c", "", T0}};
  check({
      {"the example, one command per target",
       ON + design,
       {"-n"},
       made("\tcc -c a.c\n\tcc -c b.c\n\tcc -c c.c\n\tar r all.lib a.obj b.obj c.obj\n"),
       0,
       abc},
      {"switched off: braces stay",
       OFF + design,
       {"-n"},
       made("\tcc -c{ a.c}\n\tcc -c{ b.c}\n\tcc -c{ c.c}\n\tar r all.lib all*\n"),
       0,
       abc},
      {"the blank inside the group stays",
       one("cc -c {$< }"),
       {"-n", "a.obj"},
       made("\tcc -c a.c \n"),
       0,
       ac},
      {"a \"{\" without a \"}\" is a character",
       one("cc {$<"),
       {"-n", "a.obj"},
       made("\tcc {a.c\n"),
       0,
       ac},
      {"groups do not nest", one("cc {a{b} c}"), {"-n", "a.obj"}, made("\tcc a{b c}\n"), 0, ac},
      {"braces from a macro's value stay",
       one("cc $(B) {$<}"),
       {"-n", "a.obj"},
       made("\tcc {x} a.c\n"),
       0,
       ac},
      {"a reference left open ends at the brace",
       one("cc {$(CC}x"),
       {"-n", "a.obj"},
       made("\tcc CCx\n"),
       0,
       ac},
      {"an explicit rule's braces stay",
       ON + "t:\n\techo {a} {$@}\n",
       {"-n"},
       made("\techo {a} {t}\n")},
      {"run for real, echoed without them",
       ON + ".c.obj:\n\tsay -c{ $<}\n",
       {"a.obj"},
       made("\tsay -c a.c\n") + "-c a.c\n",
       0,
       with(ac)},
  });
}

TEST(Commands, PrefixAndInterpreterRoute) {
  auto rule = [](const std::string& command) { return ON + "t:\n\t" + command + "\n"; };
  check({
      {"+ alone",
       rule("+ret 2"),
       {},
       made("\t+ret 2\n") + "shell: /c ret 2\n" + crlf("\n** error 2 ** deleting t\n"),
       1,
       tools,
       FAKESHELL},
      {"+ then @", rule("+@ret 0"), {}, made("") + "shell: /c ret 0\n", 0, tools, FAKESHELL},
      {"@ then +", rule("@+ret 0"), {}, made("") + "shell: /c ret 0\n", 0, tools, FAKESHELL},
      {"- then +",
       rule("-+ret 3"),
       {},
       made("\t-+ret 3\n") + "shell: /c ret 3\n",
       0,
       tools,
       FAKESHELL},
      {"+ then -N, within the cut-off",
       rule("+-2 ret 2"),
       {},
       made("\t+-2 ret 2\n") + "shell: /c ret 2\n",
       0,
       tools,
       FAKESHELL},
      {"+ then -N, beyond it",
       rule("+ -2 ret 3"),
       {},
       made("\t+ -2 ret 3\n") + "shell: /c ret 3\n" + crlf("\n** error 3 ** deleting t\n"),
       1,
       tools,
       FAKESHELL},
      {"-N, + and @", rule("-2+@ ret 2"), {}, made("") + "shell: /c ret 2\n", 0, tools, FAKESHELL},
      {"@, -N, @ and + twice",
       rule("@-1@ + + ret 1"),
       {},
       made("") + "shell: /c ret 1\n",
       0,
       tools,
       FAKESHELL},
      {"switched off: + is part of the program word",
       OFF + "t:\n\t@+ret 0\n",
       {},
       made("Fatal: Unable to execute command: +ret\n"),
       1,
       tools,
       FAKESHELL},
      {"redirection, pipes and echo. go to the interpreter, also in the program word",
       rule("@say a>b\n\t@say<in\n\t@say a | b\n\t@echo.\n\t@echo.x"),
       {},
       made("") + "shell: /c say a>b\nshell: /c say<in\nshell: /c say a | b\nshell: /c echo.\n"
                  "shell: /c echo.x\n",
       0,
       tools,
       FAKESHELL},
      {"not inside double quotes: the program runs itself",
       rule("@say \"a>b\" \"|\""),
       {},
       made("") + "a>b |\n",
       0,
       tools,
       FAKESHELL},
      {"switched off: a redirection is refused",
       OFF + "t:\n\t@say \"a>b\"\n",
       {},
       made("Fatal: Command line redirection not supported\n"),
       1,
       tools,
       FAKESHELL},
      {"the interpreter's words exit, if, rd and rmdir",
       rule("@exit 0\n\t@if a==a say\n\t@rd d\n\t@rmdir d"),
       {},
       made("") + "shell: /c exit 0\nshell: /c if a==a say\nshell: /c rd d\nshell: /c rmdir d\n",
       0,
       tools,
       FAKESHELL},
      {"switched off: rd is looked for as a program",
       OFF + "t:\n\t@rd d\n",
       {},
       made("Fatal: Unable to execute command: rd\n"),
       1,
       tools,
       {"COMSPEC=shell", "PATH=nowhere"}},
  });
}

TEST(Commands, ThroughTheInterpreter) {
  const std::string clean = "clean:\n\tif exist old.lib del old.lib\n\t@echo.\n\t@echo Done.\n";
  const std::string lnk = "x.lnk: makefile\n\t+echo a.obj + > $@\n\t+echo b.obj >> $@\n";
  check({
      {"the example of a clean-up",
       ON + clean,
       {"clean"},
       made("\tif exist old.lib del old.lib\n\nDone.\n"),
       0,
       {{"old.lib", "x"}},
       {},
       {},
       {"old.lib"}},
      {"switched off: if is no program",
       OFF + clean,
       {"clean"},
       made("\tif exist old.lib del old.lib\nFatal: Unable to execute command: if\n"),
       1,
       {{"old.lib", "x"}},
       {"PATH=nowhere"},
       {"old.lib"}},
      {"the example of a response file, -n",
       ON + lnk,
       {"-n", "x.lnk"},
       made("\t+echo a.obj + > x.lnk\n\t+echo b.obj >> x.lnk\n"),
       0,
       {},
       {},
       {},
       {"x.lnk"}},
      {"the example of a response file, run",
       ON + lnk,
       {"x.lnk"},
       made("\t+echo a.obj + > x.lnk\n\t+echo b.obj >> x.lnk\n"),
       0,
       {},
       {},
       {},
       {},
       {{"x.lnk", "a.obj + \r\nb.obj \r\n"}}},
      {"a pipe into a program and a redirection out of one",
       ON + "t:\n\techo hi there | upper\n\t@echo one|upper>up.txt\n",
       {},
       made("\techo hi there | upper\n") + "HI THERE \r\n",
       0,
       tools,
       {},
       {},
       {},
       {{"up.txt", "ONE\r\n"}}},
      {"exit gives its status modulo 256",
       ON + "t:\n\t-3 exit 259\n\texit 257\n",
       {},
       made("\t-3 exit 259\n\texit 257\n\n** error 1 ** deleting t\n"),
       1},
      {"an rd that fails",
       ON + "t:\n\trd nothere\n",
       {},
       made("\trd nothere\nInvalid path, not directory, or directory not empty\n"
            "\n** error 1 ** deleting t\n"),
       1},
      {"switched off: echo. is looked for as a program",
       OFF + "t:\n\t@echo.\n",
       {},
       made("Fatal: Unable to execute command: echo.\n"),
       1,
       {},
       {"PATH=nowhere"}},
  });
}

TEST(Commands, NoTestOfTheArgumentLength) {
  const std::string a10k(10000, 'a'), a200(200, 'b');
  check({
      {"a 10,000-character line run",
       ON + "X = " + a10k + "\nt:\n\t@say $(X)\n",
       {},
       made("") + a10k + "\n",
       0,
       tools},
      {"through the interpreter", ON + "t:\n\t@echo " + a200 + "\n", {}, made(a200 + "\n"), 0},
      {"switched off: the base dialect's limit",
       OFF + "t:\n\t@say " + a200 + "\n",
       {},
       made("Fatal: Command arguments too long\n"),
       1,
       tools},
  });
}

}  // namespace
}  // namespace e2e
