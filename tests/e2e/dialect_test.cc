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
// Sets the switch to 0 instead of leaving it out, which keeps the makefile one line longer, just
// as ON does. The same design text therefore gets the same line numbers under both.
const std::string OFF = "DOSMAKE_EXTENSIONS = 0\n";

// The output of a run that read cleanly and made nothing, after the trace lines given.
std::string clean(const std::string& trace) {
  // The trace comes before memline() because it is printed while the makefiles are read. memline()
  // marks the end of reading, and with nothing to make, nothing follows it.
  return crlf(trace) + memline();
}

// The output of a run that read cleanly and then printed these lines (bare line feeds).
std::string made(const std::string& lines) {
  // Commands are made after the reading, so their lines follow memline(). Pass only text that ends
  // its lines with a carriage return in the real output. What a helper such as say prints ends in
  // a bare line feed and is added by the caller after this result. An empty argument means that
  // nothing was made.
  return memline() + crlf(lines);
}

// The output of a run whose reading reported these errors.
std::string errors(const std::string& lines, int count) {
  // The caller gives the count because the lines may also hold trace output, so it can't be taken
  // from the number of lines. The closing line says "errors" even for a count of 1. No command
  // output follows, since a run with reading errors makes nothing; the cases that use this expect
  // status 1.
  return crlf(lines) + memline() +
         crlf("*** " + std::to_string(count) + " errors in compile ***\n");
}

// Uses the -= trace to follow each change of the switch. A setdialect line is expected only where
// the state really flips, directly after the define or undefine lines that caused it. A new value
// that leaves the state alone shows only its define and undefine lines.
TEST(Switch, StatesAndTrace) {
  // The value is judged without its surrounding blanks: nothing or a single 0 means off, so " 0 "
  // is off, while "00" and "0x" are on. In the makefile case the state goes 1, then 0 by !undef,
  // stays 0 for "0 ", then returns to 1, which gives three setdialect lines. The "0 " line has no
  // undefine line because !undef had already removed the old value. A setting from the environment
  // leaves no line of its own, so the first trace there is its removal.
  check({
      {.what = "-D without a value turns it on",
       .makefile = "",
       .args = {"-=", "-DDOSMAKE_EXTENSIONS"},
       .out = clean("define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\nprocess(makefile)\n")},
      {.what = "values that leave it off: \"0\", blanks around \"0\", empty, blanks only",
       .makefile = "",
       .args = {"-=", "-DDOSMAKE_EXTENSIONS=0", "-DDOSMAKE_EXTENSIONS= 0 ",
                "-DDOSMAKE_EXTENSIONS=\t0", "-DDOSMAKE_EXTENSIONS=", "-DDOSMAKE_EXTENSIONS=  "},
       .out = clean("define(DOSMAKE_EXTENSIONS, 0)\n"
                    "define(DOSMAKE_EXTENSIONS,  0 )\nundefine(DOSMAKE_EXTENSIONS)\n"
                    "define(DOSMAKE_EXTENSIONS, \t0)\nundefine(DOSMAKE_EXTENSIONS)\n"
                    "define(DOSMAKE_EXTENSIONS, )\nundefine(DOSMAKE_EXTENSIONS)\n"
                    "define(DOSMAKE_EXTENSIONS,   )\nundefine(DOSMAKE_EXTENSIONS)\n"
                    "process(makefile)\n")},
      {.what = "any other value turns it on; a replacement that keeps the state is not traced",
       .makefile = "",
       .args = {"-=", "-DDOSMAKE_EXTENSIONS=0x", "-DDOSMAKE_EXTENSIONS= yes ",
                "-DDOSMAKE_EXTENSIONS=00"},
       .out = clean("define(DOSMAKE_EXTENSIONS, 0x)\nsetdialect(1)\n"
                    "define(DOSMAKE_EXTENSIONS,  yes )\nundefine(DOSMAKE_EXTENSIONS)\n"
                    "define(DOSMAKE_EXTENSIONS, 00)\nundefine(DOSMAKE_EXTENSIONS)\n"
                    "process(makefile)\n")},
      {.what = "a replacement is one definition: the change follows its removal line",
       .makefile = "",
       .args = {"-=", "-DDOSMAKE_EXTENSIONS", "-DDOSMAKE_EXTENSIONS=0", "-DDOSMAKE_EXTENSIONS=1"},
       .out = clean("define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\n"
                    "define(DOSMAKE_EXTENSIONS, 0)\nundefine(DOSMAKE_EXTENSIONS)\nsetdialect(0)\n"
                    "define(DOSMAKE_EXTENSIONS, 1)\nundefine(DOSMAKE_EXTENSIONS)\nsetdialect(1)\n"
                    "process(makefile)\n")},
      {.what = "-U cancels an earlier -D; a -U of nothing changes nothing; a later -D counts again",
       .makefile = "",
       .args = {"-=", "-DDOSMAKE_EXTENSIONS", "-UDOSMAKE_EXTENSIONS", "-UDOSMAKE_EXTENSIONS",
                "-DDOSMAKE_EXTENSIONS=on"},
       .out = clean("define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\n"
                    "undefine(DOSMAKE_EXTENSIONS)\nsetdialect(0)\n"
                    "undefine(DOSMAKE_EXTENSIONS)\n"
                    "define(DOSMAKE_EXTENSIONS, on)\nsetdialect(1)\n"
                    "process(makefile)\n")},
      {.what = "the environment turns it on untraced; -U cancels it",
       .makefile = "",
       .args = {"-=", "-UDOSMAKE_EXTENSIONS"},
       .env = {"DOSMAKE_EXTENSIONS=1"},
       .out = clean("undefine(DOSMAKE_EXTENSIONS)\nsetdialect(0)\nprocess(makefile)\n")},
      {.what = "the name counts whole and in its case",
       .makefile = "",
       .args = {"-=", "-Ddosmake_extensions", "-DDOSMAKE_EXTENSIONSX", "-DDOSMAKE_EXTENSION"},
       .out = clean("define(dosmake_extensions, 1)\ndefine(DOSMAKE_EXTENSIONSX, 1)\n"
                    "define(DOSMAKE_EXTENSION, 1)\nprocess(makefile)\n")},
      {.what = "definition lines and !undef in the makefile",
       .makefile =
           ON + "!undef DOSMAKE_EXTENSIONS\nDOSMAKE_EXTENSIONS = 0 \nDOSMAKE_EXTENSIONS = 1\n",
       .args = {"-="},
       .out = clean(
           "process(makefile)\n"
           "interprule: DOSMAKE_EXTENSIONS = 1\ndefine(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\n"
           "control()\nparsecntrl()\nundefine(DOSMAKE_EXTENSIONS)\nsetdialect(0)\n"
           "interprule: DOSMAKE_EXTENSIONS = 0 \ndefine(DOSMAKE_EXTENSIONS, 0 )\n"
           "interprule: DOSMAKE_EXTENSIONS = 1\ndefine(DOSMAKE_EXTENSIONS, 1)\n"
           "undefine(DOSMAKE_EXTENSIONS)\nsetdialect(1)\n")},
      {.what = "builtins.mak may set it, and the makefile sees it set",
       .makefile = "!if $d(DOSMAKE_EXTENSIONS)\nX = on\n!endif\n",
       .files = {{"builtins.mak", "DOSMAKE_EXTENSIONS=yes\n"}},
       .args = {"-="},
       .out = clean(
           "process(builtins.mak)\n"
           "interprule: DOSMAKE_EXTENSIONS=yes\ndefine(DOSMAKE_EXTENSIONS, yes)\nsetdialect(1)\n"
           "process(makefile)\ncontrol()\nparsecntrl()\nisdef(DOSMAKE_EXTENSIONS)\n"
           "#if buffer = 1\nterm = 1 Lex = 0\nexpr x = 1 Lex = 0\n"
           "interprule: X = on\ndefine(X, on)\ncontrol()\nparsecntrl()\n")},
  });
}

