// The command interpreter's table of built-ins: it agrees with the make's table of internal
// commands, every entry has its help, and names glued to their arguments are found.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "doscmd/builtins.h"
#include "exec/program.h"

namespace doscmd {
namespace {

TEST(Builtins, AgreeWithTheMakesTable) {
  // Every name the make hands over as a built-in is one of ours, and marked so; every other
  // name of ours the make looks for as a program (or, in the extended dialect, marks itself).
  std::set<std::string> handed, ours;
  bool h;
  for (int i = 0; const char* name = builtinname(i, &h); ++i) {
    ours.insert(name);
    if (h) handed.insert(name);
    EXPECT_EQ(dosmake::isinternal(name), h) << name;
  }
  // Both of the make's tables are in byte order, for the bisection.
  std::set<std::string> make, extended;
  for (int i = 0; const char* name = dosmake::internalname(i); ++i) {
    if (i) {
      EXPECT_LT(std::strcmp(dosmake::internalname(i - 1), name), 0) << name;
    }
    make.insert(name);
  }
  EXPECT_EQ(make, handed);
  for (int i = 0; const char* name = dosmake::internalname(i, true); ++i) {
    if (i) {
      EXPECT_LT(std::strcmp(dosmake::internalname(i - 1, true), name), 0) << name;
    }
    extended.insert(name);
  }
  // The extended dialect sends the interpreter words of the batch language besides, all ours.
  std::set<std::string> more = handed;
  for (const char* word : {"exit", "if", "rd", "rmdir"}) {
    EXPECT_TRUE(ours.count(word)) << word;
    more.insert(word);
  }
  EXPECT_EQ(extended, more);
  // And the DOS programs whose work we do when none of the name is at hand: ours, and marked
  // as such.
  std::set<std::string> standins, work;
  for (int i = 0; const char* name = dosmake::standinname(i); ++i) standins.insert(name);
  for (const std::string& name : ours) {
    command c = findbuiltin(name.c_str(), static_cast<unsigned>(name.size()));
    if (isprogramwork(c)) work.insert(name);
  }
  EXPECT_EQ(standins, work);
  EXPECT_EQ(work, (std::set<std::string>{"comp", "fc"}));
}

TEST(Builtins, FoundInAnyCaseAndGlued) {
  struct {
    const char* text;
    unsigned len;     // of the word as the line splits it
    bool found;       // findbuiltin of the whole word
    unsigned prefix;  // builtinprefix
  } rows[] = {
      {"ECHO", 4, true, 0},
      {"Rmdir", 5, true, 0},
      {"echo.", 5, false, 4},
      {"cd..", 4, false, 2},
      {"dir/w", 5, false, 3},
      {"rd\\sub", 6, false, 2},
      {"exit.", 5, false, 0},
      {"if.", 3, false, 0},
      {"echox", 5, false, 0},
      {"copy+a", 6, false, 4},
      {"del;x", 5, false, 3},
      {"nosuch", 6, false, 0},
      // The file comparisons were programs in DOS: a name glued to more is another program's.
      {"COMP", 4, true, 0},
      {"Fc", 2, true, 0},
      {"fc.exe", 6, false, 0},
      {"comp.bat", 8, false, 0},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(findbuiltin(r.text, r.len) != nullptr, r.found);
    EXPECT_EQ(builtinprefix(r.text, r.len), r.prefix);
  }
}

TEST(Builtins, EachHasItsHelp) {
  bool h;
  for (int i = 0; const char* name = builtinname(i, &h); ++i) {
    command c = findbuiltin(name, static_cast<unsigned>(std::strlen(name)));
    ASSERT_NE(c, nullptr) << name;
    std::string help = builtinhelp(c);
    std::string upper = name;
    for (char& ch : upper) ch = static_cast<char>(ch - 'a' + 'A');
    // A line saying what it does, a blank line, then the usage lines, the name's own among them.
    size_t at = help.find("\n" + upper);
    EXPECT_NE(help.find(".\n\n"), std::string::npos) << name;
    ASSERT_NE(at, std::string::npos) << name;
    EXPECT_TRUE(std::strchr(" \n", help[at + 1 + upper.size()])) << name;
    EXPECT_EQ(help.back(), '\n') << name;
  }
}

}  // namespace
}  // namespace doscmd
