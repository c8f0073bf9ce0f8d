// End-to-end tests of the later forms of the extended dialect found in field makefiles: strings in
// conditions, directive words in any case, quoted names, the further dot-words, ${NAME}, indented
// and late-bound definitions, a command after ";", the references, the rules and their chains;
// each beside the base dialect's answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

const std::string ON = "DOSMAKE_EXTENSIONS = 1\n";
// Setting the switch to 0 takes up one line just as ON does, so a design string has the same line
// numbers in both dialects. A row that leaves out both constants counts from 1 instead, as
// "without the switch" in IndentedDefinitions does.
const std::string OFF = "DOSMAKE_EXTENSIONS = 0\n";

// The output of a run that read cleanly, printed these lines while reading (messages) and then
// these while making (bare line feeds).
std::string made(const std::string& lines, const std::string& reading = "") {
  // The memory line separates the two phases: what !message prints comes before it, what the
  // commands print after it. A "Fatal: ... don't know how to make it" message arises while making,
  // so rows expecting one pass it in lines and set the status to 1.
  return crlf(reading) + memline() + crlf(lines);
}

// The output of a run whose reading reported these errors.
std::string errors(const std::string& lines, int count) {
  // The memory line is still printed after a reading that failed, and the total follows in place
  // of any command. The word stays plural for one error, "*** 1 errors in compile ***", and count
  // must equal the number of Error lines given, not the number of lines, since !message output may
  // stand among them.
  return crlf(lines) + memline() +
         crlf("*** " + std::to_string(count) + " errors in compile ***\n");
}

// A condition tested by !if, which prints 1 or 0 through !message.
std::string tells(const std::string& condition) {
  return "!if " + condition + "\n!message 1\n!else\n!message 0\n!endif\n";
}

// A quoted string makes the comparison textual, and so do two bare names under the switch: OS2 ==
// DOS is 0 there. A bare name against a number keeps the base dialect's value of 0, so OS2 == 0
// holds. Switched off, an undefined $(SYS) gives 0 and DOS counts as 0 too, so the last row sets R
// and echoes 1.
TEST(Strings, ComparedInConditions) {
  // Y is left undefined: it gives 0 when bare in a condition and nothing inside quotes, so both
  // $(Y) == 0 and "$(Y)" == "" are true. X holds a blank, which shows that quotes keep a value of
  // two words together as one operand.
  const std::string defs = ON + "X = Win32 Debug\nSYS = OS2\n";
  // The digits in an expected text answer the tells() calls in order. In the second row the sixth,
  // "a" == "b" == 0, gives 1 because == groups from the left: the texts differ, which gives 0, and
  // 0 == 0 is true. The fourth is 0 because "os2" and OS2 differ in case.
  check({
      {.what = "the design's conditions",
       .makefile = defs + tells("\"$(X)\" == \"Win32 Debug\"") + tells("\"$(Y)\" == \"\"") +
                   tells("$(Y) == 0") + tells("\"$(X)\" != \"a\" && 2 > 1") +
                   tells("$(SYS) == DOS") + tells("!(\"$(X)\" == \"\")"),
       .out = made("", "1\n1\n1\n1\n0\n1\n")},
      {.what = "texts compare byte for byte, blanks and operators included; a name against a "
               "number is numeric",
       .makefile = defs + tells("\"a\" == \"A\"") + tells("\"\" == \"\"") +
                   tells("\"1+1\" == \"1+1\"") + tells("\"os2\" == $(SYS)") + tells("OS2 == 0") +
                   tells("\"a\" == \"b\" == 0") + tells("\"x$(Y)\" == \"x\""),
       .out = made("", "0\n1\n1\n0\n1\n1\n1\n")},
      {.what = "a string against a number, and a string anywhere but beside == and !=",
       .makefile = ON + tells("\"1\" == 1") + tells("\"a\"") + tells("(\"a\") == \"a\"") +
                   tells("-\"a\"") + tells("\"a\" + 1 == 1") + tells("1 != \"\""),
       .out = errors("Error makefile 3: Expression syntax error in !if statement\n0\n"
                     "Error makefile 8: Expression syntax error in !if statement\n0\n"
                     "Error makefile 13: Expression syntax error in !if statement\n0\n"
                     "Error makefile 18: Expression syntax error in !if statement\n0\n"
                     "Error makefile 23: Expression syntax error in !if statement\n0\n"
                     "Error makefile 28: Expression syntax error in !if statement\n0\n",
                     6),
       .status = 1},
      {.what = "a quote without its partner is an illegal character, as in the base dialect",
       .makefile = ON + tells("\"abc == 1"),
       .out = errors("Error makefile 3: Illegal character in constant expression '\"'\n0\n", 1),
       .status = 1},
      {.what = "an !elif compares texts too, also in a skipped chain",
       .makefile = ON + "!if \"a\" == \"b\"\n!elif \"a\" == \"a\"\n!message elif\n!endif\n",
       .out = made("", "elif\n")},
      {.what = "the trace shows a text as a number",
       .makefile = ON + "!if \"a\" == a\n!endif\n",
       .args = {"-="},
       .out = crlf("process(makefile)\ninterprule: DOSMAKE_EXTENSIONS = 1\n"
                   "define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\ncontrol()\nparsecntrl()\n"
                   "#if buffer = \"a\" == a\nterm = 0 Lex = 13\nexpr x = 0 Lex = 13\n"
                   "term = 0 Lex = 0\nexpr x = 0 Lex = 0\nexpr y = 0 Lex = 0\n"
                   "expr x = 1 Lex = 0\ncontrol()\nparsecntrl()\n") +
              memline()},
      {.what = "switched off: a quote is an illegal character, and names compare as 0",
       .makefile = OFF + "X = a\n!if \"$(X)\" == \"a\"\n!endif\n!if $(X) == b\nR = 1\n!endif\n" +
                   "t:\n\techo $(R)\n",
       .args = {"-n"},
       .out = errors("Error makefile 4: Illegal character in constant expression '\"'\n", 1),
       .status = 1},
      {.what = "switched off: an undefined macro in quotes still gives \"0\"",
       .makefile = OFF + "!if $(Y) == 0 && $(SYS) == DOS\nR = 1\n!endif\nt:\n\techo $(R)\n",
       .args = {"-n"},
       .out = made("\techo 1\n")},
  });
}

