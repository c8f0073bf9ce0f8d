// End-to-end tests of finding files in the extended dialect: search lists (.path.EXT), path
// rules ({dir}.c.obj:), the order of the rule search (.suffixes) and long names, each beside the
// base dialect's answer for the same makefile; trees built for real with the host's cc.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// Drives the built make program over small throw-away trees and compares output, exit status and
// resulting files with what each table row states. A row goes through check, which copies it into
// the harness's row; made and readfault wrap the expected text of runs that read cleanly and of
// runs ended by reading errors. Rows start from the shared makefile texts below, with this switch
// line in front or without it, so one text can show both dialects. The switch comes first because
// it takes effect as the makefile is read, and it moves the lines after it down by one.
const std::string ON = "DOSMAKE_EXTENSIONS = 1\n";

// Helper programs found in the current directory as NAME.exe.
const std::vector<file> tools = {
    tool("say"),
    // Writes the file it is given, then fails.
    tool("spoil"),
};

// A row of these tables: the harness's row with its fields in the order these tables read best.
struct findrow {
  const char* what;
  // Written to the sandbox even when empty, because check always sets the harness's optional field
  // from it.
  std::string makefile;
  // With -n the commands are printed and not run, so such a row needs no compiler and leaves
  // nothing built.
  std::vector<std::string> args;
  std::string out;  // everything after the sign-on line, exact bytes
  // Rows fill the fields by position, so one that lists files has to write out the 0 before them.
  int status = 0;
  // A name with slashes creates its directories; a .keep file is there just to make a directory
  // exist.
  std::vector<file> files = {};
  std::vector<std::string> present = {};
  // Looked up after the run, which is how a row proves that a half-made target was deleted.
  std::vector<std::string> absent = {};
};

// Gives each row a sandbox of its own, so files made by one row can't be found by the next. Fields
// of the harness's row that aren't copied keep their defaults. Inside this namespace the plain
// name check finds this function and hides the harness's, so the tables below are read as lists of
// findrow.
void check(const std::vector<findrow>& rows) {
  for (const findrow& r : rows) {
    row full;
    full.what = r.what;
    full.makefile = r.makefile;
    full.files = r.files;
    full.args = r.args;
    full.out = r.out;
    full.status = r.status;
    full.present = r.present;
    full.absent = r.absent;
    // The qualified name reaches the harness's check for a single row. The helper programs are
    // written first, before the makefile and the row's own files.
    e2e::check(full, tools);
  }
}

// The output of a run that read cleanly, then made what follows.
std::string made(const std::string& text) {
  // memline() already ends its lines with CR LF, so crlf is applied to the text alone; a second
  // pass would double the CR.
  return memline() + crlf(text);
}

// A reading error reported at a line of the makefile, then the end of the run with the count.
std::string readfault(int line, int count = 1) {
  // The reported number is one more than the faulty line's own. Where several headers are faulty,
  // the rows write out the earlier reports themselves and pass the last number with the total, as
  // in readfault(3, 2).
  return "Error makefile " + std::to_string(line) + ": Command syntax error\r\n" + memline() +
         "*** " + std::to_string(count) + " errors in compile ***\r\n";
}

// The line for main.obj has no commands, so the .c.obj rule has to supply them. app.exe is the
// first target and therefore the one made when no argument names another.
const std::string SEARCH =
    ".path.c = src\n.path.obj = obj;lib\n"
    ".c.obj:\n\tsay cc -c $<\n"
    "app.exe: main.obj\n\tsay ld $*\n"
    "main.obj: defs.h\n";

