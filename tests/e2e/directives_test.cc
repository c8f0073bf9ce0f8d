// End-to-end tests of directives: !if chains, skipping, !include search, !undef and !error.
//
// A branch that is read shows itself with !include of a file that does not exist: the error
// names the expanded text and the line, and reading goes on, so one run shows which branches were
// read and in what order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// The output of a run whose reading reported errors (lines with bare line feeds).
std::string errors(const std::string& lines, int count) {
  // The order is fixed: the reported lines, then memline(), then the count. A run stopped by a
  // fatal error prints neither of the last two, so those cases build their output with crlf()
  // alone. The count is passed by hand and must match the error lines given. The word stays plural
  // for 1, as in "1 errors".
  return crlf(lines) + memline() +
         crlf("*** " + std::to_string(count) + " errors in compile ***\n");
}

// Each case leaves out the mark of a wrongly read branch from its expected output, so reading one
// branch too many fails as surely as reading one too few. Changing a makefile text here usually
// shifts the line numbers in the errors after it.
TEST(Directives, ChainsReadOneBranch) {
  check({
      {.what = "false if reads the else part",
       .files = {{"makefile", "!if 0\nx = 1\n!else\nx = 2\n!endif\n!include \"$(x)\"\n"}},
       .out = errors("Error makefile 7: Unable to open include file '2'\n", 1),
       .status = 1},
      {.what = "true if skips the else part unexpanded and uninterpreted",
       .files = {{"makefile",
                  "!if 1\nx = 1\n!else\nx = 2\n  indented\n$(\n!include \"else\"\n!undef x\n"
                  "!error no\n!endif\n!include \"$(x)\"\n"}},
       .out = errors("Error makefile 12: Unable to open include file '1'\n", 1),
       .status = 1},
      {.what = "the first true elif is read, later conditions are not evaluated",
       .files =
           {{"makefile",
             "!if 0\n!include \"if\"\n!elif 0\n!include \"elif1\"\n!elif 1\n!include \"elif2\"\n"
             "!elif 1/0\n!include \"elif3\"\n!else\n!include \"else\"\n!endif\n"}},
       .out = errors("Error makefile 7: Unable to open include file 'elif2'\n", 1),
       .status = 1},
      {.what = "no condition holds: the else part",
       .files = {{"makefile",
                  "!if 0\n!include \"if\"\n!elif 0\n!include \"elif\"\n!else\n!include \"else\"\n"
                  "!endif\n"}},
       .out = errors("Error makefile 7: Unable to open include file 'else'\n", 1),
       .status = 1},
      {.what = "no condition holds and no else part",
       .files =
           {{"makefile",
             "!if 0\n!include \"if\"\n!elif 0\n!include \"elif\"\n!endif\n!include \"after\"\n"}},
       .out = errors("Error makefile 7: Unable to open include file 'after'\n", 1),
       .status = 1},
      {.what = "a condition in error counts as false and the next one is sound",
       .files = {{"makefile",
                  "!if 1/0\n!include \"if\"\n!else\n!include \"else\"\n!endif\n"
                  "!if 1\n!include \"next\"\n!endif\n"}},
       .out = errors("Error makefile 2: Division by zero\n"
                     "Error makefile 5: Unable to open include file 'else'\n"
                     "Error makefile 8: Unable to open include file 'next'\n",
                     3),
       .status = 1},
      {.what = "an undefined macro is 0 and $d tells definition",
       .files = {{"makefile",
                  "!if $(NONE) == 0 && !$d(NONE) && $d(CC)\n!include \"yes\"\n!endif\n"
                  "E =\n!if \"$(E)\"\n!endif\n"}},
       .args = {"-DCC=x"},
       .out = errors("Error makefile 3: Unable to open include file 'yes'\n"
                     "Error makefile 6: Illegal character in constant expression '\"'\n",
                     2),
       .status = 1},
      {.what = "a condition longer than the line buffer is cut",
       .files = {{"makefile", "!if " + std::string(2050, '0') +
                                  "\n!include \"x\"\n!else\n!include \"y\"\n!endif\n"}},
       .out = errors("Error makefile 1: If statement too long\n"
                     "Error makefile 1: If statement too long\n"
                     "Error makefile 5: Unable to open include file 'y'\n",
                     3),
       .status = 1},
      {.what = "directive words end at the first character that is not a letter",
       .files = {{"makefile", "!if(1)\n!include<yes>\n!endif2\n!endif\n"}},
       .out = errors("Error makefile 3: Unable to open include file 'yes'\n"
                     "Error makefile 5: Misplaced endif statement\n",
                     2),
       .status = 1},
  });
}