// The directive words are matched without regard to case, and a chain takes one branch at most.
// While a branch is skipped, nested conditionals are counted, so in the row on skipped branches
// the "!elseif 1" inside !IFDEF X is passed over, and "!Else If 1" back at depth 0 is the one
// taken.
TEST(DirectiveWords, AnyCaseElseifMessage) {
  // With CFG undefined the first block sets it to Debug and the message already shows the new
  // value, since it is expanded as it is read. The second chain then fails on Release, passes on
  // Debug and sets F to -g. With -DCFG=Release the first block is skipped and F becomes -O2.
  const std::string design =
      "!IF \"$(CFG)\" == \"\"\nCFG = Debug\n!MESSAGE No configuration given: \"$(CFG)\" "
      "assumed.\n!ENDIF\n!IF \"$(CFG)\" == \"Release\"\nF = -O2\n!ELSEIF \"$(CFG)\" == "
      "\"Debug\"\nF = -g\n!ENDIF\nx.obj: x.c\n\tcc -c $(F) x.c\n";
  // Only the source exists, so x.obj is out of date in each row and the listed command reveals
  // which value F received.
  const std::vector<file> xc = {{"x.c", "", T0}};
  check({
      {.what = "the design's example",
       .makefile = ON + design,
       .files = xc,
       .args = {"-n"},
       .out = made("\tcc -c -g x.c\n", "No configuration given: \"Debug\" assumed.\n")},
      {.what = "the example with a configuration given",
       .makefile = ON + design,
       .files = xc,
       .args = {"-n", "-DCFG=Release"},
       .out = made("\tcc -c -O2 x.c\n")},
      {.what = "switched off: the base dialect's messages",
       .makefile = OFF + design,
       .files = xc,
       .args = {"-n"},
       .out = errors("Error makefile 2: Unknown preprocessor statement\n"
                     "Error makefile 4: Unknown preprocessor statement\n"
                     "Error makefile 6: Unknown preprocessor statement\n"
                     "Error makefile 6: Unknown preprocessor statement\n"
                     "Error makefile 8: Unknown preprocessor statement\n"
                     "Error makefile 11: Unknown preprocessor statement\n",
                     6),
       .status = 1},
      {.what = "\"!else if\" is an elif in any case; after !else other words are ignored",
       .makefile = ON + "!if 0\n!else if $d(X)\n!message one\n!ELSE IF \"$(X)\"==\"\"\n"
                        "!message two\n!endif\n!if 0\n!else iffy\n!message three\n!Endif\n"
                        "!if 0\n!else   If\"a\"==\"a\"\n!message four\n!endif\n",
       .out = made("", "two\nthree\nfour\n")},
      {.what = "words in any case in skipped branches: depth, elseif and else if at depth 0",
       .makefile = ON + "!if 0\n!IFDEF X\n!elseif 1\n!message no\n!ENDIF\n!ElseIf 0\n"
                        "!Else If 1\n!message yes\n!elseif 1\n!message no\n!else\n!endif\n",
       .out = made("", "yes\n")},
      {.what = "!message: expanded as a rule line, trimmed, printed under -n and -s, not in "
               "a skipped branch; empty, it prints an empty line",
       .makefile = ON + "A = a\n!message   [$(A)] $(NONE) $d(A)  \n!message\n"
                        "!if 0\n!message skipped\n!endif\nt:\n!message in the block\n\techo\n",
       .args = {"-n", "-s"},
       .out = made("\techo\n", "[a]  $d(A)\n\nin the block\n")},
      {.what = "!Include and !Undef in their words' other cases",
       .makefile = ON + "A = 1\n!Undef A\n!INCLUDE inc.mak\n!message [$(A)] $(B)\n",
       .files = {{"inc.mak", "B = b\n"}},
       .out = made("", "[] b\n")},
      {.what = "an !elseif after !else is misplaced",
       .makefile = ON + "!if 1\n!else\n!elseif 1\n!endif\n",
       .out = errors("Error makefile 4: Misplaced elif statement\n", 1),
       .status = 1},
  });
}

// Quotes are removed from names in a rule line before the names are defined, so a file is looked
// up by its bare name. Switched off, "a.obj" with its quotes is the name looked for, and the
// existing a.obj does not satisfy it.
TEST(QuotedNames, TakenWithoutTheirQuotes) {
  // In the first row the quotes around .\release\a.lib come from the command's own "$@", not from
  // the target. The name is in lower case because names are lowered when defined, although OUTDIR
  // says Release. In the second row the pair of quotes stays a dependency of its own, and making
  // stops at it before "x is looked at.
  check({
      {.what = "targets and dependencies lose their quotes, commands keep theirs",
       .makefile = ON + "OUTDIR = .\\Release\n\".\\Release\\a.lib\" : \"$(OUTDIR)\\a.obj\" "
                        "\"b.obj\"\n\tlib \"$@\" $**\n",
       .files = {{"Release/a.obj", "", T0}, {"b.obj", "", T0}},
       .args = {"-n"},
       .out = made("\tlib \".\\release\\a.lib\" .\\release\\a.obj b.obj\n")},
      {.what = "a quoted word with nothing inside, or one quote, stays as written",
       .makefile = ON + "t: \"\" \"x\n\techo $**\n",
       .args = {"-n"},
       .out = made("", "") + crlf("Fatal: '\"\"' does not exist - don't know how to make it\n"),
       .status = 1},
      {.what = "the trace sees the names unquoted",
       .makefile = ON + "\"a\": \"b\"\n",
       .files = {{"a", "", T1}, {"b", "", T0}},
       .args = {"-=", "-n"},
       .out = crlf("process(makefile)\ninterprule: DOSMAKE_EXTENSIONS = 1\n"
                   "define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\ninterprule: \"a\": \"b\"\n"
                   "target = 'a'\ndefinefile(a)\ndefinefile(b)\n") +
              memline() +
              crlf("make(a)\nmake(b)\nage of b is " + packed(T0, ":") +
                   "\nb is newest\nage of a is " + packed(T1, ":") + "\n")},
      {.what = "switched off: the quotes belong to the names",
       .makefile = OFF + "\"a.lib\": \"a.obj\"\n\tlib $**\n",
       .files = {{"a.obj", "", T0}},
       .args = {"-n"},
       .out = made("Fatal: '\"a.obj\"' does not exist - don't know how to make it\n"),
       .status = 1},
  });
}

// The search is settled while the rule line is read: the name that is found replaces the braces
// and becomes the dependency, so $** shows the directory with it.
TEST(SearchedNames, DependenciesAlongAList) {
  // The three names cover three outcomes. For defs.h, inc has no such file and hdr has, so
  // hdr\defs.h wins over the one in the current directory. For \top.h the backslash already
  // present is the separator, giving hdr\top.h. For none.h no listed directory has it, so the
  // plain name remains.
  const std::string mk = ON +
                         "x.obj: {inc;hdr;.}defs.h {inc;hdr}\\top.h {inc}none.h\n"
                         "\techo $**\n";
  // The first row expects no command: x.obj is dated T3 and the files it depends on T0, so any
  // name resolved to a missing file would show up as a fatal message. The second row leaves x.obj
  // out, which forces the command and prints the resolved names.
  check({
      {.what = "the first directory where the name exists, else the name; no separator before "
               "a name that begins with one",
       .makefile = mk,
       .files = {{"x.obj", "", T3},
                 {"hdr/defs.h", "", T0},
                 {"defs.h", "", T0},
                 {"hdr/top.h", "", T0},
                 {"none.h", "", T0}},
       .args = {"-n"},
       .out = made("")},
      {.what = "found names are the dependencies",
       .makefile = mk,
       .files = {{"hdr/defs.h", "", T0}, {"hdr/top.h", "", T0}, {"none.h", "", T0}},
       .args = {"-n"},
       .out = made("\techo hdr\\defs.h hdr\\top.h none.h\n")},
      {.what = "a quoted name, and a list without a directory",
       .makefile = ON + "x: {}a {hdr}\"b\"\n\techo $**\n",
       .files = {{"a", "", T0}, {"hdr/b", "", T0}},
       .args = {"-n"},
       .out = made("\techo a hdr\\b\n")},
      {.what = "switched off: the braces belong to the name",
       .makefile = OFF + "x: {hdr}b\n\techo\n",
       .files = {{"hdr/b", "", T0}},
       .args = {"-n"},
       .out = made("Fatal: '{hdr}b' does not exist - don't know how to make it\n"),
       .status = 1},
  });
}