// The expected commands show where each file was located: $< comes out as src\main.c although the
// makefile never names that file. The spoil row runs for real, because a deletion after a failure
// needs a file to delete: the helper writes obj/main.obj and fails, and afterwards neither that
// file nor a main.obj in the current directory may exist.
TEST(Search, ListsLocateFilesAndSources) {
  // With lib/main.obj at T1 and its sources at T0 the object is up to date, and just app.exe, at
  // T0, is linked again. With main.obj at T1, main.c at T2 and lib/main.obj at T3, a search would
  // find the T3 object and skip the compile; the compile is expected, so the file under the plain
  // name must win. In the trace, the 0 after "aging main.obj" is the age of a target that doesn't
  // exist yet.
  check({
      {"a source is found along its list; a file made nowhere yet is expected in the first "
       "directory",
       ON + SEARCH,
       {"-n"},
       made("\tsay cc -c src\\main.c\n\tsay ld app\n"),
       0,
       {{"src/main.c", ""}, {"defs.h", ""}}},
      {"$@ and $** name the located files",
       ON + ".path.c = src\n.path.obj = obj;lib\n.c.obj:\n\tcc -c -o $@ $<\n"
            "app.exe: main.obj\n\tld -o $@ $**\n",
       {"-n"},
       made("\tcc -c -o obj\\main.obj src\\main.c\n\tld -o app.exe obj\\main.obj\n"),
       0,
       {{"src/main.c", ""}}},
      {"the trace: each candidate is asked, one locate line follows the search",
       ON + ".path.c = src;common\n.c.obj:\n\tsay $<\n",
       {"-n", "-=", "main.obj"},
       crlf("process(makefile)\ninterprule: DOSMAKE_EXTENSIONS = 1\n"
            "define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\n"
            "interprule: .path.c = src;common\ndotdirective(.path.c)\n"
            "interprule: .c.obj:\ndefineextension(obj)\ndefineextension(c)\n"
            "defineedepend(obj, c)\ninterpcmd: say $<\nxcmd = 'say $<'\n") +
           made("definefile(main.obj)\ndefineextension(obj)\nmake(main.obj)\n"
                "age of common\\main.c is " +
                packed(T1, ":") +
                "\nlocate(main.c) = common\\main.c\n"
                "aging main.obj 0 ? " +
                packed(T1, "") + "\nrebuilding main.obj\n\tsay common\\main.c\n"),
       0,
       {{"common/main.c", "", T1}}},
      {"a file found in the second directory is up to date there",
       ON + SEARCH,
       {"-n"},
       made("\tsay ld app\n"),
       0,
       {{"src/main.c", "", T0}, {"defs.h", "", T0}, {"lib/main.obj", "", T1}, {"app.exe", "", T0}}},
      {"a file under its own name is not searched for",
       ON + SEARCH,
       {"-n"},
       made("\tsay cc -c src\\main.c\n\tsay ld app\n"),
       0,
       {{"src/main.c", "", T2},
        {"defs.h", "", T0},
        {"main.obj", "", T1},
        {"lib/main.obj", "", T3}}},
      {"a source name with the target's directory is searched by its base name",
       ON + SEARCH,
       {"-n", "sub\\main.obj"},
       made("\tsay cc -c src\\main.c\n"),
       0,
       {{"src/main.c", ""}, {"defs.h", ""}}},
      {"an explicit rule's macros and the name deleted on failure are the located name",
       ON + ".path.obj = obj/\nmain.obj: main.c\n\tspoil $<\n",
       {},
       made("\tspoil obj/main.obj\n\n** error 1 ** deleting obj/main.obj\n"),
       1,
       {{"main.c", ""}, {"obj/.keep", ""}},
       {"obj/.keep"},
       {"obj/main.obj", "main.obj"}},
      {"a later list replaces an earlier one; an empty value removes it",
       ON + ".path.c = src\n.path.c = lib ; ;\n.path.h = inc\n.path.h =\n"
            ".c.obj:\n\tsay $<\nmain.obj: defs.h\n",
       {"-n"},
       memline() + "Fatal: 'defs.h' does not exist - don't know how to make it\r\n",
       1,
       {{"src/main.c", ""}, {"lib/main.c", ""}, {"inc/defs.h", ""}}},
      {"the word and the extension in any case; .path.c: without = is a rule from .path",
       ON + ".PATH.C = src\n.Path.Obj=obj\n.path.c:\n\tsay from path $<\n"
            ".c.obj:\n\tsay $<\n",
       {"-n", "main.obj", "x.c"},
       made("\tsay src\\main.c\n\tsay from path x.path\n"),
       0,
       {{"src/main.c", ""}, {"x.path", ""}}},
      {"switched off, the list is a faulty rule header",
       SEARCH,
       {"-n"},
       "Error makefile 2: Command syntax error\r\n" + readfault(3, 2),
       1,
       {{"src/main.c", ""}, {"defs.h", ""}}},
  });
}