// Skipping has to count nested chains, or an inner !else or !endif would be taken for one of the
// outer chain. Reading has to return to the state of the outer chain once an inner one ends.
TEST(Directives, NestedAndSkippedChains) {
  check({
      {.what = "a nested chain in a skipped branch does not end the skip",
       .files =
           {{"makefile",
             "!if 0\n!if 1\n!include \"inner\"\n!elif 1/0\n!else\n!include \"inner-else\"\n!endif\n"
             "!include \"outer\"\n!else\n!include \"else\"\n!endif\n"}},
       .out = errors("Error makefile 11: Unable to open include file 'else'\n", 1),
       .status = 1},
      {.what = "nested chains that are read",
       .files = {{"makefile",
                  "!if 1\n  !if 0\n  !include \"a\"\n  !elif 1\n  !include \"b\"\n  !endif\n"
                  "!include \"c\"\n!else\n  !if 1\n  !include \"d\"\n  !endif\n!endif\n"
                  "!include \"e\"\n"}},
       .out = errors("Error makefile 6: Unable to open include file 'b'\n"
                     "Error makefile 8: Unable to open include file 'c'\n"
                     "Error makefile 14: Unable to open include file 'e'\n",
                     3),
       .status = 1},
      {.what = "the else part of a false chain holds a chain of its own",
       .files = {{"makefile",
                  "!if 0\n!else\n!if 0\n!elif 1\n!include \"x\"\n!else\n!include \"y\"\n!endif\n"
                  "!endif\n!endif\n"}},
       .out = errors("Error makefile 6: Unable to open include file 'x'\n"
                     "Error makefile 11: Misplaced endif statement\n",
                     2),
       .status = 1},
      {.what = "unknown words are reported in skipped branches too",
       .files = {{"makefile", "!if 0\n!ifdef X\n!IF 1\n!\n!endif\n"}},
       .out = errors("Error makefile 2: Unknown preprocessor statement\n"
                     "Error makefile 3: Unknown preprocessor statement\n",
                     2),
       .status = 1},
  });
}

// The trace names each step: a directive read while lines are read goes through control, one
// met while skipping only through parsecntrl.
TEST(Directives, Trace) {
  // The include is tried first as x.mak and then as d/x.mak, and the path that opened is the name
  // passed to process. The condition 1+1 gives 2, which counts as true, so the !else is met while
  // reading and shows both control() and parsecntrl(). It starts a skip, so the !endif shows
  // parsecntrl() alone. No error is reported, so the output ends with memline() and has no count.
  check({
      {.what = "include search, condition and skip",
       .files = {{"makefile", "!include \"x.mak\"\n"}, {"d/x.mak", "!if 1+1\n!else\n!endif\n"}},
       .args = {"-Id", "-="},
       .out = crlf("process(makefile)\n"
                   "control()\n"
                   "parsecntrl()\n"
                   "Expanded to: '\"x.mak\"'\n"
                   "opening x.mak\n"
                   "opening d/x.mak\n"
                   "process(d/x.mak)\n"
                   "control()\n"
                   "parsecntrl()\n"
                   "#if buffer = 1+1\n"
                   "term = 1 Lex = 1\n"
                   "expr x = 1 Lex = 1\n"
                   "term = 1 Lex = 0\n"
                   "expr x = 1 Lex = 0\n"
                   "expr y = 1 Lex = 0\n"
                   "expr x = 2 Lex = 0\n"
                   "control()\n"
                   "parsecntrl()\n"
                   "parsecntrl()\n") +
              memline()},
  });
}