// These words are accepted in any case and start no rule, so in the first row the default target
// is still lib.lib from the line after them. What .precious does when a command fails is tested in
// Precious below.
TEST(DotWords, PreciousSwapSuffixes) {
  check({
      {.what = ".swap and .noswap have no effect; .precious names no target",
       .makefile = ON + ".SWAP\n.noswap \n.precious: lib.lib\nlib.lib: a.obj\n\tar r $@ $**\n",
       .files = {{"a.obj", "", T0}},
       .args = {"-n"},
       .out = made("\tar r lib.lib a.obj\n")},
      {.what = "the trace: the word, then each name marked (unquoted, lower-cased later)",
       .makefile = ON + ".Precious \"Lib.lib\" x<src>\n.precious\n",
       .args = {"-="},
       .out = crlf("process(makefile)\ninterprule: DOSMAKE_EXTENSIONS = 1\n"
                   "define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\n"
                   "interprule: .Precious \"Lib.lib\" x<src>\ndotdirective(.precious)\n"
                   "precious(Lib.lib)\nprecious(x)\ninterprule: .precious\n"
                   "dotdirective(.precious)\n") +
              memline()},
      {.what = "anything after .swap, and the dot-words left out, are errors",
       .makefile = ON + ".swap now\n.silent\n.ignore\n",
       .out = errors("Error makefile 3: Command syntax error\n"
                     "Error makefile 4: Command syntax error\n"
                     "Error makefile 5: Command syntax error\n",
                     3),
       .status = 1},
      {.what = "switched off: the words are faulty rule headers",
       .makefile = OFF + ".swap\n.precious: lib.lib\n",
       .out = errors("Error makefile 3: Command syntax error\n"
                     "Error makefile 4: Command syntax error\n",
                     2),
       .status = 1},
  });
}

// The closing brace of a reference must not be taken for the end of a command's own brace group.
// In the first row the group is {${CFLAGS}$< }: if it ended at the first "}", $< would fall
// outside it and the command would come out differently.
TEST(BraceReferences, LikeParentheses) {
  // CFLAGS is passed as "-O " with its trailing blank, which is what separates -O from a.c in the
  // expected command. The row also depends on the quoted condition being true, since the only
  // target, ${O}, is declared inside that !if.
  check({
      {.what = "in rule lines, values, commands and conditions; the \"}\" is no brace group's",
       .makefile = ON + "CC = cc\nF = ${CC} -c\nO = a.obj\n!if \"${CC}\" == \"cc\"\n"
                        "${O}: a.c\n!endif\n.c.obj:\n\t${F} {${CFLAGS}$< }\n",
       .files = {{"a.c", "", T0}},
       .args = {"-n", "-DCFLAGS=-O "},
       .out = made("\tcc -c -O a.c \n")},
      {.what = "an undefined macro gives nothing; $d{X} is not recognised; a missing \"}\"",
       .makefile = ON + "!if $d{X}\n!endif\nt:\n\techo [${NONE}] ${ABC\n",
       .out = errors("Error makefile 3: Illegal character in constant expression '$'\n", 1),
       .status = 1},
      {.what = "a missing \"}\" in a command ends it, as a missing \")\" does",
       .makefile = ON + "t:\n\techo [${NONE}] ${ABC\n",
       .args = {"-n"},
       .out = made("\techo [] ABC\n")},
      {.what = "switched off: copied as written",
       .makefile = OFF + "CC = cc\nt:\n\t${CC} $(CC)\n",
       .args = {"-n"},
       .out = made("\t${CC} cc\n")},
  });
}

// Whether an indented line is a definition depends on where it stands. Outside a rule's block NAME
// = value is read as one; inside a block the same text is a command, so "\tA = 1" under t: causes
// no error and defines nothing.
TEST(IndentedDefinitions, ReadAsDefinitions) {
  // The indented definition stands before any rule, so no block is open when it is read. DEBUG has
  // to be defined for the branch to be taken, which the rows do with -DDEBUG.
  const std::string design =
      "!ifdef DEBUG\n    CFLAGS = -g\n!endif\nx.obj: x.c\n\tcc -c $(CFLAGS) x.c\n";
  // With x.obj missing the compile command is listed, and the -g in it shows that the indented
  // line took effect.
  const std::vector<file> xc = {{"x.c", "", T0}};
  check({
      {.what = "the design's example",
       .makefile = ON + design,
       .files = xc,
       .args = {"-n", "-DDEBUG"},
       .out = made("\tcc -c -g x.c\n")},
      {.what = "without the switch",
       .makefile = design,
       .files = xc,
       .args = {"-n", "-DDEBUG"},
       .out = errors("Error makefile 1: Unknown preprocessor statement\n"
                     "Error makefile 3: Command syntax error\n"
                     "Error makefile 4: Misplaced endif statement\n",
                     3),
       .status = 1},
      {.what = "other indented lines outside a block are still errors; in a block, commands",
       .makefile = ON + "  x.obj: x.c\n  echo\nt:\n\tA = 1\n",
       .args = {"-n", "t"},
       .out = errors("Error makefile 3: Command syntax error\n"
                     "Error makefile 4: Command syntax error\n",
                     2),
       .status = 1},
      {.what = "the trace shows the definition",
       .makefile = ON + "\t A=1\n",
       .args = {"-="},
       .out = crlf("process(makefile)\ninterprule: DOSMAKE_EXTENSIONS = 1\n"
                   "define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\ninterprule: A=1\n"
                   "define(A, 1)\n") +
              memline()},
  });
}

// A reference to an undefined macro stays in a definition's value as text and is expanded when the
// value is used. A defined one is replaced at once, which lets G = $(G) -b append to the earlier
// value. An undefined self-reference gives nothing, since keeping it would make the macro refer to
// itself without end.
TEST(LateBinding, UndefinedNamesKeptInValues) {
  const std::string design = "TARGET = $(APP).exe\nAPP = xed\n$(TARGET): x.obj\n\tld -o $@ x.obj\n";
  // The dependency exists and xed.exe does not, so the command is due and shows the name TARGET
  // finally gave.
  const std::vector<file> xobj = {{"x.obj", "", T0}};
  // In the trace row M is defined by -D as $(N), so it is replaced at once and the stored value
  // ends in $(N), while B and C stay as written. The "Pullp = $(N)" text has no line end of its
  // own, so the next interprule follows it on the same line.
  check({
      {.what = "the design's example",
       .makefile = ON + design,
       .files = xobj,
       .args = {"-n"},
       .out = made("\tld -o xed.exe x.obj\n")},
      {.what = "switched off: TARGET is \".exe\", and the command has no rule",
       .makefile = OFF + design,
       .files = xobj,
       .args = {"-n"},
       .out = errors("Error makefile 5: Command syntax error\n"
                     "Error makefile 6: Command syntax error\n",
                     2),
       .status = 1},
      {.what = "the trace shows the kept text, in either form, nested ones included",
       .makefile = ON + "A = ${B:x=y} $(C) $(M)\n",
       .args = {"-=", "-DM=$(N)"},
       .out = crlf("define(M, $(N))\nprocess(makefile)\ninterprule: DOSMAKE_EXTENSIONS = 1\n"
                   "define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\n"
                   "Pullp = $(N)interprule: A = ${B:x=y} $(C) $(N)\n"
                   "define(A, ${B:x=y} $(C) $(N))\n") +
              memline()},
      {.what = "a defined name binds at once; an undefined self-reference gives nothing",
       .makefile = ON + "F = $(F) -w\nG = -a\nG = $(G) -b\nt:\n\techo [$(F)] [$(G)]\n",
       .args = {"-n"},
       .out = made("\techo [ -w] [-a -b]\n")},
      {.what = "a command sees the value at making: the last definition",
       .makefile = ON + "L = $(S)\nt:\n\techo $(L)\nS = one\nS = two\n",
       .args = {"-n"},
       .out = made("\techo two\n")},
      {.what = "lines that bind at once: dot-lines, the switches, rule lines, directives",
       .makefile = ON + ".path.c = $(D)\nDOSMAKE_JOBS = $(J)\nt: $(U)\n\techo [$**]\n"
                        "!message [$(V)]\n",
       .args = {"-n"},
       .out = made("\techo []\n", "[]\n")},
  });
}