// The macro in the braces is expanded, and its value is then used as it stands: commands show
// sub\..\src\one.c, not src\one.c. A POSIX host can follow such a path only if sub exists, hence
// the sub/.keep in the rows. The rules differ in -DLOCAL, so the printed command tells which one
// was chosen.
const std::string PATHRULES =
    "SRC = sub\\..\\src\n{$(SRC)}.c.obj:\n\tsay cc -c $<\n"
    ".c.obj:\n\tsay cc -c -DLOCAL $<\n"
    "app.exe: one.obj two.obj\n\tsay ld -o app.exe one.obj two.obj\n";

TEST(PathRules, SourcesInTheirDirectory) {
  check({
      {"the rule's directory first, an ordinary rule after it catches the rest",
       ON + PATHRULES,
       {"-n"},
       made("\tsay cc -c sub\\..\\src\\one.c\n\tsay cc -c -DLOCAL two.c\n"
            "\tsay ld -o app.exe one.obj two.obj\n"),
       0,
       {{"src/one.c", ""}, {"two.c", ""}, {"sub/.keep", ""}}},
      {"with $@ and $**",
       ON + "SRC = sub\\..\\src\n{$(SRC)}.c.obj:\n\tcc -c $<\n.c.obj:\n\tcc -c -DLOCAL $<\n"
            "app.exe: one.obj two.obj\n\tld -o $@ $**\n",
       {"-n"},
       made("\tcc -c sub\\..\\src\\one.c\n\tcc -c -DLOCAL two.c\n"
            "\tld -o app.exe one.obj two.obj\n"),
       0,
       {{"src/one.c", ""}, {"two.c", ""}, {"sub/.keep", ""}}},
      {"the trace names the directory",
       ON + "{src}.c.obj:\n\tsay $<\n{}.asm.obj:\n",
       {"-n", "-="},
       crlf("process(makefile)\ninterprule: DOSMAKE_EXTENSIONS = 1\n"
            "define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\n"
            "interprule: {src}.c.obj:\ndefineextension(obj)\ndefineextension(c)\n"
            "defineedepend(obj, c)\npathrule(src)\ninterpcmd: say $<\nxcmd = 'say $<'\n"
            "interprule: {}.asm.obj:\ndefineextension(obj)\ndefineextension(asm)\n"
            "defineedepend(obj, asm)\npathrule()\n") +
           memline()},
      {"a repeated header replaces its commands; DIR is taken literally and joined without a "
       "second separator; an empty DIR names the current directory",
       ON + "{src}.c.obj:\n\tsay old $<\n{src}.c.obj:\n\tsay new $<\n"
            "{lib/}.c.obj:\n\tsay slash $<\n{}.c.obj:\n\tsay here $<\n",
       {"-n", "a.obj", "b.obj", "sub\\c.obj"},
       made("\tsay new src\\a.c\n\tsay slash lib/b.c\n\tsay here c.c\n"),
       0,
       {{"src/a.c", ""}, {"lib/b.c", ""}, {"c.c", ""}}},
      {"the target's own directory is not used, no list is searched",
       ON + ".path.c = lib\n{src}.c.obj:\n\tsay $<\n",
       {"-n", "obj\\one.obj", "two.obj"},
       made("\tsay src\\one.c\n") +
           "Fatal: 'two.obj' does not exist - don't know how to make it\r\n",
       1,
       {{"src/one.c", ""}, {"obj/one.c", ""}, {"lib/two.c", ""}}},
      {"the 8.3 name of a path rule's source: the directory whole, the base name cut",
       ON + "{sources}.c.obj:\n\tsay $<\n",
       {"-n", "statetable.obj"},
       made("\tsay sources\\statetab.c\n"),
       0,
       {{"sources/STATETAB.C", ""}}},
      {"faulty headers",
       ON + "{src.c.obj:\n{src}.c{obj}x.obj:\n{src} .c.obj:\n{src}c.obj:\n{src}..c.obj:\n"
            "{src}.c.obj\n",
       {"-n"},
       "Error makefile 3: Command syntax error\r\nError makefile 4: Command syntax error\r\n"
       "Error makefile 5: Command syntax error\r\nError makefile 6: Command syntax error\r\n"
       "Error makefile 7: Command syntax error\r\n" +
           readfault(8, 6),
       1},
      {"switched off, a path rule header is a target of that name",
       PATHRULES,
       {"-n"},
       made("\tsay cc -c {sub\\..\\src}.c.obj\n"),
       0,
       {{"src/one.c", ""}, {"two.c", ""}, {"sub/.keep", ""}}},
  });
}