// A misplaced directive is reported and otherwise ignored: it neither opens nor closes a chain,
// and it does not switch between reading and skipping. The cases cover it with no chain open, in a
// skipped else part and in one that is read.
TEST(Directives, MisplacedDirectives) {
  check({
      {.what = "nothing open",
       .files = {{"makefile", "!endif\n!else\n!elif 1/0\n"}},
       .out = errors("Error makefile 2: Misplaced endif statement\n"
                     "Error makefile 3: Misplaced else statement\n"
                     "Error makefile 4: Misplaced elif statement\n",
                     3),
       .status = 1},
      {.what = "a second else while the else part is skipped",
       .files = {{"makefile", "!if 1\n!else\n!else\n!endif\n!include \"after\"\n"}},
       .out = errors("Error makefile 4: Misplaced else statement\n"
                     "Error makefile 6: Unable to open include file 'after'\n",
                     2),
       .status = 1},
      {.what = "elif after the else while the rest is skipped",
       .files = {{"makefile", "!if 1\n!elif 0\n!else\n!elif 1\n!endif\n"}},
       .out = errors("Error makefile 4: Misplaced elif statement\n", 1),
       .status = 1},
      {.what = "a second else in a read else part, and what follows it is read",
       .files = {{"makefile",
                  "!if 0\n!include \"no\"\n!else\n!include \"e1\"\n!else\n!include \"e2\"\n!endif\n"
                  "!endif\n"}},
       .out = errors("Error makefile 5: Unable to open include file 'e1'\n"
                     "Error makefile 6: Misplaced else statement\n"
                     "Error makefile 7: Unable to open include file 'e2'\n"
                     "Error makefile 9: Misplaced endif statement\n",
                     4),
       .status = 1},
      {.what = "elif in a read else part",
       .files = {{"makefile", "!if 0\n!else\n!elif 1\n!include \"read\"\n!endif\n"}},
       .out = errors("Error makefile 4: Misplaced elif statement\n"
                     "Error makefile 5: Unable to open include file 'read'\n",
                     2),
       .status = 1},
      {.what = "a word longer than the name buffer",
       .files = {{"makefile",
                  "!if" + std::string(600, 'f') + " 1\n!" + std::string(600, 'e') + "\n"}},
       .out = errors("Error makefile 1: Unknown preprocessor statement\n"
                     "Error makefile 3: Unknown preprocessor statement\n",
                     2),
       .status = 1},
      {.what = "unknown words, and a line holding only !",
       .files = {{"makefile", "!IF 1\n!ifdef X\n!\n  !  \n!INCLUDE x\n!9\n!"}},
       .out = errors("Error makefile 1: Unknown preprocessor statement\n"
                     "Error makefile 2: Unknown preprocessor statement\n"
                     "Error makefile 5: Unknown preprocessor statement\n"
                     "Error makefile 6: Unknown preprocessor statement\n",
                     4),
       .status = 1},
  });
}

// The start line in the message is that of the latest directive of the open chain, not always that
// of its !if. An !elif or !else that begins a new part or a skip moves it.
TEST(Directives, EndOfFileInsideAChain) {
  check({
      {.what = "while skipping",
       .files = {{"makefile", "x = 1\n!if 0\nx = 2\n"}},
       .out =
           errors("Error makefile 4: Unexpected end of file in conditional started at line 2\n", 1),
       .status = 1},
      {.what = "while reading a true branch",
       .files = {{"makefile", "!if 1\n!if 1\nx = 2\n"}},
       .out =
           errors("Error makefile 4: Unexpected end of file in conditional started at line 2\n", 1),
       .status = 1},
      {.what = "the rest of a chain after its branch, reported once",
       .files = {{"makefile", "!if 1\n!elif 1\nx = 2\n"}},
       .out =
           errors("Error makefile 4: Unexpected end of file in conditional started at line 2\n", 1),
       .status = 1},
      {.what = "the else part of a false chain",
       .files = {{"makefile", "!if 0\n\n!else\nx = 2\n"}},
       .out =
           errors("Error makefile 5: Unexpected end of file in conditional started at line 3\n", 1),
       .status = 1},
      {.what = "a chain begun beyond line 32767, skipped",
       .files = {{"makefile", std::string(40000, '\n') + "!if 0\nx = 2\n"}},
       .out = errors(
           "Error makefile 40003: Unexpected end of file in conditional started at line 40001\n",
           1),
       .status = 1},
      {.what = "a chain begun beyond line 32767, read",
       .files = {{"makefile", std::string(40000, '\n') + "!if 1\nx = 2\n"}},
       .out = errors(
           "Error makefile 40003: Unexpected end of file in conditional started at line 40001\n",
           1),
       .status = 1},
      {.what = "an included file keeps its chains to itself",
       .files = {{"makefile", "!if 1\n!include \"inc.mak\"\n!endif\n!endif\n!include \"after\"\n"},
                 {"inc.mak", "\n!if 1\n!endif\n!endif\n!if 0\n"}},
       .out = errors("Error inc.mak 5: Misplaced endif statement\n"
                     "Error inc.mak 6: Unexpected end of file in conditional started at line 5\n"
                     "Error makefile 5: Misplaced endif statement\n"
                     "Error makefile 6: Unable to open include file 'after'\n",
                     4),
       .status = 1},
      {.what = "a chain open at the end of an included file is reported there",
       .files = {{"makefile", "!include \"inc.mak\"\n!include \"after\"\n"},
                 {"inc.mak", "x = 1\n!if 1\n"}},
       .out = errors("Error inc.mak 3: Unexpected end of file in conditional started at line 2\n"
                     "Error makefile 3: Unable to open include file 'after'\n",
                     2),
       .status = 1},
  });
}

