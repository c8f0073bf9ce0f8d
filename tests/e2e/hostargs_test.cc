// The arguments of host programs end to end: DOS names handed over as host names, the words
// that stay as written, the switch that turns it off, the interpreter's line left to the
// interpreter, and an upper-case tree built with the host's C compiler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// An upper-case tree as a DOS-era code base has it on disk, and a program that shows the words
// it receives, one to a line.
const std::vector<file> tree = {
    tool("show", "args"),
    // The compiler's own #include search is case-sensitive: the source names the header as on disk.
    {"SRC/MAIN.C", "#include \"UTIL.H\"\nint main(void) { return say(); }\n"},
    {"INC/UTIL.H", "#include <stdio.h>\nstatic int say(void) { puts(\"built\"); return 0; }\n"},
    {"INC/SYS/TYPES.H", ""},
    {"OBJ/KEEP", ""},
    {"OBJS.RSP", ""},
};

// Why a row needs a POSIX host: a Windows program takes the words as written.
const char* const MAPPED = "the arguments of host programs are mapped on a POSIX host only";
// Why its sibling runs on Windows only.
const char* const ASWRITTEN =
    "a Windows program takes DOS names as written: the host resolves case and backslashes";

// The row of one command under the target "t": the make echoes it, and the program shows its
// words after the echo. A row that shows a mapped word needs a POSIX host; the row of the same
// command on Windows shows the words as written.
row command(const std::string& text, const std::string& shown,
            const std::vector<std::string>& env = {}, const char* posix = "",
            const char* windows = "") {
  return {.posix = posix,
          .windows = windows,
          .makefile = "t:\n\t" + text + "\n",
          .env = env,
          .out = memline() + "\t" + text + "\r\n" + shown};
}

TEST(HostArgs, DosNamesBecomeHostNames) {
  const std::string names =
      "show -c src\\main.c src/main.c -Iinc -Iinc\\sys @objs.rsp --include=inc\\util.h";
  const std::string output = "show -oobj\\main.obj obj\\main.exe obj\\ ..\\x";
  row rows[] = {
      // Names of existing files, with backslashes or in another letter case; option words
      // carry theirs after the option letter, after "=", or after "@".
      command(names,
              "[-c]\n[SRC/MAIN.C]\n[SRC/MAIN.C]\n[-IINC]\n[-IINC/SYS]\n[@OBJS.RSP]\n"
              "[--include=INC/UTIL.H]\n",
              {}, MAPPED),
      command(names,
              "[-c]\n[src\\main.c]\n[src/main.c]\n[-Iinc]\n[-Iinc\\sys]\n[@objs.rsp]\n"
              "[--include=inc\\util.h]\n",
              {}, "", ASWRITTEN),
      // An output file in an existing directory, and a directory with its backslash.
      command(output, "[-oOBJ/main.obj]\n[OBJ/main.exe]\n[OBJ/]\n[../x]\n", {}, MAPPED),
      command(output, "[-oobj\\main.obj]\n[obj\\main.exe]\n[obj\\]\n[..\\x]\n", {}, "", ASWRITTEN),
      // The directories of a name must exist for it to be mapped.
      command("show src\\new\\main.c nosuch\\x.c -Inosuch",
              "[src\\new\\main.c]\n[nosuch\\x.c]\n[-Inosuch]\n"),
  };
  for (const row& r : rows) check(r, tree);
}

TEST(HostArgs, WordsThatOnlyLookLikePathsStay) {
  row rows[] = {
      command("show s/a\\b/c/ \"a\\\\b\" /c /Isrc c:\\x -Ic:\\inc http://x/y",
              "[s/a\\b/c/]\n[a\\\\b]\n[/c]\n[/Isrc]\n[c:\\x]\n[-Ic:\\inc]\n[http://x/y]\n"),
      // Names spelled as on disk, names of nothing, and options without a path part.
      command("show SRC/MAIN.C makefile main.c -c - -DX=1 \"\"",
              "[SRC/MAIN.C]\n[makefile]\n[main.c]\n[-c]\n[-]\n[-DX=1]\n[]\n"),
      // Turned off, every word goes as written.
      command("show src\\main.c -Iinc -oobj\\main.obj",
              "[src\\main.c]\n[-Iinc]\n[-oobj\\main.obj]\n", {"DOSMAKE_ARGMAP=0"}),
      // Any other value leaves it on.
      command("show src\\main.c", "[SRC/MAIN.C]\n", {"DOSMAKE_ARGMAP=1"}, MAPPED),
      command("show src\\main.c", "[src\\main.c]\n", {"DOSMAKE_ARGMAP=1"}, "", ASWRITTEN),
  };
  for (const row& r : rows) check(r, tree);
}

// Entries that an option word's text names in another letter case: a macro, a warning and a
// library that are no names.
const std::vector<file> options = {{"debug/KEEP", ""}, {"win32/KEEP", ""}, {"ALL", ""}, {"M", ""}};