const std::string TWORULES =
    ".c.obj:\n\tsay cc $<\n.asm.obj:\n\tsay as $<\n"
    "{src}.asm.obj:\n\tsay src as $<\n";

// The list sorts the rules by source extension and keeps their definition order within one
// extension. With asm listed the search runs .asm.obj, {src}.asm.obj, .c.obj, so main.obj comes
// from main.asm rather than src/main.asm, and x.obj, which has no x.asm, from x.c.
TEST(Suffixes, OrderTheRuleSearch) {
  // Each of the three rules has a source here, so the order of the search alone decides. main.asm
  // is newer than main.c, yet the first row expects main.c: age plays no part in the choice.
  const std::vector<file> both = {{"main.c", "", T1}, {"main.asm", "", T2}, {"src/main.asm", ""}};
  // In the row with two lists .pas replaces .asm. No rule has that source extension, so the
  // definition order holds again and main.obj comes from main.c.
  check({
      {"without an order the first rule defined decides",
       ON + TWORULES,
       {"-n", "main.obj"},
       made("\tsay cc main.c\n"),
       0,
       both},
      {"the listed extensions first, in the list's order; rules of one extension in their order",
       ON + TWORULES + ".suffixes: .asm .c\n",
       {"-n", "main.obj"},
       made("\tsay as main.asm\n"),
       0,
       both},
      {"a path rule of a listed extension keeps its place after the ordinary one",
       ON + TWORULES + ".SUFFIXES : asm\n",
       {"-n", "main.obj", "x.obj"},
       made("\tsay as main.asm\n\tsay cc x.c\n"),
       0,
       {{"main.c", ""}, {"src/main.asm", ""}, {"main.asm", ""}, {"x.c", ""}}},
      {"the list never disables a rule; the last list read counts",
       ON + ".suffixes: .asm\n" + TWORULES + ".suffixes: .pas\n",
       {"-n", "main.obj", "x.obj"},
       made("\tsay cc main.c\n\tsay src as src\\x.asm\n"),
       0,
       {{"main.c", ""}, {"main.asm", ""}, {"src/x.asm", ""}}},
      {"an empty list removes the order",
       ON + TWORULES + ".suffixes: .asm\n.suffixes:\n",
       {"-n", "main.obj"},
       made("\tsay cc main.c\n"),
       0,
       both},
      {"the word without its colon, as the later makefiles write it",
       ON + TWORULES + ".SUFFIXES .asm .c\n",
       {"-n", "main.obj"},
       made("\tsay as main.asm\n"),
       0,
       both},
      {"the trace names the word",
       ON + ".suffixes .c\n",
       {"-n", "-="},
       crlf("process(makefile)\ninterprule: DOSMAKE_EXTENSIONS = 1\n"
            "define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\n"
            "interprule: .suffixes .c\ndotdirective(.suffixes)\n") +
           memline()},
      {"switched off, the list is a faulty rule header",
       TWORULES + ".suffixes: .asm .c\n",
       {"-n", "main.obj"},
       readfault(8),
       1,
       both},
  });
}