// Each file that can be found includes a name that does not exist, so the error shows which copy
// was opened and under what path.
TEST(Directives, IncludeSearch) {
  const std::vector<file> tree = {
      {"makefile", "!include \"a.mak\"\n!include <b.mak>\n!include   \"$(C).mak\"  \n"},
      {"a.mak", "!include \"cwd-a\"\n"},
      {"one/a.mak", "!include \"one-a\"\n"},
      {"one/b.mak", "!include \"one-b\"\n"},
      {"two/b.mak", "!include \"two-b\"\n"},
      {"two/c.mak", "\n!include \"two-c\"\n"},
  };
  // Swapping -Ione and -Itwo changes which b.mak is opened but not which a.mak, since the name as
  // written is tried before the directories. Quotes and angle brackets search alike. A directory
  // called sub must not end the search, or inc/sub would never be reached. When nothing opens, the
  // error gives the name as expanded and not a path that was tried. The two drive cases have the
  // same files and arguments but opposite results, because c:e.mak is a plain file name on POSIX
  // systems and a drive path on Windows.
  check({
      {.what = "the name itself first, then each directory in order",
       .files = tree,
       .args = {"-Ione", "-Itwo", "-DC=c"},
       .out = errors("Error a.mak 2: Unable to open include file 'cwd-a'\n"
                     "Error one/b.mak 2: Unable to open include file 'one-b'\n"
                     "Error two/c.mak 3: Unable to open include file 'two-c'\n",
                     3),
       .status = 1},
      {.what = "the directories in command-line order",
       .files = tree,
       .args = {"-Itwo", "-Ione", "-DC=c"},
       .out = errors("Error a.mak 2: Unable to open include file 'cwd-a'\n"
                     "Error two/b.mak 2: Unable to open include file 'two-b'\n"
                     "Error two/c.mak 3: Unable to open include file 'two-c'\n",
                     3),
       .status = 1},
      {.what = "a directory of the name is passed over",
       .files = {{"makefile", "!include \"sub\"\n!include \".\"\n"},
                 {"sub/x", ""},
                 {"inc/sub", "!include \"inc-sub\"\n"}},
       .args = {"-Iinc"},
       .out = errors("Error inc/sub 2: Unable to open include file 'inc-sub'\n"
                     "Error makefile 3: Unable to open include file '.'\n",
                     2),
       .status = 1},
      {.what = "a directory ending in a backslash or a colon is used as written",
       .files = {{"makefile", "!include \"d.mak\"\n"}, {"inc/d.mak", "!include \"x\"\n"}},
       .args = {"-Iinc\\"},
       .out = errors("Error inc\\d.mak 2: Unable to open include file 'x'\n", 1),
       .status = 1},
      {.what = "a drive alone",
       .posix = "c:e.mak is a file on drive C: on Windows, not a name in the current directory",
       .files = {{"makefile", "!include \"e.mak\"\n"}, {"c:e.mak", "!include \"y\"\n"}},
       .args = {"-Ic:"},
       .out = errors("Error c:e.mak 2: Unable to open include file 'y'\n", 1),
       .status = 1},
      {.what = "a drive alone names the drive on Windows",
       .windows = "c:e.mak is a file in the current directory of drive C: on Windows",
       .files = {{"makefile", "!include \"e.mak\"\n"}, {"c:e.mak", "!include \"y\"\n"}},
       .args = {"-Ic:"},
       .out = errors("Error makefile 2: Unable to open include file 'e.mak'\n", 1),
       .status = 1},
      {.what = "not found anywhere",
       .files = tree,
       .args = {"-Ione", "-DC=d"},
       .out = errors("Error a.mak 2: Unable to open include file 'cwd-a'\n"
                     "Error one/b.mak 2: Unable to open include file 'one-b'\n"
                     "Error makefile 4: Unable to open include file 'd.mak'\n",
                     3),
       .status = 1},
  });
}