// Each branch shows itself through the value of X in the command printed by -n.
const std::string SHOWX = "all:\n\techo $(X)\n";

// Checks the switch by its effect instead of its trace: $@ in a command becomes the target name t
// when the dialect is on and stays as typed when it is off.
TEST(Switch, FromEveryPlaceItCanBeSet) {
  // The @ keeps the command itself from being printed, so the only output after memline() is what
  // echo writes, either t or $@.
  const std::string mk = "t: makefile\n\t@echo $@\n";
  const std::vector<file> none = {};
  // The cases fix which source wins. The command line overrides the environment, by -U as well as
  // by a -D with the value 0. A -U cancels only what was set before it, so a definition in the
  // makefile, which is read later, still turns the switch on.
  check({
      {.what = "off by default", .makefile = mk, .out = made("$@\n")},
      {.what = "the environment",
       .makefile = mk,
       .files = none,
       .env = {"DOSMAKE_EXTENSIONS=1"},
       .out = made("t\n")},
      {.what = "the environment, cancelled by -U",
       .makefile = mk,
       .files = none,
       .args = {"-UDOSMAKE_EXTENSIONS"},
       .env = {"DOSMAKE_EXTENSIONS=1"},
       .out = made("$@\n")},
      {.what = "the environment, set off by -D",
       .makefile = mk,
       .files = none,
       .args = {"-DDOSMAKE_EXTENSIONS=0"},
       .env = {"DOSMAKE_EXTENSIONS=1"},
       .out = made("$@\n")},
      {.what = "-D", .makefile = mk, .args = {"-DDOSMAKE_EXTENSIONS"}, .out = made("t\n")},
      {.what = "builtins.mak", .makefile = mk, .files = {{"builtins.mak", ON}}, .out = made("t\n")},
      {.what = "the makefile, after -U",
       .makefile = ON + mk,
       .args = {"-UDOSMAKE_EXTENSIONS"},
       .out = made("t\n")},
  });
}