// The cut name keeps the first eight characters of the base name, so statetable becomes statetab,
// and leaves the directory whole. Whichever name is found feeds the other macros too: $* gives
// statetab when the source was found as STATETAB.C.
TEST(LongNames, WholeNamesAndTheCutNameSecond) {
  // Prints the source, the name without extension, the bare base name, the base name with
  // extension, and the directory with its separator. The directory is empty for a file in the
  // current one, which leaves the space at the end of the expected lines.
  const std::string rule = ".c.obj:\n\tsay cc -c $< $* $& $. $:\n";
  // The choice is made for each target on its own: one run takes statetable.c whole and lexicala.c
  // cut. With extensions off the cut name alone is tried, so statetable.c isn't found.
  check({
      {"a long source name is used whole, in every file-name macro",
       ON + rule,
       {"-n", "statetable.obj", "src\\lexicalanalyser.obj"},
       made("\tsay cc -c statetable.c statetable statetable statetable.c \n"
            "\tsay cc -c src\\lexicalanalyser.c src\\lexicalanalyser lexicalanalyser "
            "lexicalanalyser.c src\\\n"),
       0,
       {{"statetable.c", ""}, {"src/lexicalanalyser.c", ""}}},
      {"the cut name is tried second, and found as a DOS tree holds it",
       ON + rule,
       {"-n", "statetable.obj", "src\\lexicalanalyser.obj", "short.obj"},
       made("\tsay cc -c statetab.c statetab statetab statetab.c \n"
            "\tsay cc -c src\\lexicala.c src\\lexicala lexicala lexicala.c src\\\n"
            "\tsay cc -c short.c short short short.c \n"),
       0,
       {{"STATETAB.C", ""}, {"src/LEXICALA.C", ""}, {"short.c", ""}}},
      {"long names beside cut ones in one tree",
       ON + rule,
       {"-n", "statetable.obj", "lexicalanalyser.obj"},
       made("\tsay cc -c statetable.c statetable statetable statetable.c \n"
            "\tsay cc -c lexicala.c lexicala lexicala lexicala.c \n"),
       0,
       {{"statetable.c", ""}, {"LEXICALA.C", ""}}},
      {"the whole name wins when both are there",
       ON + rule,
       {"-n", "statetable.obj"},
       made("\tsay cc -c statetable.c statetable statetable statetable.c \n"),
       0,
       {{"statetab.c", ""}, {"statetable.c", ""}}},
      {"an explicit rule's macros take the target's whole name",
       ON + "statetable.obj: statetable.c\n\tsay $* $&\n",
       {"-n"},
       made("\tsay statetable statetable\n"),
       0,
       {{"statetable.c", ""}}},
      {"the cut name through the search list",
       ON + ".path.c = src\n" + rule,
       {"-n", "statetable.obj"},
       made("\tsay cc -c src\\statetab.c src\\statetab statetab statetab.c src\\\n"),
       0,
       {{"src/statetab.c", ""}}},
      {"switched off, the name is cut and the long source not found",
       rule,
       {"-n", "statetable.obj"},
       memline() + "Fatal: 'statetable.obj' does not exist - don't know how to make it\r\n",
       1,
       {{"statetable.c", ""}}},
      {"switched off, the cut name is found",
       rule,
       {"-n", "statetable.obj"},
       made("\tsay cc -c statetab.c statetab statetab statetab.c \n"),
       0,
       {{"statetab.c", ""}}},
  });
}