// The line is divided at the ";" as it is written, before macros are expanded. That is why a ";"
// coming out of $(R) ends up in a dependency named ";x", and why the text after a written ";" is
// stored with its references still in it.
TEST(CommandAfterSemicolon, FirstCommandOfTheRule) {
  // In the third row the definitions of P and .path.c keep their semicolons whole, because a line
  // is divided only when it is a rule. The stored command is tidied like an indented one: the
  // blanks before "one" shrink to a single one and "# note" is dropped, leaving "echo a;b one"
  // ahead of "echo two".
  check({
      {.what = "the design's example",
       .makefile = ON + ".c.obj :; cc -c $*.c\n",
       .files = {{"a.c", "", T0}},
       .args = {"-n", "a.obj"},
       .out = made("\tcc -c a.c\n")},
      {.what = "switched off: the base dialect's reading",
       .makefile = OFF + ".c.obj :; cc -c $*.c\n",
       .files = {{"a.c", "", T0}},
       .args = {"-n", "a.obj"},
       .out = errors("Error makefile 3: Command syntax error\n", 1),
       .status = 1},
      {.what = "before the indented lines; stored unexpanded; definitions and .path keep it",
       .makefile = ON + "P = a;b\n.path.c = x;y\nt: ;  echo $(P)   one # note\n\techo two\n"
                        "u : v;w\n",
       .args = {"-n", "t"},
       .out = made("\techo a;b one\n\techo two\n")},
      {.what = "a \";\" from a macro value, or before the \":\", does not divide the line",
       .makefile = ON + "R = t: ;x\n$(R)\n\techo [$**]\n",
       .args = {"-n", "t"},
       .out = made("Fatal: ';x' does not exist - don't know how to make it\n"),
       .status = 1},
      {.what = "the trace shows the command stored; an inline file opens after \";\"",
       .makefile = ON + "t: ; show @&&|\nline\n|\n",
       .args = {"-=", "-n"},
       .out = crlf("process(makefile)\ninterprule: DOSMAKE_EXTENSIONS = 1\n"
                   "define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\ninterprule: t: \n"
                   "target = 't'\ndefinefile(t)\ninterpcmd: show @&&|\n"
                   "xcmd = 'show @&&|'\nreadinline(|, 1)\n") +
              memline() + crlf("make(t)\n\tshow @dm000000.tmp\nline\n")},
  });
}

// The replacement applies to the text of the reference alone and leaves the macro as it was. It
// works on plain text and not on word endings, so OLD is replaced wherever it occurs, even in the
// middle of a path.
TEST(Substitution, ReplacesInTheReference) {
  // OBJS becomes "main.obj io.obj", and the second substitution puts " +" after each name, the
  // last one included, so the command ends in a plus. Switched off, the whole text between the
  // parentheses is one undefined name: OBJS is empty, app.exe has no dependencies and $@ is copied
  // as written.
  const std::string design =
      "SRCS = main.c io.c\nOBJS = $(SRCS:.c=.obj)\napp.exe: $(OBJS)\n"
      "\tld -o $@ $(OBJS:.obj=.obj +)\n";
  // Both objects exist, so no rule for .c files is needed and the link command is the only thing
  // to list.
  const std::vector<file> objs = {{"main.obj", "", T0}, {"io.obj", "", T0}};
  // L is written with two blanks before c, yet [a+b+c] has single pluses: the definition has
  // already squeezed the blanks to one. Replacing b by a blank in "a b c" then leaves three blanks
  // in a row. In the condition row an undefined U is 0 when bare, which 0=7 turns into 7, but
  // empty in quotes, where there is nothing to replace.
  check({
      {.what = "the design's example",
       .makefile = ON + design,
       .files = objs,
       .args = {"-n"},
       .out = made("\tld -o app.exe main.obj + io.obj +\n")},
      {.what = "switched off: a macro named \"SRCS:.c=.obj\", not defined",
       .makefile = OFF + design,
       .files = objs,
       .args = {"-n"},
       .out = made("\tld -o $@ \n")},
      {.what = "anywhere in the text, every occurrence, case-sensitively; an empty OLD changes "
               "nothing; only the name is trimmed",
       .makefile = ON + "P = src/x86/a.asm\nL = a b  c\nt:\n"
                        "\techo $(P:/=\\) $(P:x86=) $(P:=y) $( P :X86=no) [${L: =+}] [$(L:b= )]\n",
       .args = {"-n"},
       .out = made("\techo src\\x86\\a.asm src//a.asm src/x86/a.asm src/x86/a.asm [a+b+c] "
                   "[a   c]\n")},
      {.what = "in conditions, an undefined macro substituted as it gives \"0\" or nothing; a "
               "\":\" without \"=\" names a macro",
       .makefile = ON + "X = abc\n!if \"$(X:b=B)\" == \"aBc\" && $(U:0=7) == 7 && "
                        "\"$(U:0=7)\" == \"\"\n!message yes [$(X:b)]\n!endif\n",
       .out = made("", "yes []\n")},
      {.what = "a value bound late keeps its substitution for the making",
       .makefile = ON + "OBJS = $(SRCS:.c=.obj)\nSRCS = a.c b.c\nt:\n\techo $(OBJS)\n",
       .args = {"-n"},
       .out = made("\techo a.obj b.obj\n")},
  });
}