// Covers the two tests by name: which branch is read, how they nest with the other conditionals,
// and what the base dialect reports when it doesn't know them.
TEST(Reading, IfdefAndIfndef) {
  // Two separate chains: the first gives CC a default only if nothing has set it, the second picks
  // FLAGS by DEBUG. The one command shows both results, so "cc -c -g" means the default was taken
  // and DEBUG was seen.
  const std::string design =
      "!ifndef CC\nCC = cc\n!endif\n!ifdef DEBUG\nFLAGS = -g\n!else\nFLAGS = -O\n!endif\n"
      "x.obj: x.c\n\t$(CC) -c $(FLAGS) x.c\n";
  // The source exists and x.obj does not, so the command is due in each run that reads cleanly.
  const std::vector<file> xc = {{"x.c", "", T0}};
  check({
      {.what = "the example",
       .makefile = ON + design,
       .files = xc,
       .args = {"-n", "-DDEBUG"},
       .out = made("\tcc -c -g x.c\n")},
      {.what = "the example without DEBUG, CC from the environment",
       .makefile = ON + design,
       .files = xc,
       .args = {"-n"},
       .env = {"CC=gcc"},
       .out = made("\tgcc -c -O x.c\n")},
      {.what = "switched off: the base dialect's messages",
       .makefile = OFF + design,
       .files = xc,
       .args = {"-n", "-DDEBUG"},
       .out = errors("Error makefile 2: Unknown preprocessor statement\n"
                     "Error makefile 5: Misplaced endif statement\n"
                     "Error makefile 5: Unknown preprocessor statement\n"
                     "Error makefile 8: Misplaced else statement\n"
                     "Error makefile 10: Misplaced endif statement\n",
                     5),
       .status = 1},
      {.what = "the trace shows the test; the rest of the line is ignored, the name not expanded",
       .makefile = ON + "!ifdef X$(Y) more words\n!endif\n",
       .args = {"-="},
       .out = clean("process(makefile)\ninterprule: DOSMAKE_EXTENSIONS = 1\n"
                    "define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\ncontrol()\nparsecntrl()\n"
                    "isdef(X$)\nparsecntrl()\n")},
      {.what = "bad names: reported, the test is false, the chain stays whole",
       .makefile = ON +
                   "!ifdef 9x\nX = if\n!else\nX = else\n!endif\n!ifndef\nX = $(X)-ifn\n!endif\n" +
                   SHOWX,
       .args = {"-n"},
       .out = errors("Error makefile 2: Bad ifdef statement syntax\n"
                     "Error makefile 8: Bad ifndef statement syntax\n",
                     2),
       .status = 1},
      {.what = "with elif and nested in a skipped branch",
       .makefile = ON +
                   "!ifndef __MAKE__\n!ifdef A\n!else\n!endif\n!elif $d(__MAKE__)\nX = elif\n"
                   "!else\nX = else\n!endif\n" +
                   SHOWX,
       .args = {"-n"},
       .out = made("\techo elif\n")},
      {.what = "a definition takes effect on the next line; the switch can test itself",
       .makefile = "!ifdef DOSMAKE_EXTENSIONS\n!endif\n" + ON +
                   "!ifdef DOSMAKE_EXTENSIONS\nX = on\n!endif\n" + SHOWX,
       .args = {"-n"},
       .out = errors("Error makefile 1: Unknown preprocessor statement\n"
                     "Error makefile 3: Misplaced endif statement\n",
                     2),
       .status = 1},
  });
}

// Covers !include with a file name that has neither quotes nor angle brackets, from the expansion
// of its macros to the search for the file.
TEST(Reading, IncludeOfABareName) {
  // Each file gives X a different value, so the echoed value tells which file was read, or which
  // was read last.
  const std::vector<file> rules = {{"rules.mak", "X = included\n"}, {"inc/deep.mak", "X = deep\n"}};
  check({
      {.what = "a bare name, blanks around it removed, macros expanded",
       .makefile = ON + "R = rules\n!include   $(R).mak  \n" + SHOWX,
       .files = rules,
       .args = {"-n"},
       .out = made("\techo included\n")},
      {.what = "the trace and the -I search",
       .makefile = ON + "!include deep.mak\n",
       .files = rules,
       .args = {"-=", "-Iinc"},
       .out = clean("inclib(inc)\nprocess(makefile)\ninterprule: DOSMAKE_EXTENSIONS = 1\n"
                    "define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\ncontrol()\nparsecntrl()\n"
                    "Expanded to: 'deep.mak'\nopening deep.mak\nopening inc/deep.mak\n"
                    "process(inc/deep.mak)\ninterprule: X = deep\ndefine(X, deep)\n")},
      {.what = "not found, and empty",
       .makefile = ON + "!include nothere.mak\nE =\n!include $(E)\n",
       .out = errors("Error makefile 3: Unable to open include file 'nothere.mak'\n"
                     "Error makefile 5: Bad filename format in include statement\n",
                     2),
       .status = 1},
      {.what = "quoted forms as before",
       .makefile = ON + "!include \"rules.mak\"\n!include <inc/deep.mak>\n" + SHOWX,
       .files = rules,
       .args = {"-n"},
       .out = made("\techo deep\n")},
      {.what = "switched off: the base dialect's message",
       .makefile = OFF + "!include rules.mak\n",
       .files = rules,
       .out = errors("Error makefile 3: Bad filename format in include statement\n", 1),
       .status = 1},
  });
}

// A directive between the commands of a rule must neither end the block nor become a command; the
// lines after it still belong to the same target.
TEST(Reading, DirectivesInsideACommandBlock) {
  // The last command stands after !endif and so belongs to both branches. It appears only if the
  // block survives all three directives.
  const std::string design =
      "tool.exe: tool.c\n!if $d(SMALL)\n\tcc -Os -o $@ tool.c\n!else\n"
      "\tcc -O2 -o $@ tool.c\n!endif\n\tstrip $@\n";
  // tool.exe is not among the files, so it has to be made in each run that reads cleanly.
  const std::vector<file> tool = {{"tool.c", "", T0}};
  check({
      {.what = "the example",
       .makefile = ON + design,
       .files = tool,
       .args = {"-n"},
       .out = made("\tcc -O2 -o tool.exe tool.c\n\tstrip tool.exe\n")},
      {.what = "the other branch",
       .makefile = ON + design,
       .files = tool,
       .args = {"-n", "-DSMALL"},
       .out = made("\tcc -Os -o tool.exe tool.c\n\tstrip tool.exe\n")},
      {.what = "the trace shows the directive",
       .makefile = ON + "t:\n!undef X\n\techo\n",
       .args = {"-=", "-n", "-s"},
       .out = crlf("process(makefile)\ninterprule: DOSMAKE_EXTENSIONS = 1\n"
                   "define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\ninterprule: t:\ntarget = 't'\n"
                   "definefile(t)\ncontrol()\nparsecntrl()\nundefine(X)\ninterpcmd: echo\n"
                   "xcmd = 'echo'\n") +
              memline() + crlf("make(t)\n\techo\n")},
      {.what = "switched off: the block ends at the directive and its lines are refused",
       .makefile = OFF + design,
       .files = tool,
       .args = {"-n"},
       .out = errors("Error makefile 7: Command syntax error\n"
                     "Error makefile 9: Command syntax error\n",
                     2),
       .status = 1},
  });
}

