// Macro expansion: the file-name macros of commands, the forms each context knows, overflow.
#include "macros/expand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/diag.h"
#include "base/input.h"
#include "macros/table.h"
#include "platform/console.h"
#include "scratch.h"

namespace dosmake {
namespace {

// Expansion leaves its result in the global linebuf; returning a std::string copies it, so a later
// expansion cannot change a result already taken.
std::string command(const char* text, const char* file) {
  expandcommand(text, file);
  return linebuf;
}

// Expands one line of makefile text as a directive or a rule line.
std::string line(const std::string& text, bool directive) {
  // The line expanders read through the input layer, so the text has to come from a real file.
  std::string dir = newtempdir("dosmake-expand");
  std::string name = dir + "/makefile";
  std::ofstream(name, std::ios::binary) << text;
  EXPECT_EQ(openfile(name.c_str()), 1);
  // The expander takes the line's first character as its argument, so it is read here.
  int c = nextch();
  if (directive)
    expanddirective(c);
  else
    expandrule(c);
  closefile();
  lineno = 0;
  std::filesystem::remove_all(dir);
  return linebuf;
}

// The row with c:longfilename.c shows the stem cut to eight characters. A $ that starts no known
// form stays as written, so in $$< only the second $ begins a macro and the result is $f.c.
TEST(Expandcommand, FileNameMacros) {
  struct {
    const char *text, *file, *want;
  } rows[] = {
      {"$* $< $: $. $&", "src/prog.obj", "src/prog src/prog.obj src/ prog.obj prog"},
      {"$<|$:", "c:longfilename.c", "c:longfile.c|c:"},
      {"$<", "  main.c", "main.c"},
      {"cc $<", "obj\\main.obj", "cc obj\\main.obj"},
      {"$:x", "main.c", "x"},
      {"a$", "f.c", "a$"},
      {"$$<", "f.c", "$f.c"},
      {"$x $@", "f.c", "$x $@"},
      {"$(UNDEFINED)!", "f.c", "!"},
      {"$d(CC)", "f.c", "$d(CC)"},
  };
  for (auto& r : rows) EXPECT_EQ(command(r.text, r.file), r.want) << r.text << " " << r.file;
}

TEST(Expandcommand, FileNameMacrosOnlyOneLevelDeep) {
  define("OBJ", "$*.obj");
  define("INNER", "[$(OBJ)]");
  EXPECT_EQ(command("$(OBJ)", "dir/main.c"), "dir/main.obj");
  // $(INNER) gives [$(OBJ)], then [$*.obj]: the $* appears one level too deep to be replaced,
  // while in $(OBJ) above it comes straight from the value.
  EXPECT_EQ(command("$(INNER)", "dir/main.c"), "[$*.obj]");
  // The inner reference to itself yields nothing, so expansion ends with xy.
  define("SELF", "x$(SELF)y");
  EXPECT_EQ(command("$(SELF)", "f"), "xy");
  define("FF", "\xff$(OBJ)\xff");
  EXPECT_EQ(command("$(FF)", "a.c"), "\xff$*.obj\xff");
  // The macro table outlives a test, so each name defined here is removed again.
  undefine("OBJ");
  undefine("INNER");
  undefine("SELF");
  undefine("FF");
}

TEST(Expandcommand, OverflowIsCommandTooLong) {
  // Two characters more than the 2048 that fit: each one reports its own error.
  std::string text(2050, 'c');
  std::string out;
  errorcount = 0;
  concapture(&out);
  EXPECT_EQ(command(text.c_str(), "f").size(), 2048u);
  concapture(nullptr);
  EXPECT_EQ(out, "Error: Command too long\r\nError: Command too long\r\n");
  EXPECT_EQ(errorcount, 2);
  errorcount = 0;
}

TEST(Expandline, DirectiveAndRuleForms) {
  define("CC", "cc");
  define("EMPTY", "");
  // The $d forms inside the value are evaluated for a directive, giving 10, and stay as text in a
  // rule line.
  define("D", "$d(CC)$d(NONE)");
  define("X Y", "v");
  define("X", "w");
  struct {
    const char* text;
    bool directive;
    const char* want;
  } rows[] = {
      {"$(UNDEFINED) == 0\n", true, "0 == 0"},
      {"$(UNDEFINED) == 0\n", false, " == 0"},
      {"[$(EMPTY)]\n", true, "[]"},
      {"$d(CC) $d(NONE) $d( CC )\n", true, "1 0 1"},
      {"$d(CC) $dx\n", false, "$d(CC) $dx"},
      {"$dx $d\n", true, "$dx $d"},
      {"$(D)\n", true, "10"},
      {"$(D)\n", false, "$d(CC)$d(NONE)"},
      {"$(C C)|$(A$(B))\n", false, "|)"},
      {"$(CC\n", false, "CC"},
      {"$(X Y)|$(X)\n", false, "v|w"},
      {"$d(CC\nnext\n", true, "CC"},
      {"$*.c\n", false, "$*.c"},
  };
  for (auto& r : rows) EXPECT_EQ(line(r.text, r.directive), r.want) << r.text;
  undefine("CC");
  undefine("EMPTY");
  undefine("D");
  undefine("X Y");
  undefine("X");
}

TEST(Expandline, LongNameIsCutNotOverrun) {
  // A closed reference to the overlong name is undefined and leaves nothing; an unclosed one
  // leaves its name as text, cut to NAMEBUFSIZE - 1 characters.
  std::string name(3000, 'n');
  EXPECT_EQ(line("<$(" + name + ")>\n", false), "<>");
  EXPECT_EQ(line("$(" + name + "\n", false), std::string(NAMEBUFSIZE - 1, 'n'));
}

}  // namespace
}  // namespace dosmake