// The program's own path in the DOS form the built-in macros give.
std::string dosform(std::string path) {
  // The path is taken by value, so the caller's string keeps its slashes. For example /opt/bin
  // becomes \opt\bin, to which the rows append \dosmake.
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// The built-in macros count as defined for !ifndef, so the design's !error is not reached under
// the switch. Precedence differs between them: a makefile definition hides each one, whereas of
// the environment's three variables MAKEDIR alone has an effect.
TEST(BuiltinMacros, MakeMakedirMakeflags) {
  // MAKEDIR is already known when INC is defined, so it is bound at once and INC holds the full
  // directory. MAKEFLAGS gives back the options of this run, here -n -s, for the command to hand
  // on to another make.
  const std::string design =
      "!ifndef MAKEDIR\n!error no MAKEDIR\n!endif\nINC = $(MAKEDIR)\\..\\include\nsub:\n"
      "\t$(MAKE) $(MAKEFLAGS) -f sub.mak -I$(INC)\n";
  // The expected texts need the directory as the macros print it, with backslashes, while bindir()
  // gives it with slashes.
  const std::string dir = dosform(bindir());
  // The reason is shared by the rows that print the make's own path or start the make through it.
  // The switched-off design row stops before any path is used and so does without it.
  const char* const native = "the program's own path is a POSIX path here";
  // The switched-off design row builds its output with crlf() alone, because the fatal !error ends
  // the reading before the memory line. In the sub-make rows sub.mak carries no switch of its own,
  // so whether $@ prints as s or stays $@ shows which dialect reached it. The sign-on and second
  // memory line there are the sub-make's.
  check({
      {.what = "the design's example",
       .posix = native,
       .makefile = ON + design,
       .args = {"-n", "-s"},
       .out = made("\t" + dir + "\\dosmake -n -s -f sub.mak -I" + dir + "\\..\\include\n")},
      {.what = "switched off: the base dialect's messages",
       .makefile = OFF + design,
       .args = {"-n", "-s"},
       .out = crlf("Error makefile 2: Unknown preprocessor statement\n"
                   "Fatal makefile 4: Error directive: no MAKEDIR\n"),
       .status = 1},
      {.what = "the environment's MAKEDIR hides the built-in one, not its MAKE or MAKEFLAGS; "
               "a definition hides each; -a counts; -U removes only the definition",
       .posix = native,
       .makefile = ON + "MAKEFLAGS = -x\nt:\n\techo $(MAKEDIR) $(MAKE) [$(MAKEFLAGS)]\n",
       .args = {"-n", "-a", "-UMAKEFLAGS"},
       .env = {"MAKEDIR=c:\\bc\\bin", "MAKE=other", "MAKEFLAGS=-k"},
       .out = made("\techo c:\\bc\\bin " + dir + "\\dosmake [-x]\n")},
      {.what = "a sub-make reads in the extended dialect, which its environment turns on",
       .posix = native,
       .makefile = ON + "t:\n\t@$(MAKE) -fsub.mak\n",
       .files = {{"sub.mak", "s:\n\t@echo $@ $(MAKEFLAGS)\n"}},
       .out = made("dosmake Version 1.0\n") + memline() + crlf("s\n")},
      {.what = "switched off: nothing reaches the sub-make",
       .posix = native,
       .makefile = "t:\n\t@" + program("dosmake") + " -fsub.mak\n",
       .files = {{"sub.mak", "s:\n\t@echo $@\n"}},
       .out = made("dosmake Version 1.0\n") + memline() + crlf("$@\n")},
  });
}

// $? lists the dependencies newer than the target, or all of them when the target is missing. D
// and F split a name into its directory, with the backslash kept, and its last part; with several
// names each is treated in turn.
TEST(FileNameForms, NewerDirectoryAndFile) {
  // The command sets $? beside $(**F), so the two lists can be told apart: the first leaves out
  // dependencies that are older than x.lib, the second names each one.
  const std::string design = "x.lib: lib\\a.obj lib\\b.obj\n\tlib $@ -+$? $(?D) $(**F)\n";
  // x.lib at T1 lies between a.obj at T2 and b.obj at T0. Only lib\a.obj is newer, so $? and $(?D)
  // show it alone, while $(**F) still gives "a.obj b.obj".
  const std::vector<file> libs = {{"x.lib", "", T1}, {"lib/a.obj", "", T2}, {"lib/b.obj", "", T0}};
  // In the switched-off row $(?D) and $(**F) are undefined macros and vanish, leaving the two
  // blanks around them. In the implicit-rule row m.c at T2 and m.h at T3 are newer than the T1
  // object and old.h is not, which gives [src\m.c m.h]. In the last row $(@) on the rule line is
  // an undefined macro, so the target is plain t.
  check({
      {.what = "the design's example",
       .makefile = ON + design,
       .files = libs,
       .args = {"-n", "x.lib"},
       .out = made("\tlib x.lib -+lib\\a.obj lib\\ a.obj b.obj\n")},
      {.what = "switched off: $? as written, $(?D) and $(**F) name macros",
       .makefile = OFF + design,
       .files = libs,
       .args = {"-n", "x.lib"},
       .out = made("\tlib $@ -+$?  \n")},
      {.what = "every dependency when the target does not exist; D of a bare name is .\\; "
               "the forms in parentheses and braces, with a substitution",
       .makefile = ON + "t: a lib\\b\n\techo [$?] $(@D) $(@) $(**D) ${@F} $(**:\\=/)\n",
       .files = {{"a", "", T0}, {"lib/b", "", T0}},
       .args = {"-n"},
       .out = made("\techo [a lib\\b] .\\ t .\\ lib\\ t a lib/b\n")},
      {.what = "an implicit rule: the source first when newer; $< and $* forms",
       .makefile = ON + ".c.obj:\n\tcc [$?] $(<D) $(<F) $(*F) $(*)\nsrc\\m.obj: m.h old.h\n",
       .files = {{"src/m.obj", "", T1}, {"src/m.c", "", T2}, {"m.h", "", T3}, {"old.h", "", T0}},
       .args = {"-n"},
       .out = made("\tcc [src\\m.c m.h] src\\ m.c m src\\m\n")},
      {.what = "elsewhere $(@) names a macro; kept by a definition, it works from a command",
       .makefile = ON + "N = $(@F)\n$(@)t: a\n\techo $(N)\n",
       .files = {{"a", "", T0}},
       .args = {"-n"},
       .out = made("\techo t\n")},
  });
}

// The "&" is removed from wherever it stands among the prefixes and the others stay with each
// repeated command. A command that mentions neither $? nor $** has nothing to repeat over and runs
// once, as "&echo none" does.
TEST(EachPrefix, OnceForEachName) {
  // With x at T1, a at T2 and c at T3 are newer and b at T0 is not. So $? repeats its command
  // twice, for a and c, and $** three times.
  const std::vector<file> ab = {{"x", "", T1}, {"a", "", T2}, {"b", "", T0}, {"c", "", T3}};
  // The second row runs for real rather than with -n, so each bracketed line comes from a separate
  // echo: [a], [b] and [c] instead of one [a b c].
  check({
      {.what = "once for each name of $? or $**, in any order with the other prefixes",
       .makefile = ON + "x: a b c\n\t&echo $? in\n\t@-&echo $**\n\t&echo none\n",
       .files = ab,
       .args = {"-n"},
       .out = made("\techo a in\n\techo c in\n\t@-echo a\n\t@-echo b\n\t@-echo c\n"
                   "\techo none\n")},
      {.what = "each run is a command of its own",
       .makefile = ON + "x: a b c\n\t&@echo [$**]\n",
       .files = ab,
       .env = {"COMSPEC={doscmd}"},
       .out = made("[a]\n[b]\n[c]\n")},
      {.what = "switched off: the \"&\" is part of the program word",
       .makefile = OFF + "x: a b c\n\t&echo $? in\n",
       .files = ab,
       .args = {"-n"},
       .out = made("\t&echo $? in\n")},
  });
}

// The name after << replaces the generated one, and the closing line decides what happens to the
// file afterwards. Without KEEP removal waits for the end of the run, because a later command may
// still refer to the file by name.
TEST(NamedInlineFiles, WrittenKeptAndRemoved) {
  // The "^" at the end of a line puts a line break into the replacement text, so each blank in
  // "a.obj b.obj" turns into " &", a new line and "-+". With the leading "-+" already written, the
  // file reads "-+a.obj &" and then "-+b.obj".
  const std::string design =
      "x.lib: a.obj b.obj\n\tsay x.lib @<<x.rsp\n-+$(**: = &^\n-+)\n,nul\n<< KEEP\n";
  // The rows without -n run the say helper, whose output line repeats the arguments it was handed,
  // so a row can check the file name that really reached the program.
  const std::vector<file> objs = {{"a.obj", "", T0}, {"b.obj", "", T0}, tool("say")};
  // The file is written with CR LF line ends, including the break that came from "^" in the middle
  // of the substitution.
  const std::string rsp = "-+a.obj &\r\n-+b.obj\r\n,nul\r\n";
  // In the -= row "nokeep" is taken as the option and the remaining /x is added to the command,
  // giving "say @t.rsp /x". T.RSP overwrites the same file as t.rsp, so the trace ends in a single
  // removeinline. In the gen.txt row the generated name is still dm000000.tmp, although a named
  // file was written first.
  check({
      {.what = "the design's example, listed",
       .makefile = ON + design,
       .files = objs,
       .args = {"-n"},
       .out = made("\tsay x.lib @x.rsp\n-+a.obj &\n-+b.obj\n,nul\n")},
      {.what = "run: the file holds the lines with CR LF and stays",
       .makefile = ON + design,
       .files = objs,
       .out = made("\tsay x.lib @x.rsp\n") + "x.lib @x.rsp\n",
       .after = {{"x.rsp", rsp}}},
      {.what = "without KEEP it is removed once at the end of the run, after a later command "
               "used it (one file for both names); the rest of the closing line joins the "
               "command",
       .posix = "the program is handed T.RSP as written, since Windows maps no argument",
       .makefile = ON + "t: a.obj\n\tsay @<<t.rsp\n$**\n<< nokeep /x\n\tsay again @t.rsp\n"
                        "\tsay @<<T.RSP\nsecond\n<<\n",
       .files = objs,
       .args = {"-="},
       .out = crlf("process(makefile)\ninterprule: DOSMAKE_EXTENSIONS = 1\n"
                   "define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\ninterprule: t: a.obj\n"
                   "target = 't'\ndefinefile(t)\ndefinefile(a.obj)\ndefineextension(obj)\n"
                   "interpcmd: say @<<t.rsp\nxcmd = 'say @<<t.rsp'\nreadinline(<, 1)\n"
                   "interpcmd: say again @t.rsp\nxcmd = 'say again @t.rsp'\n"
                   "interpcmd: say @<<T.RSP\nxcmd = 'say @<<T.RSP'\nreadinline(<, 1)\n") +
              memline() +
              crlf("make(t)\nmake(a.obj)\nage of a.obj is " + packed(T0, ":") +
                   "\na.obj is newest\nwriteinline(t.rsp)\n\tsay @t.rsp /x\n") +
              "@t.rsp /x\n" + crlf("exit code = 0 cutoff = 0\n\tsay again @t.rsp\n") +
              "again @t.rsp\n" +
              crlf("exit code = 0 cutoff = 0\nwriteinline(T.RSP)\n\tsay @T.RSP\n") + "@t.rsp\n" +
              crlf("exit code = 0 cutoff = 0\nremoveinline(t.rsp)\n"),
       .absent = {"t.rsp"}},
      {.what = "a file the makefile names is never removed; an unnamed one is a generated file",
       .makefile = ON + "all: gen.txt\n\tsay @<<\nx\n<<\ngen.txt:\n\tsay @<<gen.txt\ny\n<<\n",
       .files = objs,
       .out = made("\tsay @gen.txt\n") + "@gen.txt\n" + crlf("\tsay @dm000000.tmp\n") +
              "@dm000000.tmp\n",
       .after = {{"gen.txt", "y\r\n"}}},
      {.what = "\"^\" continues the content of an \"&&\" file too; elsewhere it is a character",
       .makefile = ON + "t:\n\tsay &&|\na^\nb ^ c\n|\n",
       .args = {"-n"},
       .out = made("\tsay dm000000.tmp\na\nb ^ c\n")},
      {.what = "switched off: the lines are makefile lines, and the command is refused",
       .makefile = OFF + "t: a.obj\n\tsay @<<t.rsp\n",
       .files = objs,
       .out = made("\tsay @<<t.rsp\nFatal: Command line redirection not supported\n"),
       .status = 1},
  });
}

// The directory in braces restricts the rule to targets in that directory, and the source is
// looked for apart from it: obj\a.obj is made from a.c in the current directory and not from
// obj\a.c. A prefix such as {src} says where the source lies.
TEST(TargetDirectoryRules, TriedForTheirDirectory) {
  // The macro is expanded within the rule header, so the rule serves targets in obj. The name
  // obj\a.obj in the second rule falls under it, and the object is compiled before the library is
  // built.
  const std::string design =
      "O = obj\n.c{$(O)}.obj :\n\tcc -c -Fo$(O)\\ $<\n"
      "lib.lib: $(O)\\a.obj\n\tar r $@ $**\n";
  // In the third row {.\Release/} matches release\a.obj and {} stands for the current directory,
  // so .\.\a.obj matches that. No rule covers y, so the run fails on its third target after
  // listing the first two. The refused headers lack a closing brace, hold a second opening one, or
  // lack the dot after the brace.
  check({
      {.what = "the design's example",
       .makefile = ON + design,
       .files = {{"a.c", "", T0}},
       .args = {"-n"},
       .out = made("\tcc -c -Foobj\\ a.c\n\tar r lib.lib obj\\a.obj\n")},
      {.what = "with a source directory",
       .makefile = ON + "{src}.c{obj}.obj:\n\tcc $<\n",
       .files = {{"src/a.c", "", T0}},
       .args = {"-n", "obj\\a.obj"},
       .out = made("\tcc src\\a.c\n")},
      {.what = "directories compare in their canonical forms; another directory passes over",
       .makefile = ON + ".c{.\\Release/}.obj:\n\tcc rel $<\n.c{}.obj:\n\tcc here $<\n"
                        ".c{x}.obj:\n\tcc x $<\n",
       .files = {{"a.c", "", T0}},
       .args = {"-n", "release\\a.obj", ".\\.\\a.obj", "y\\a.obj"},
       .out = made("\tcc rel a.c\n\tcc here a.c\n") +
              crlf("Fatal: 'y\\a.obj' does not exist - don't know how to make it\n"),
       .status = 1},
      {.what = "the trace, and faulty headers",
       .makefile = ON + ".c{obj}.obj:\n.c{obj.obj:\n.c{o{b}.obj:\n.c{obj}obj:\n",
       .args = {"-="},
       .out = crlf("process(makefile)\ninterprule: DOSMAKE_EXTENSIONS = 1\n"
                   "define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\ninterprule: .c{obj}.obj:\n"
                   "defineextension(obj)\ndefineextension(c)\ndefineedepend(obj, c)\n"
                   "targetdir(obj)\ninterprule: .c{obj.obj:\n"
                   "Error makefile 4: Command syntax error\ninterprule: .c{o{b}.obj:\n"
                   "Error makefile 5: Command syntax error\ninterprule: .c{obj}obj:\n"
                   "Error makefile 6: Command syntax error\n") +
              memline() + crlf("*** 3 errors in compile ***\n"),
       .status = 1},
      {.what = "switched off: a rule from the extension \"c{obj}\"",
       .makefile = OFF + design,
       .files = {{"a.c", "", T0}},
       .args = {"-n"},
       .out = made("Fatal: 'obj\\a.obj' does not exist - don't know how to make it\n"),
       .status = 1},
  });
}

// When a rule's source does not exist, the make checks whether another rule can produce it and
// makes it first. Here .obj.exe needs a.obj, and .c.obj can make that from the existing a.c.
TEST(ChainedRules, ThroughOneIntermediate) {
  // The link command uses $**, which shows that the intermediate becomes the target's dependency
  // even though no rule line names it.
  const std::string design = ".c.obj:\n\tcc -c $<\n.obj.exe:\n\tld -o $@ $**\n";
  // The order matters: the intermediate's command comes first, since the link reads the file it
  // produces.
  const std::string both = "\tcc -c a.c\n\tld -o a.exe a.obj\n";
  // The message names the target asked for and not the missing a.obj, because without a chain no
  // rule applies to a.exe at all.
  const std::string unknown = "Fatal: 'a.exe' does not exist - don't know how to make it\n";
  // Only the first source exists, so anything made for a.exe has to pass through a.obj.
  const std::vector<file> ac = {{"a.c", "", T0}};
  // In the parallel row mv consumes the object, so it fails unless the job has already written it;
  // that is also why a.obj and b.obj are expected to be absent. The output keeps the order of a
  // sequential build: all of a's lines come before b's. In the trace row the times rise from a.c
  // to a.exe, so the chain is followed and no command runs.
  check({
      {.what = "the design's example",
       .makefile = ON + design,
       .files = ac,
       .args = {"-n", "a.exe"},
       .out = made(both)},
      {.what = "switched off: the base dialect's answer",
       .makefile = OFF + design,
       .files = ac,
       .args = {"-n", "a.exe"},
       .out = made(unknown),
       .status = 1},
      {.what = "run for real, the intermediate is kept",
       .makefile = ON + ".c.obj:\n\tmk $*.obj\n.obj.exe:\n\tmk $@\n",
       .files = {{"a.c", "", T0}, tool("mk")},
       .args = {"a.exe"},
       .out = made("\tmk a.obj\n") + "mk a.obj\n" + crlf("\tmk a.exe\n") + "mk a.exe\n",
       .after = {{"a.obj", "made\n"}, {"a.exe", "made\n"}}},
      {.what = "in a parallel build the target waits for the job making its intermediate",
       .makefile = ON + ".c.obj:\n\tjob 300 0 $*.obj cc $*\n.obj.exe:\n\trun mv $< $@\n" +
                   "all: a.exe b.exe\n",
       .files = {{"a.c", "", T0}, {"b.c", "", T0}, tool("job"), tool("run")},
       .env = {"DOSMAKE_JOBS=8"},
       .out = made("\tjob 300 0 a.obj cc a\n") + "cc a\n" +
              crlf("\trun mv a.obj a.exe\n\tjob 300 0 b.obj cc b\n") + "cc b\n" +
              crlf("\trun mv b.obj b.exe\n"),
       .absent = {"a.obj", "b.obj"},
       .after = {{"a.exe", "made\n"}, {"b.exe", "made\n"}}},
      {.what = "the trace names the target and the intermediate before the intermediate is made",
       .makefile = ON + design,
       .files = {{"a.c", "", T0}, {"a.obj", "", T1}, {"a.exe", "", T2}},
       .args = {"-=", "a.exe"},
       .out =
           crlf("process(makefile)\ninterprule: DOSMAKE_EXTENSIONS = 1\n"
                "define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\ninterprule: .c.obj:\n"
                "defineextension(obj)\ndefineextension(c)\ndefineedepend(obj, c)\n"
                "interpcmd: cc -c $<\nxcmd = 'cc -c $<'\ninterprule: .obj.exe:\n"
                "defineextension(exe)\ndefineextension(obj)\ndefineedepend(exe, obj)\n"
                "interpcmd: ld -o $@ $**\nxcmd = 'ld -o $@ $**'\n") +
           memline() +
           crlf("definefile(a.exe)\ndefineextension(exe)\nmake(a.exe)\nage of a.obj is " +
                packed(T1, ":") + "\nage of a.c is " + packed(T0, ":") +
                "\nchain(a.exe, a.obj)\ndefinefile(a.obj)\ndefineextension(obj)\n"
                "make(a.obj)\nage of a.c is " +
                packed(T0, ":") + "\nage of a.obj is " + packed(T1, ":") + "\naging a.obj " +
                packed(T1, "") + " ? " + packed(T0, "") + "\nage of a.exe is " + packed(T2, ":") +
                "\naging a.exe " + packed(T2, "") + " ? " + packed(T1, "") + "\n")},
  });
}

// The check is on the order of two trace lines and not on a fixed output, which is why it stands
// outside the check() tables.
TEST(ChainedRules, AParallelBuildStartsTheTargetOnceTheIntermediateIsMade) {
  // A command started too early fails and is run again after the others, so the order is seen
  // in the trace of the jobs.
  // The intermediate made by a command of its own, and by a batch.
  for (const char* compile : {"job 300 0 $*.obj cc", "job 300 0 {$*.obj }cc"}) {
    // No target is named in the makefile itself; a.exe comes from the command line, so both steps
    // are found through the two implicit rules.
    sandbox box({{"makefile", ON + ".c.obj:\n\t" + compile + "\n.obj.exe:\n\trun mv $< $@\n"},
                 {"a.c", "", T0},
                 tool("job"),
                 tool("run")});
    // Eight slots are more than the two commands need, so a shortage of slots cannot be what holds
    // back the second one. The -= option adds the jobstart and jobend lines searched for below.
    result got = box.run({"-=", "a.exe"}, {"DOSMAKE_JOBS=8"});
    EXPECT_EQ(got.status, 0) << compile;
    // The positions of the two lines in the output stand in for times: a smaller offset was
    // printed earlier.
    size_t made = got.out.find("jobend(a.obj, 0,"), started = got.out.find("jobstart(a.exe)");
    // Both searches must succeed before the offsets are compared. npos is the largest size_t, so
    // with a missing jobstart line the EXPECT_LT below would hold for any jobend that was found.
    ASSERT_NE(made, std::string::npos) << got.out;
    ASSERT_NE(started, std::string::npos) << got.out;
    EXPECT_LT(made, started) << got.out;
    // The text was written into a.obj and reached a.exe through mv, so it shows that the second
    // command worked on the finished intermediate.
    EXPECT_EQ(box.read("a.exe"), "made\n") << compile;
  }
}

// An intermediate that already exists is still checked against its own source before the target is
// judged. Without that step, an edit of a.c would go unnoticed as long as a.obj is older than
// a.exe.
TEST(ChainedRules, KeptIntermediates) {
  // The rules match those of the chained build above, but here the files' times decide which of
  // the two commands are due.
  const std::string design = ".c.obj:\n\tcc -c $<\n.obj.exe:\n\tld -o $@ $**\n";
  // Both commands are expected whenever the intermediate is out of date or missing, since making
  // it again makes the target out of date in turn.
  const std::string both = "\tcc -c a.c\n\tld -o a.exe a.obj\n";
  // a.exe at T1 is newer than a.obj at T0, so that pair alone looks up to date. The edit shows
  // only in a.c at T2, which is newer than both.
  const std::vector<file> edited = {{"a.c", "", T2}, {"a.obj", "", T0}, {"a.exe", "", T1}};
  // In the row with a.obj removed, a.exe at T2 is newer than a.c at T0 and both commands still
  // run, because a missing intermediate is made again rather than skipped. In the .path rows the
  // object is looked for and named as obj\a.obj, so $* becomes obj\a.
  check({
      {.what = "an edit of the first source reaches the target through a kept intermediate",
       .makefile = ON + design,
       .files = edited,
       .args = {"-n", "a.exe"},
       .out = made(both)},
      {.what = "switched off: the target is judged by the intermediate's time alone",
       .makefile = OFF + design,
       .files = edited,
       .args = {"-n", "a.exe"},
       .out = made("")},
      {.what = "all up to date",
       .makefile = ON + design,
       .files = {{"a.c", "", T0}, {"a.obj", "", T1}, {"a.exe", "", T2}},
       .args = {"-n", "a.exe"},
       .out = made("")},
      {.what = "an intermediate removed since is made again, and so is the target",
       .makefile = ON + design,
       .files = {{"a.c", "", T0}, {"a.exe", "", T2}},
       .args = {"-n", "a.exe"},
       .out = made(both)},
      {.what = "along .path, made and named by its located name",
       .makefile = ON + ".path.obj = obj\n.c.obj:\n\tcc -c $<\n.obj.exe:\n\tld $< $* $**\n",
       .files = {{"a.c", "", T0}},
       .args = {"-n", "a.exe"},
       .out = made("\tcc -c a.c\n\tld obj\\a.obj obj\\a obj\\a.obj\n")},
      {.what = "along .path, kept, and made again after an edit",
       .makefile = ON + ".path.obj = obj\n.c.obj:\n\tcc -c $<\n.obj.exe:\n\tld $<\n",
       .files = {{"a.c", "", T2}, {"obj/a.obj", "", T0}, {"a.exe", "", T1}},
       .args = {"-n", "a.exe"},
       .out = made("\tcc -c a.c\n\tld obj\\a.obj\n")},
  });
}

// A rule's source counts as makeable if a second rule has an existing file to make it from, or if
// an explicit rule with commands names it. The search goes no deeper than that, so a.y, which
// would need both a.c and a.obj in between, does not lead to a.exe.
TEST(ChainedRules, WhatCountsAsAnIntermediate) {
  // This base is combined with a further rule in several rows, before or after it, so the position
  // of the added rule is part of what is tested.
  const std::string design = ".c.obj:\n\tcc -c $<\n.obj.exe:\n\tld -o $@ $**\n";
  // The same message is expected from a chain that is too long, an explicit rule without commands
  // and a target outside the rule's directory: in each case no rule is applied to a.exe.
  const std::string unknown = "Fatal: 'a.exe' does not exist - don't know how to make it\n";
  // In the .lib.exe row that rule is first but nothing can make a.lib, so the search goes on to
  // .obj.exe. In the .suffixes row both a.lib and a.obj could be made from a.c, and .lib wins
  // because it is listed first, although its rules are written last. In the final row a.obj is
  // newer than a.c, so following the rules in a circle would be pointless and nothing runs.
  check({
      {.what = "one intermediate at most: its own source must exist",
       .makefile = ON + ".y.c:\n\tyacc $<\n" + design,
       .files = {{"a.y", "", T0}},
       .args = {"-n", "a.exe"},
       .out = made(unknown),
       .status = 1},
      {.what = "the target of an explicit rule with commands counts",
       .makefile = ON + design + "a.obj:\n\tgen a.obj\n",
       .args = {"-n", "a.exe"},
       .out = made("\tgen a.obj\n\tld -o a.exe a.obj\n")},
      {.what = "the target of an explicit rule without commands does not",
       .makefile = ON + design + "a.obj: a.h\n",
       .files = {{"a.h", "", T0}},
       .args = {"-n", "a.exe"},
       .out = made(unknown),
       .status = 1},
      {.what = "the first rule in the search order whose source can be made decides",
       .makefile = ON + ".lib.exe:\n\tld lib $<\n" + design,
       .files = {{"a.c", "", T0}},
       .args = {"-n", "a.exe"},
       .out = made("\tcc -c a.c\n\tld -o a.exe a.obj\n")},
      {.what = "the order of .suffixes",
       .makefile = ON + ".suffixes .lib .obj .c\n" + design + ".c.lib:\n\tar $<\n" +
                   ".lib.exe:\n\tld lib $<\n",
       .files = {{"a.c", "", T0}},
       .args = {"-n", "a.exe"},
       .out = made("\tar a.c\n\tld lib a.lib\n")},
      {.what = "a target-directory rule chains for its directory alone",
       .makefile = ON + ".c.obj:\n\tcc -c $<\n.obj{bin}.exe:\n\tld $<\n",
       .files = {{"a.c", "", T0}},
       .args = {"-n", "bin\\a.exe", "a.exe"},
       .out = made("\tcc -c a.c\n\tld a.obj\n" + unknown),
       .status = 1},
      {.what = "two rules that lead to each other chain nothing",
       .makefile = ON + ".c.obj:\n\tcc -c $<\n.obj.c:\n\tdis $<\n",
       .files = {{"a.c", "", T0}, {"a.obj", "", T1}},
       .args = {"-n", "a.obj"},
       .out = made("")},
  });
}

// A target whose command fails is normally deleted, so that a half-written file does not look up
// to date on the next run. The mark changes that for the named target alone; the run still ends
// with status 1.
TEST(Precious, KeptWhenTheCommandFails) {
  // The .precious line comes before the rule it concerns, so the mark is made on a name that has
  // no rule yet.
  const std::string design = ".swap\n.precious: lib.lib\nlib.lib: a.obj\n\tspoil lib.lib\n";
  // The spoil helper leaves "half" in lib.lib and then fails with code 1, so a row can tell a kept
  // file from a deleted one.
  const std::vector<file> files = {{"a.obj", "", T0}, tool("spoil")};
  // The first and last rows differ in the .swap and .precious lines alone. The message changes
  // from "deleting" to "keeping", and the file check confirms that the action matches it: the
  // partial content is there in one row and the file is gone in the other.
  check({
      {.what = "the design's example",
       .makefile = ON + design,
       .files = files,
       .out = made("\tspoil lib.lib\n\n** error 1 ** keeping lib.lib\n"),
       .status = 1,
       .after = {{"lib.lib", "half\n"}}},
      {.what = "switched off: the base dialect's messages",
       .makefile = OFF + design,
       .files = files,
       .out = errors("Error makefile 3: Command syntax error\n"
                     "Error makefile 4: Command syntax error\n",
                     2),
       .status = 1},
      {.what = "without the mark the target is deleted",
       .makefile = ON + "lib.lib: a.obj\n\tspoil lib.lib\n",
       .files = files,
       .out = made("\tspoil lib.lib\n\n** error 1 ** deleting lib.lib\n"),
       .status = 1,
       .absent = {"lib.lib"}},
  });
}

// Writing a file into a directory updates the directory's own time, so judged by that time the
// directory could be newer than the object just put there, and the object would be built again on
// each run. Treating an existing directory as the oldest thing avoids this.
TEST(Directories, ExistingOnesAreOldest) {
  // The output directory is both a dependency of the object and a target with its own md command,
  // so it is created before the compile that needs it.
  const std::string mk =
      "OUT = .\\Release\n\"$(OUT)\\a.obj\": a.c \"$(OUT)\"\n\tcc $@\n"
      "\"$(OUT)\":\n\tmd $(OUT)\n";
  // The second row prints both spellings: md receives $(OUT) as written, .\Release, while $@ is
  // the stored target name in lower case, .\release\a.obj.
  check({
      {.what = "an existing directory is never rebuilt nor makes its dependants out of date",
       .makefile = ON + mk,
       .files = {{"a.c", "", T0}, {"Release/a.obj", "", T1}},
       .args = {"-n"},
       .out = made("")},
      {.what = "a missing one is made",
       .makefile = ON + mk,
       .files = {{"a.c", "", T0}},
       .args = {"-n"},
       .out = made("\tmd .\\Release\n\tcc .\\release\\a.obj\n")},
  });
}

// What a run prints on standard error when that is a terminal, which script(1) provides.
std::string onterminal(const std::string& makefile) {
  // Each call gets a fresh sandbox, so the rules.mak, a and b that some makefiles mention do not
  // exist there.
  sandbox box({{"makefile", makefile}});
  // The order of the redirections matters: standard error is first pointed at the terminal and
  // standard output discarded after that. The other way round both would go to /dev/null. The last
  // argument sends script's own record of the session to /dev/null.
  return box.shell("script -qec '" + program("dosmake") + " 2>&1 >/dev/null' /dev/null");
}

// The hint is expected on standard error and nothing else beside it, so the comparisons are with
// the whole text. The reading errors and fatal messages these makefiles also cause go to standard
// output, which onterminal() discards.
TEST(Hint, ForTheLaterDialectOnATerminal) {
  // An empty answer from "command -v script" means the program is not on the path. The emulator is
  // tested first, so in that case the shell is not asked.
  if (!emulator().empty() || sandbox().shell("command -v script").empty())
    GTEST_SKIP() << "needs a POSIX host with script(1)";
  // The text ends in CR LF although the other lines of the message have no break: it is one line,
  // joined here from two literals.
  const std::string hint =
      "dosmake: this makefile seems to be written for the later dialect: try "
      "-DDOSMAKE_EXTENSIONS, or DOSMAKE_EXTENSIONS=1 in the environment\r\n";
  // A word that is known only to the later dialect is enough for the hint, here !ifdef, even
  // though the file holds nothing else.
  EXPECT_EQ(onterminal("!ifdef X\n!endif\n"), hint);
  // The second sign is an !include with a bare file name.
  EXPECT_EQ(onterminal("!include rules.mak\n"), hint);
  // The third sign is a second rule line for a target that already has one.
  EXPECT_EQ(onterminal("t: a\nt: b\n"), hint);
  // Reading errors of the base dialect's own, a clean run, and the switch on: no hint.
  EXPECT_EQ(onterminal("!bad\n"), "");
  // An ordinary makefile that reads without errors gives nothing on standard error, even on a
  // terminal.
  EXPECT_EQ(onterminal("t:\n\techo\n"), "");
  // "!bad" is an error with the switch on as well, but the hint would be useless there because it
  // recommends what is already set.
  EXPECT_EQ(onterminal(ON + "!bad\n"), "");
}

}  // namespace
}  // namespace e2e