// A target may appear on several dependency lines, whose dependencies add up. The file times are
// chosen so that only a dependency from one particular line can cause the making.
TEST(Reading, SeveralDependencyLines) {
  // Neither main.obj line has commands, so the command must come from the implicit rule, whose
  // source main.c is not named on either line.
  const std::string design = ".c.obj:\n\tcc -c $<\nmain.obj: defs.h\nmain.obj: io.h\n";
  // main.obj at T1 is newer than main.c and defs.h but older than io.h. Only the second dependency
  // line makes it out of date, so a run that lost that line would print nothing.
  const std::vector<file> srcs = {
      {"main.c", "", T0}, {"defs.h", "", T0}, {"main.obj", "", T1}, {"io.h", "", T2}};
  // a and b are older than y only.
  const std::vector<file> ab = {{"x", "", T0}, {"a", "", T1}, {"b", "", T1}, {"y", "", T2}};
  check({
      {.what = "the example",
       .makefile = ON + design,
       .files = srcs,
       .args = {"-n", "main.obj"},
       .out = made("\tcc -c main.c\n")},
      {.what = "switched off: the base dialect's message",
       .makefile = OFF + design,
       .files = srcs,
       .args = {"-n", "main.obj"},
       .out = errors("Error makefile 6: Redefinition of target 'main.obj'\n", 1),
       .status = 1},
      {.what = "a later line without commands keeps them",
       .makefile = ON + "a: x\n\techo one\na: y\n",
       .files = ab,
       .args = {"-n"},
       .out = made("\techo one\n")},
      {.what = "a later line with commands replaces them and is reported after its block",
       .makefile = ON + "A: x\n\techo one\nA: y\n\techo two\n\n\techo three\nall: A\n",
       .files = ab,
       .args = {"-n", "a"},
       .out = errors("Error makefile 8: Redefinition of target 'A'\n", 1),
       .status = 1},
      {.what = "the targets of one line get lists of their own",
       .makefile = ON + "a b: x\n\techo made\na: y\n",
       .files = ab,
       .args = {"-n", "a", "b"},
       .out = made("\techo made\n")},
      {.what = "a list shared by a base-dialect line is copied before it grows",
       .makefile = "a b: x\n\techo made\n" + ON + "b: y\n",
       .files = ab,
       .args = {"-n", "a", "b"},
       .out = made("\techo made\n")},
  });
}

// The object file carries its own record of the files it was compiled from and their times. The
// directives decide whether that record is checked, in the same way as the option -a.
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
  // Only main.c is named, and it is older than the object. The change of inc.h can be noticed only
  // through the record inside main.obj.
  const std::string rule = "main.obj: main.c\n\tcc -c main.c\n";
  // The program gets the same TZ as this process. dostime() writes the recorded times here and the
  // program compares them with file times there; under two different zones even an unchanged file
  // would seem changed. If TZ is not set, nothing is passed on.
  std::vector<std::string> tz;
  if (const char* z = std::getenv("TZ")) tz.push_back(std::string("TZ=") + z);
  // An empty made("") means that the object was taken as up to date, and the compile line means
  // that the record was checked. Among the directives the last one decides, but .noautodepend
  // takes back only .autodepend, not -a. The setting also outlives the switch: a later !undef
  // doesn't clear it. The word is recognised before the rest of the line is looked at, so
  // ".autodepend.c:" is refused as a directive with something after it and not read as an implicit
  // rule.
  check({
      {.what = "without it the object is up to date",
       .makefile = ON + rule,
       .files = objs,
       .args = {"-n"},
       .env = tz,
       .out = made("")},
      {.what = ".autodepend checks it as -a does",
       .makefile = ON + ".autodepend\n" + rule,
       .files = objs,
       .args = {"-n"},
       .env = tz,
       .out = made("\tcc -c main.c\n")},
      {.what = "any letter case and a trailing blank; the last directive counts",
       .makefile = ON + ".AutoDepend \n.noautodepend\n.autodepend\n" + rule,
       .files = objs,
       .args = {"-n"},
       .env = tz,
       .out = made("\tcc -c main.c\n")},
      {.what = ".noautodepend turns it off again",
       .makefile = ON + ".autodepend\n.NOAUTODEPEND\n" + rule,
       .files = objs,
       .args = {"-n"},
       .env = tz,
       .out = made("")},
      {.what = "it does not turn off -a",
       .makefile = ON + ".noautodepend\n" + rule,
       .files = objs,
       .args = {"-n", "-a"},
       .env = tz,
       .out = made("\tcc -c main.c\n")},
      {.what = "kept when the switch is off at the end of reading",
       .makefile = ON + ".autodepend\n!undef DOSMAKE_EXTENSIONS\n" + rule,
       .files = objs,
       .args = {"-n"},
       .env = tz,
       .out = made("\tcc -c main.c\n")},
      {.what = "the trace, and anything after the word",
       .makefile = ON + ".autodepend on\n.autodepend.c:\n",
       .args = {"-="},
       .out = errors("process(makefile)\ninterprule: DOSMAKE_EXTENSIONS = 1\n"
                     "define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\n"
                     "interprule: .autodepend on\ndotdirective(.autodepend)\n"
                     "Error makefile 3: Command syntax error\n"
                     "interprule: .autodepend.c:\ndotdirective(.autodepend)\n"
                     "Error makefile 4: Command syntax error\n",
                     2),
       .status = 1},
      {.what = "switched off: the base dialect's message",
       .makefile = OFF + ".autodepend\n" + rule,
       .files = objs,
       .args = {"-n"},
       .out = errors("Error makefile 3: Command syntax error\n", 1),
       .status = 1},
  });
}