// An option word's text is a name only after a letter that takes a file or directory, or when
// it holds a backslash: -DDEBUG beside a directory "debug" stays -DDEBUG, through the make's
// launch and through the programs the interpreter starts.
TEST(HostArgs, OptionWordsKeepTheirText) {
  const std::string opts = "show -DDEBUG -DWIN32 -Wall -lm -DX=inc --include=inc -Iinc -Linc";
  const std::string kept = "[-DDEBUG]\n[-DWIN32]\n[-Wall]\n[-lm]\n[-DX=inc]\n[--include=inc]\n";
  row rows[] = {
      command(opts, kept + "[-IINC]\n[-LINC]\n", {}, MAPPED),
      command(opts, kept + "[-Iinc]\n[-Linc]\n", {}, "", ASWRITTEN),
      command("opts", kept + "[-IINC]\n[-LINC]\n", {}, MAPPED),
      command("opts", kept + "[-Iinc]\n[-Linc]\n", {}, "", ASWRITTEN),
      // With a backslash the text is a name after any letter and after "=".
      command("show -DP=inc\\sys -Dinc\\sys", "[-DP=INC/SYS]\n[-DINC/SYS]\n", {}, MAPPED),
  };
  std::vector<file> files = tree;
  files.insert(files.end(), options.begin(), options.end());
  files.push_back({"opts.bat", "@" + opts + "\r\n"});
  for (const row& r : rows) check(r, files);
}

// Why rows of quotes inside a word need a POSIX host.
const char* const SPLIT = "a Windows program splits its command line by its runtime's own rule";

// A quote that begins a word groups its blanks and is removed with its partner; one after other
// characters of the word is kept with its partner (a C string in a macro definition), and the
// blanks between them do not split the word. The interpreter's line is split so too.
TEST(HostArgs, QuotesInsideAWordAreKept) {
  const std::string quotes =
      "show -DX=\"0.96\" -DX=\"a b\" \"a b\" -DCONFIG_H=\"config.h\" -DP=\"inc\\sys\" "
      "\"src\\main.c\" \"a b\"x \"\"";
  const std::string shown =
      "[-DX=\"0.96\"]\n[-DX=\"a b\"]\n[a b]\n[-DCONFIG_H=\"config.h\"]\n[-DP=\"inc\\sys\"]\n";
  row rows[] = {
      command(quotes, shown + "[SRC/MAIN.C]\n[a bx]\n[]\n", {}, MAPPED),
      command("quotes", shown + "[SRC/MAIN.C]\n[a bx]\n[]\n", {}, MAPPED),
      command(quotes, shown + "[src\\main.c]\n[a bx]\n[]\n", {"DOSMAKE_ARGMAP=0"}, SPLIT),
      command("copy -DX=\"a b\" \"a b\" obj", "[/c]\n[copy]\n[-DX=\"a b\"]\n[a b]\n[obj]\n",
              {"COMSPEC=show"}, SPLIT),
  };
  std::vector<file> files = tree;
  files.push_back({"quotes.bat", "@" + quotes + "\r\n"});
  for (const row& r : rows) check(r, files);
}

// The interpreter's line goes to it as written: it maps the names itself, and it maps the words
// of the programs it starts.
TEST(HostArgs, InterpreterLineUnmappedItsProgramsMapped) {
  row rows[] = {
      command("copy src\\main.c obj", "[/c]\n[copy]\n[src\\main.c]\n[obj]\n", {"COMSPEC=show"}),
      command("type inc\\util.h",
              "#include <stdio.h>\nstatic int say(void) { puts(\"built\"); return 0; }\n"),
      command("run src\\main.c", "[SRC/MAIN.C]\n", {}, MAPPED),
      command("run src\\main.c", "[src\\main.c]\n", {}, "", ASWRITTEN),
      // The interpreter follows its own environment.
      command("off src\\main.c", "[src\\main.c]\n"),
  };
  std::vector<file> files = tree;
  files.push_back({"run.bat", "@show %1\r\n"});
  files.push_back({"off.bat", "@set DOSMAKE_ARGMAP=0\r\n@show %1\r\n"});
  for (const row& r : rows) check(r, files);
}

// A makefile written in lower case with backslashes builds the upper-case tree with cc: the
// object goes into the existing OBJ directory, the program links and runs, and a second run
// finds everything up to date.
TEST(HostArgs, UpperCaseTreeBuildsWithTheHostCompiler) {
  sandbox box(tree);
  box.write("makefile",
            "prog.exe: obj\\main.obj\n"
            "\tcc -o prog.exe obj\\main.obj\n"
            "obj\\main.obj: src\\main.c inc\\util.h\n"
            "\tcc -c -Iinc -oobj\\main.obj src\\main.c\n");
  const std::string echo =
      "\tcc -c -Iinc -oobj\\main.obj src\\main.c\r\n\tcc -o prog.exe obj\\main.obj\r\n";
  result got = box.run({});
  EXPECT_EQ(got.out, SIGNON + memline() + echo);
  EXPECT_EQ(got.status, 0);
  EXPECT_TRUE(box.exists("OBJ/main.obj"));
  EXPECT_FALSE(box.exists("obj"));
  EXPECT_EQ(box.shell("./prog.exe"), "built\n");
  got = box.run({});
  EXPECT_EQ(got.out, SIGNON + memline());
  EXPECT_EQ(got.status, 0);
}

}  // namespace
}  // namespace e2e
