// The command interpreter's table of built-ins: it agrees with the make's table of internal
// commands, every entry has its help, and names glued to their arguments are found.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "doscmd/builtins.h"
#include "exec/launch.h"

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
  std::set<std::string> make;
  for (int i = 0; const char* name = dosmake::internalname(i); ++i) make.insert(name);
  EXPECT_EQ(make, handed);
  // The words the extended dialect sends to the interpreter are ours too.
  for (const char* word : {"exit", "if", "rd", "rmdir"}) EXPECT_TRUE(ours.count(word)) << word;
}

TEST(Builtins, FoundInAnyCaseAndGlued) {
  struct {
    const char* text;
    unsigned len;     // of the word as the line splits it
    bool found;       // findbuiltin of the whole word
    unsigned prefix;  // builtinprefix
  } rows[] = {
      {"ECHO", 4, true, 0},    {"Rmdir", 5, true, 0},  {"echo.", 5, false, 4},
      {"cd..", 4, false, 2},   {"dir/w", 5, false, 3}, {"rd\\sub", 6, false, 2},
      {"exit.", 5, false, 0},  {"if.", 3, false, 0},   {"echox", 5, false, 0},
      {"copy+a", 6, false, 4}, {"del;x", 5, false, 3}, {"nosuch", 6, false, 0},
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