// Compares the line limits of the two dialects, 16384 characters against 2048, both for lines as
// read and for commands after expansion.
TEST(Reading, LongerLines) {
  // The lengths are set against the text around them. "X = " adds 4 characters, so 16384 and 2048
  // characters of value overrun their limits by exactly 4. Two copies of the 1023 characters after
  // "echo " make 2051, which is 3 over.
  const std::string a10k(10000, 'a'), a16k(16384, 'b'), a2k(2048, 'c'), a1k(1023, 'd');
  // The limit counts the command without its leading tab, so "echo " uses 5 of these characters
  // and 16379 remain for the argument.
  const size_t LINEMAX = 16384;
  // With the switch on, an overrun gives one message however much is lost; with it off, each
  // dropped character gives one, hence 3 for 2051 characters and 4 for 2052. A line too long on
  // reading is an error that stops the run before anything is made. A command that becomes too
  // long only by expansion is cut, still used, and leaves the exit status at 0.
  check({
      {.what = "a 10,000-character line read and used",
       .makefile = ON + "X = " + a10k + "\nall:\n\techo $(X)\n",
       .args = {"-n"},
       .out = made("\techo " + a10k + "\n")},
      {.what = "one message for a line that does not fit, which is used as far as it goes",
       .makefile = ON + "X = " + a16k + "\nall:\n\techo $(X)\n",
       .args = {"-n"},
       .out = errors("Error makefile 2: Rule line too long\n", 1),
       .status = 1},
      {.what = "a command line too long to store: one message, in force from the rule line",
       .makefile = ON + "all:\n\techo " + a16k + "\n",
       .args = {"-n"},
       .out = errors("Error makefile 3: Rule line too long\n", 1),
       .status = 1},
      {.what = "a command too long when made: one message, the line cut and used",
       .makefile = ON + "X = " + a10k + "\nall:\n\techo $(X)$(X)\n",
       .args = {"-n"},
       .out =
           made("Error: Command too long\n\techo " + (a10k + a10k).substr(0, LINEMAX - 5) + "\n")},
      {.what = "switched off: a command cut at 2048 characters, one message per character dropped",
       .makefile = OFF + "X = " + a1k + "\nall:\n\techo $(X)$(X)\n",
       .args = {"-n"},
       .out = made("Error: Command too long\nError: Command too long\nError: Command too long\n"
                   "\techo " +
                   (a1k + a1k).substr(0, 2048 - 5) + "\n")},
      {.what = "switched off: 2048 characters and one message per character dropped",
       .makefile = OFF + "X = " + a2k + "\n",
       .out = errors("Error makefile 2: Rule line too long\nError makefile 2: Rule line too long\n"
                     "Error makefile 2: Rule line too long\nError makefile 2: Rule line too long\n",
                     4),
       .status = 1},
  });
}

// Helper programs: say prints its arguments, ret exits with its argument, upper turns its input
// into capitals; shell stands for the interpreter and shows the line it was given.
const std::vector<file> tools = {
    tool("say"),
    tool("ret"),
    tool("upper"),
    tool("shell"),
};