// A tree of sources and objects in their own directories, compiled and linked with the host's
// cc, then run; a second run finds everything up to date.
TEST(Trees, BuiltForRealWithTheHostCompiler) {
  // main returns 0 only when two() gives 2, so a successful run proves that both objects were
  // compiled and linked. obj/.keep creates the directory that the compiler writes into.
  const std::vector<file> sources = {
      {"src/main.c", "int two(void);\nint main(void) { return two() == 2 ? 0 : 1; }\n"},
      {"src/two.c", "int two(void) { return 2; }\n"},
      {"obj/.keep", ""},
  };
  struct tree {
    const char* what;
    std::string makefile;
    // Plain line feeds, put through made() before the comparison. It has no place for messages of
    // the compiler, so cc must run silently.
    std::string out;
  } trees[] = {
      {"through a path rule, named the DOS way",
       ON + "{src}.c.obj:\n\tcc -c -o $@ $<\n"
            "app.exe: obj\\main.obj obj\\two.obj\n\tcc -o $@ $**\n",
       "\tcc -c -o obj\\main.obj src\\main.c\n\tcc -c -o obj\\two.obj src\\two.c\n"
       "\tcc -o app.exe obj\\main.obj obj\\two.obj\n"},
      {"through search lists, named the DOS way",
       ON + ".path.c = src\n.path.obj = obj\n.c.obj:\n\tcc -c -o $@ $<\n"
            "app.exe: main.obj two.obj\n\tcc -o $@ $**\n",
       "\tcc -c -o obj\\main.obj src\\main.c\n\tcc -c -o obj\\two.obj src\\two.c\n"
       "\tcc -o app.exe obj\\main.obj obj\\two.obj\n"},
      {"through a path rule",
       ON + "{src/}.c.obj:\n\tcc -c -o obj/$&.obj $<\n"
            "app.exe: obj\\main.obj obj\\two.obj\n\tcc -o app.exe obj/main.obj obj/two.obj\n",
       "\tcc -c -o obj/main.obj src/main.c\n\tcc -c -o obj/two.obj src/two.c\n"
       "\tcc -o app.exe obj/main.obj obj/two.obj\n"},
      {"through search lists",
       ON + ".path.c = src/\n.path.obj = obj/\n.c.obj:\n\tcc -c -o obj/$&.obj $<\n"
            "app.exe: main.obj two.obj\n\tcc -o app.exe obj/main.obj obj/two.obj\n",
       "\tcc -c -o obj/main.obj src/main.c\n\tcc -c -o obj/two.obj src/two.c\n"
       "\tcc -o app.exe obj/main.obj obj/two.obj\n"},
  };
  // The makefiles named the DOS way print obj\main.obj while the checks look for obj/main.obj, so
  // the backslash has to end up as a directory separator on the host.
  for (const tree& t : trees) {
    SCOPED_TRACE(t.what);
    // A new directory for each tree, since objects left by the one before could make its targets
    // look up to date.
    sandbox box(sources);
    box.write("makefile", t.makefile);
    result first = box.run({});
    EXPECT_EQ(first.out, SIGNON + made(t.out));
    EXPECT_EQ(first.status, 0);
    for (const char* name : {"obj/main.obj", "obj/two.obj", "app.exe"})
      EXPECT_TRUE(box.exists(name)) << name;
    // An object here would mean that its directory was lost on the way to the compiler.
    EXPECT_FALSE(box.exists("main.obj"));
    EXPECT_EQ(box.shell("./app.exe && echo ran"), "ran\n");
    // The sources keep their fixed fixture times and the built files are newer, so nothing is left
    // to make, provided the objects are found again where the first run put them.
    result again = box.run({});
    EXPECT_EQ(again.out, SIGNON + memline());
    EXPECT_EQ(again.status, 0);
  }
}

}  // namespace
}  // namespace e2e