// The checks on the form of a name come before the search, so a badly formed line gives its own
// message and not "Unable to open".
TEST(Directives, IncludeNameForms) {
  // 511 characters is the longest name accepted. One more, made by adding x, gives "Filename too
  // long", while this one passes the check and fails only when it is opened.
  const std::string longname(511, 'n');
  check({
      {.what = "bad forms",
       .files = {{"makefile",
                  "!include defs.mak\n!include\n!include \"defs.mak\n!include <defs.mak\"\n"
                  "!include \"\n!include \"" +
                      longname + "x\"\n!include \"" + longname + "\"\n"}},
       .out = errors("Error makefile 2: Bad filename format in include statement\n"
                     "Error makefile 3: Bad filename format in include statement\n"
                     "Error makefile 4: No filename ending\n"
                     "Error makefile 5: No filename ending\n"
                     "Error makefile 6: No filename ending\n"
                     "Error makefile 7: Filename too long\n"
                     "Error makefile 8: Unable to open include file '" +
                         longname + "'\n",
                     7),
       .status = 1},
      {.what = "an empty name",
       .files = {{"makefile", "!include \"\"\n"}},
       .out = errors("Error makefile 2: Unable to open include file ''\n", 1),
       .status = 1},
  });
}

// Each file needs a line count and a reading position of its own, put back when an included file
// ends. A misplaced !endif after each include shows both: the file named and the line reported.
TEST(Directives, LineNumbersAroundIncludes) {
  check({
      {.what = "the including file goes on at the line after the include",
       .files = {{"makefile", "x = 1\n!include \"inc.mak\"\n!endif\n"},
                 {"inc.mak", "\n\n!endif\n"}},
       .out = errors("Error inc.mak 4: Misplaced endif statement\n"
                     "Error makefile 4: Misplaced endif statement\n",
                     2),
       .status = 1},
      {.what = "a file found under a directory goes on after its own include",
       .files = {{"makefile", "!include \"inc.mak\"\n\n!endif\n"},
                 {"dir/inc.mak", "!include \"inner.mak\"\n!endif\n"},
                 {"inner.mak", "!endif\n"}},
       .args = {"-Idir"},
       .out = errors("Error inner.mak 2: Misplaced endif statement\n"
                     "Error dir/inc.mak 3: Misplaced endif statement\n"
                     "Error makefile 4: Misplaced endif statement\n",
                     3),
       .status = 1},
      {.what = "an include with CR LF line ends and no final line feed",
       .files = {{"makefile", "!include \"inc.mak\"\r\n!endif\r\n!endif"}, {"inc.mak", "!endif"}},
       .out = errors("Error inc.mak 1: Misplaced endif statement\n"
                     "Error makefile 3: Misplaced endif statement\n"
                     "Error makefile 3: Misplaced endif statement\n",
                     3),
       .status = 1},
  });
}

// Without a limit these includes would never end. Exceeding it is fatal, so no count follows, and
// the error is reported once and not again by every file still open.
TEST(Directives, IncludeNestingIsLimited) {
  // The second case depends on whether the limit is odd or even. The makefile is at depth 1, a.mak
  // at 2, 4 and so on, and b.mak at 3, 5 and so on. Here it is a.mak that is refused, so the
  // deepest level allowed is odd. Changing the limit by one would make a.mak report b.mak instead.
  check({
      {.what = "a file that includes itself",
       .files = {{"makefile", "\n!include \"makefile\"\n"}},
       .out = crlf("Fatal makefile 3: Include file 'makefile' nested too deeply\n"),
       .status = 1},
      {.what = "two files that include each other",
       .files = {{"makefile", "!include \"a.mak\"\n"},
                 {"a.mak", "!include \"b.mak\"\n"},
                 {"b.mak", "!include \"a.mak\"\n"}},
       .out = crlf("Fatal b.mak 2: Include file 'a.mak' nested too deeply\n"),
       .status = 1},
  });
}