// Returns the helper programs followed by the case's own files. It works on a copy, so the shared
// list stays the same for the other cases.
std::vector<file> with(std::vector<file> more) {
  std::vector<file> all = tools;
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

// Makes the helper named shell the interpreter, so a command sent that way shows up as a "shell:
// /c ..." line, while one run directly shows only its own output.
const std::vector<std::string> FAKESHELL = {"COMSPEC=shell"};

// Covers $@ and $** in commands: what they expand to under explicit and implicit rules, how deep
// in macros they are looked for, and which state of the switch counts.
TEST(Commands, TargetAndDependencyMacros) {
  // The implicit rule finds its source greet.obj by the target's name, while extra.obj is known
  // only from the dependency line. Both must appear in $**.
  const std::string design = ".obj.exe:\n\tld -o $@ $**\ngreet.exe: greet.obj extra.obj\n";
  // Both objects exist and greet.exe does not, so the link command is due.
  const std::vector<file> objs = {{"greet.obj", "", T0}, {"extra.obj", "", T0}};
  // The three files exist without a main.obj. The case lists main.c between the two headers, so
  // that moving the source to the front can be seen.
  const std::vector<file> srcs = {{"main.c", "", T0}, {"defs.h", "", T0}, {"io.h", "", T0}};
  // With the switch off, $** is read as $* and a star, so greet.exe gives "greet*". Repeated
  // dependencies appear once: "a b<src> a" becomes "a src\b". Macros are followed one level: $(L)
  // gives "t a", but M holds $(L), and the $@ $** found through it stay as typed. Expansion
  // happens when the command is made, so the last two cases follow the state at the end of reading
  // and not the state at the rule's own line.
  check({
      {.what = "the example",
       .makefile = ON + design,
       .files = objs,
       .args = {"-n"},
       .out = made("\tld -o greet.exe greet.obj extra.obj\n")},
      {.what = "switched off: $@ as it stands, $** as $* and a star",
       .makefile = OFF + design,
       .files = objs,
       .args = {"-n"},
       .out = made("\tld -o $@ greet*\n")},
      {.what = "an explicit rule: every dependency once, <dir> before the name; none gives nothing",
       .makefile = ON + "T: a b<src> a\n\techo $@: $**\nE:\n\techo [$**]\n",
       .files = {{"a", "", T0}, {"b", "", T0}},
       .args = {"-n", "T", "E"},
       .out = made("\techo t: a src\\b\n\techo []\n")},
      {.what = "an implicit rule: the source first, not repeated",
       .makefile = ON + ".c.obj:\n\tcc -o $@ $**\nmain.obj: defs.h main.c io.h\n",
       .files = srcs,
       .args = {"-n"},
       .out = made("\tcc -o main.obj main.c defs.h io.h\n")},
      {.what = "in a macro used directly by the command, not in one used by that macro; "
               "the later forms $? and $(@F) among them",
       .makefile = ON + "L = $@ $**\nt: a\n\techo $(L) / $(M) / $? $(@F)\n",
       .files = {{"a", "", T0}},
       .args = {"-n", "-DM=$(L)"},
       .out = made("\techo t a / $@ $** / a t\n")},
      {.what = "the dependencies of several lines",
       .makefile = ON + "t: a b\nt: b c\n\techo $**\n",
       .files = {{"a", "", T0}, {"b", "", T0}, {"c", "", T0}},
       .args = {"-n"},
       .out = made("\techo a b c\n")},
      {.what = "made under the state at the end of reading",
       .makefile = "t: a\n\techo $@ $**\n" + ON,
       .files = {{"a", "", T0}},
       .args = {"-n"},
       .out = made("\techo t a\n")},
      {.what = "read on, made off",
       .makefile = ON + "t: a\n\techo $@ $**\n!undef DOSMAKE_EXTENSIONS\n",
       .files = {{"a", "", T0}},
       .args = {"-n"},
       .out = made("\techo $@ t*\n")},
  });
}

// In an implicit rule a brace group marks the part of a command that may be repeated for several
// targets, which lets their commands be joined into one. The braces themselves must not reach the
// command.
TEST(Commands, BracesOfImplicitRules) {
  // all.lib needs three objects from the same implicit rule, and its own command must wait for the
  // joined compile.
  const std::string design =
      ".c.obj:\n\tcc -c{ $<}\nall.lib: a.obj b.obj c.obj\n\tar r all.lib $**\n";
  // Only the sources exist, so all three objects are out of date together and can share one
  // command.
  const std::vector<file> abc = {{"a.c", "", T0}, {"b.c", "", T0}, {"c.c", "", T0}};
  // Builds a makefile whose implicit rule has just the given command. B puts braces into a macro
  // value, for the case that tells them apart from braces typed in the command.
  auto one = [](const std::string& command) {
    return ON + "B = {x}\n.c.obj:\n\t" + command + "\n";
  };
  const std::vector<file> ac = {{"a.c", "", T0}};
  // Joining repeats the group's text for each source: " $<" gives " a.c", " b.c" and " c.c" after
  // one "cc -c", and the blank inside the group is what separates the names. It needs a block of a
  // single command. A second line such as @rem brings back one run per target. A group ends at the
  // first closing brace, so "{a{b} c}" leaves "a{b c}". Braces are looked for before macros are
  // expanded into the line, so those from $(B) stay, and explicit rules keep theirs too.
  check({
      {.what = "the example: the three compiles are batched into one",
       .makefile = ON + design,
       .files = abc,
       .args = {"-n"},
       .out = made("\tcc -c a.c b.c c.c\n\tar r all.lib a.obj b.obj c.obj\n")},
      {.what = "a block of two lines is not batched: one command per target, braces removed",
       .makefile =
           ON + ".c.obj:\n\tcc -c{ $<}\n\t@rem\nall.lib: a.obj b.obj c.obj\n\tar r all.lib $**\n",
       .files = abc,
       .args = {"-n"},
       .out = made("\tcc -c a.c\n\t@rem\n\tcc -c b.c\n\t@rem\n\tcc -c c.c\n\t@rem\n"
                   "\tar r all.lib a.obj b.obj c.obj\n")},
      {.what = "switched off: braces stay",
       .makefile = OFF + design,
       .files = abc,
       .args = {"-n"},
       .out = made("\tcc -c{ a.c}\n\tcc -c{ b.c}\n\tcc -c{ c.c}\n\tar r all.lib all*\n")},
      {.what = "the blank inside the group stays",
       .makefile = one("cc -c {$< }"),
       .files = ac,
       .args = {"-n", "a.obj"},
       .out = made("\tcc -c a.c \n")},
      {.what = "a \"{\" without a \"}\" is a character",
       .makefile = one("cc {$<"),
       .files = ac,
       .args = {"-n", "a.obj"},
       .out = made("\tcc {a.c\n")},
      {.what = "groups do not nest",
       .makefile = one("cc {a{b} c}"),
       .files = ac,
       .args = {"-n", "a.obj"},
       .out = made("\tcc a{b c}\n")},
      {.what = "braces from a macro's value stay",
       .makefile = one("cc $(B) {$<}"),
       .files = ac,
       .args = {"-n", "a.obj"},
       .out = made("\tcc {x} a.c\n")},
      {.what = "a reference left open ends at the brace",
       .makefile = one("cc {$(CC}x"),
       .files = ac,
       .args = {"-n", "a.obj"},
       .out = made("\tcc CCx\n")},
      {.what = "an explicit rule's braces stay",
       .makefile = ON + "t:\n\techo {a} {$@}\n",
       .args = {"-n"},
       .out = made("\techo {a} {t}\n")},
      {.what = "run for real, echoed without them",
       .makefile = ON + ".c.obj:\n\tsay -c{ $<}\n",
       .files = with(ac),
       .args = {"a.obj"},
       .out = made("\tsay -c a.c\n") + "-c a.c\n"},
  });
}

// Covers the way a command takes: which prefixes it may carry and in what order, and whether the
// program is started directly or through the interpreter.
TEST(Commands, PrefixAndInterpreterRoute) {
  // Wraps the command in a rule for t with the switch on. A further command can be added within
  // the string by a line feed and a tab.
  auto rule = [](const std::string& command) { return ON + "t:\n\t" + command + "\n"; };
  // Prefixes may come in any order, with blanks or repeats. They stay in the echoed line but are
  // removed from what the interpreter gets. A number after the minus is the highest status
  // accepted: with -2, status 2 passes, while 3 ends the run and deletes t. Characters such as >
  // count only outside double quotes; the base dialect refuses them even inside. comp and fc go to
  // the interpreter despite programs on PATH, unless the current directory has the program itself,
  // for which fc.bat does not count. PATH=nowhere keeps the machine's own programs from being
  // found.
  check({
      {.what = "+ alone",
       .makefile = rule("+ret 2"),
       .files = tools,
       .env = FAKESHELL,
       .out = made("\t+ret 2\n") + "shell: /c ret 2\n" + crlf("\n** error 2 ** deleting t\n"),
       .status = 1},
      {.what = "+ then @",
       .makefile = rule("+@ret 0"),
       .files = tools,
       .env = FAKESHELL,
       .out = made("") + "shell: /c ret 0\n"},
      {.what = "@ then +",
       .makefile = rule("@+ret 0"),
       .files = tools,
       .env = FAKESHELL,
       .out = made("") + "shell: /c ret 0\n"},
      {.what = "- then +",
       .makefile = rule("-+ret 3"),
       .files = tools,
       .env = FAKESHELL,
       .out = made("\t-+ret 3\n") + "shell: /c ret 3\n"},
      {.what = "+ then -N, within the cut-off",
       .makefile = rule("+-2 ret 2"),
       .files = tools,
       .env = FAKESHELL,
       .out = made("\t+-2 ret 2\n") + "shell: /c ret 2\n"},
      {.what = "+ then -N, beyond it",
       .makefile = rule("+ -2 ret 3"),
       .files = tools,
       .env = FAKESHELL,
       .out = made("\t+ -2 ret 3\n") + "shell: /c ret 3\n" + crlf("\n** error 3 ** deleting t\n"),
       .status = 1},
      {.what = "-N, + and @",
       .makefile = rule("-2+@ ret 2"),
       .files = tools,
       .env = FAKESHELL,
       .out = made("") + "shell: /c ret 2\n"},
      {.what = "@, -N, @ and + twice",
       .makefile = rule("@-1@ + + ret 1"),
       .files = tools,
       .env = FAKESHELL,
       .out = made("") + "shell: /c ret 1\n"},
      {.what = "switched off: + is part of the program word",
       .makefile = OFF + "t:\n\t@+ret 0\n",
       .files = tools,
       .env = FAKESHELL,
       .out = made("Fatal: Unable to execute command: +ret\n"),
       .status = 1},
      {.what = "redirection, pipes and echo. go to the interpreter, also in the program word",
       .makefile = rule("@say a>b\n\t@say<in\n\t@say a | b\n\t@echo.\n\t@echo.x"),
       .files = tools,
       .env = FAKESHELL,
       .out = made("") +
              "shell: /c say a>b\nshell: /c say<in\nshell: /c say a | b\nshell: /c echo.\n"
              "shell: /c echo.x\n"},
      {.what = "not inside double quotes: the program runs itself",
       .makefile = rule("@say \"a>b\" \"|\""),
       .files = tools,
       .env = FAKESHELL,
       .out = made("") + "a>b |\n"},
      {.what = "switched off: a redirection is refused",
       .makefile = OFF + "t:\n\t@say \"a>b\"\n",
       .files = tools,
       .env = FAKESHELL,
       .out = made("Fatal: Command line redirection not supported\n"),
       .status = 1},
      {.what = "the interpreter's words exit, if, rd and rmdir",
       .makefile = rule("@exit 0\n\t@if a==a say\n\t@rd d\n\t@rmdir d"),
       .files = tools,
       .env = FAKESHELL,
       .out = made("") +
              "shell: /c exit 0\nshell: /c if a==a say\nshell: /c rd d\nshell: /c rmdir d\n"},
      {.what = "switched off: rd is looked for as a program",
       .makefile = OFF + "t:\n\t@rd d\n",
       .files = tools,
       .env = {"COMSPEC=shell", "PATH=nowhere"},
       .out = made("Fatal: Unable to execute command: rd\n"),
       .status = 1},
      // DOS kept the file comparisons as programs; the interpreter does their work here, even
      // where a program of the name is on PATH.
      {.what = "the file comparisons comp and fc",
       .makefile = rule("@comp a b\n\t@fc /b a b"),
       .files = with({tool("bin/comp", "say"), tool("bin/fc", "say")}),
       .env = {"COMSPEC=shell", "PATH=bin"},
       .out = made("") + "shell: /c comp a b\nshell: /c fc /b a b\n"},
      {.what = "the project's own comp in the current directory runs itself",
       .makefile = rule("@comp a b\n\t@fc a b"),
       .files = with({tool("comp", "say"), tool("fc.bat", "")}),
       .env = {"COMSPEC=shell", "PATH=bin"},
       .out = made("") + "a b\nshell: /c fc a b\n"},
      {.what = "switched off: comp and fc are programs along PATH",
       .makefile = OFF + "t:\n\t@comp a b\n\t@fc /b a b\n",
       .files = with({tool("bin/comp", "say"), tool("bin/fc", "say")}),
       .env = {"COMSPEC=shell", "PATH=bin"},
       .out = made("") + "a b\n/b a b\n"},
      {.what = "switched off: comp without a program of the name",
       .makefile = OFF + "t:\n\t@comp a b\n",
       .files = tools,
       .env = {"COMSPEC=shell", "PATH=nowhere"},
       .out = made("Fatal: Unable to execute command: comp\n"),
       .status = 1},
  });
}

TEST(Commands, ThroughTheInterpreter) {
  // Within this test the name hides the function clean(), so expected output has to be built with
  // made(). The first and last commands need the interpreter for if and for a test of its output;
  // echo. prints an empty line.
  const std::string clean = "clean:\n\tif exist old.lib del old.lib\n\t@echo.\n\t@echo Done.\n";
  // Only the first + of a line is a prefix; the one after a.obj is text for the file. The first
  // command creates the file with > and the second must append with >>, or the first line would be
  // lost.
  const std::string lnk = "x.lnk: makefile\n\t+echo a.obj + > $@\n\t+echo b.obj >> $@\n";
  // The blank before a redirection or a bar belongs to the echoed text, hence "a.obj + " in the
  // file and "HI THERE " from the pipe. Under -n the same lines are printed and no file may
  // appear. Statuses are taken modulo 256 before they are compared: 259 becomes 3, which -3
  // accepts, and 257 becomes 1, which fails. The output of upper already has its carriage return
  // from echo, so it is added outside made().
  check({
      {.what = "the example of a clean-up",
       .makefile = ON + clean,
       .files = {{"old.lib", "x"}},
       .args = {"clean"},
       .out = made("\tif exist old.lib del old.lib\n\nDone.\n"),
       .absent = {"old.lib"}},
      {.what = "switched off: if is no program",
       .makefile = OFF + clean,
       .files = {{"old.lib", "x"}},
       .args = {"clean"},
       .env = {"PATH=nowhere"},
       .out = made("\tif exist old.lib del old.lib\nFatal: Unable to execute command: if\n"),
       .status = 1,
       .present = {"old.lib"}},
      {.what = "the example of a response file, -n",
       .makefile = ON + lnk,
       .args = {"-n", "x.lnk"},
       .out = made("\t+echo a.obj + > x.lnk\n\t+echo b.obj >> x.lnk\n"),
       .absent = {"x.lnk"}},
      {.what = "the example of a response file, run",
       .makefile = ON + lnk,
       .args = {"x.lnk"},
       .out = made("\t+echo a.obj + > x.lnk\n\t+echo b.obj >> x.lnk\n"),
       .after = {{"x.lnk", "a.obj + \r\nb.obj \r\n"}}},
      {.what = "a pipe into a program and a redirection out of one",
       .makefile = ON + "t:\n\techo hi there | upper\n\t@echo one|upper>up.txt\n",
       .files = tools,
       .out = made("\techo hi there | upper\n") + "HI THERE \r\n",
       .after = {{"up.txt", "ONE\r\n"}}},
      {.what = "exit gives its status modulo 256",
       .makefile = ON + "t:\n\t-3 exit 259\n\texit 257\n",
       .out = made("\t-3 exit 259\n\texit 257\n\n** error 1 ** deleting t\n"),
       .status = 1},
      {.what = "an rd that fails",
       .makefile = ON + "t:\n\trd nothere\n",
       .out = made("\trd nothere\nInvalid path, not directory, or directory not empty\n"
                   "\n** error 1 ** deleting t\n"),
       .status = 1},
      {.what = "switched off: echo. is looked for as a program",
       .makefile = OFF + "t:\n\t@echo.\n",
       .env = {"PATH=nowhere"},
       .out = made("Fatal: Unable to execute command: echo.\n"),
       .status = 1},
  });
}

// The extended dialect drops the base dialect's check on the length of a command's arguments, so
// only the limit on the whole line is left.
TEST(Commands, NoTestOfTheArgumentLength) {
  // The 10,000 characters stay below the 16384 allowed for a line. The 200 are few enough for any
  // line limit but too many for the base dialect's arguments, so its refusal can come only from
  // that check.
  const std::string a10k(10000, 'a'), a200(200, 'b');
  // The first two cases cover both ways a command can run, directly and through the interpreter.
  // In the last one the program must not be started at all, so the fatal message is the whole
  // output.
  check({
      {.what = "a 10,000-character line run",
       .makefile = ON + "X = " + a10k + "\nt:\n\t@say $(X)\n",
       .files = tools,
       .out = made("") + a10k + "\n"},
      {.what = "through the interpreter",
       .makefile = ON + "t:\n\t@echo " + a200 + "\n",
       .out = made(a200 + "\n")},
      {.what = "switched off: the base dialect's limit",
       .makefile = OFF + "t:\n\t@say " + a200 + "\n",
       .files = tools,
       .out = made("Fatal: Command arguments too long\n"),
       .status = 1},
  });
}

}  // namespace
}  // namespace e2e