// Most cases test for the macro with $d afterwards and put an !include in the branch that is read
// only if it is still defined. A removal that works therefore leaves no trace in the output.
TEST(Directives, Undef) {
  // One character more than the 32 that count: 26 letters and 7 digits.
  const std::string name33 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456";
  check({
      {.what = "the name, the rest of the line ignored, bad forms",
       .files = {{"makefile",
                  "X = 1\n!undef X junk\n!if $d(X)\n!include \"still\"\n!endif\n!undef 9x\n!undef\n"
                  "_a$b = 1\n!undef _a$b\n!if $d(_a$b)\n!include \"still2\"\n!endif\n"}},
       .out = errors("Error makefile 6: Bad undef statement syntax\n"
                     "Error makefile 8: Bad undef statement syntax\n",
                     2),
       .status = 1},
      {.what = "only 32 characters of the name count",
       .files = {{"makefile", name33 + " = 1\n!undef " + name33.substr(0, 32) + "xyz\n!if $d(" +
                                  name33 + ")\n!include \"still\"\n!endif\n!include \"end\"\n"}},
       .out = errors("Error makefile 7: Unable to open include file 'end'\n", 1),
       .status = 1},
      {.what = "a name longer than the name buffer",
       .files = {{"makefile", "!undef " + std::string(600, 'A') + "\n!endif\n"}},
       .out = errors("Error makefile 3: Misplaced endif statement\n", 1),
       .status = 1},
      {.what = "a macro given on the command line",
       .files = {{"makefile", "!undef CC\n!if !$d(CC)\n!include \"gone\"\n!endif\n"}},
       .args = {"-DCC=x"},
       .out = errors("Error makefile 4: Unable to open include file 'gone'\n", 1),
       .status = 1},
  });
}

// !error stops the reading at once, unlike the errors that are only counted. What was reported
// before it stays in the output, but no count follows.
TEST(Directives, ErrorEndsTheRun) {
  check({
      {.what = "the text unexpanded",
       .files = {{"makefile", "X = 1\n!error stop $(X) now\n!include \"never\"\n"}},
       .out = crlf("Fatal makefile 3: Error directive: stop $(X) now\n"),
       .status = 1},
      {.what = "no text",
       .files = {{"makefile", "!error\n"}},
       .out = crlf("Fatal makefile 2: Error directive: \n"),
       .status = 1},
      {.what = "in a skipped branch it does nothing",
       .files = {{"makefile", "!if 0\n!error no\n!endif\n!endif\n"}},
       .out = errors("Error makefile 5: Misplaced endif statement\n", 1),
       .status = 1},
      {.what = "indented, after other errors",
       .files = {{"makefile", "!endif\n  !error here\n"}},
       .out =
           crlf("Error makefile 2: Misplaced endif statement\nFatal makefile 3: Error directive: "
                "here\n"),
       .status = 1},
      {.what = "a text longer than the line buffer is cut",
       .files = {{"makefile", "!error " + std::string(3000, 'e') + "\n"}},
       .out = crlf("Fatal makefile 2: Error directive: " + std::string(2048, 'e') + "\n"),
       .status = 1},
  });
}

// Indentation decides whether a directive belongs to the command block: an indented one leaves the
// block open, one at the start of the line ends it.
TEST(Directives, InsideCommandBlocks) {
  check({
      {.what = "an indented chain stays inside the block",
       .files =
           {{"makefile",
             "all: x\n  echo one\n  !if 1\n  echo two\n  !else\n  echo no\n  !endif\n  echo three\n"
             "!include \"end\"\n"}},
       .out = errors("Error makefile 10: Unable to open include file 'end'\n", 1),
       .status = 1},
      {.what = "the commands of the branch read join the block",
       .files = {{"makefile",
                  "all: x\n  echo one\n  !if 1\n  echo two\n  !else\n  echo no\n  !endif\n  echo "
                  "three\n"},
                 {"x", ""}},
       .args = {"-n"},
       .out = memline() + crlf("\techo one\n\techo two\n\techo three\n")},
      {.what = "an unindented chain ends the block",
       .files = {{"makefile", "all: x\n  echo one\n!if 1\n  echo two\n!endif\n"}},
       .out = errors("Error makefile 5: Command syntax error\n", 1),
       .status = 1},
      {.what = "an indented include inside a block",
       .files = {{"makefile",
                  "all: x\n  echo one\n  !include \"cmds.mak\"\n  echo three\n!endif\n"},
                 {"cmds.mak", "  echo two\n"}},
       .out = errors("Error cmds.mak 2: Command syntax error\n"
                     "Error makefile 6: Misplaced endif statement\n",
                     2),
       .status = 1},
  });
}

}  // namespace
}  // namespace e2e
