// The words a host program receives: which words are mapped to host names and how, and the
// mapping of the words of a line of text with its blanks and quotes kept.
#include "platform/argmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch.h"

namespace dosmake {
namespace {

struct wordcase {
  const char* word;
  const char* handed;
};

#ifndef _WIN32
// DOS names become host names on a POSIX host only.
class argmaptest : public scratchtest {
 protected:
  void SetUp() override {
    scratchtest::SetUp();
    for (const char* name : {"SRC/MAIN.C", "INC/SYS/TYPES.H", "OBJ/KEEP", "OBJS.RSP", "lower.c"})
      write(name, "");
  }
};

TEST_F(argmaptest, WordsAsHandedOver) {
  const wordcase cases[] = {
      {"src\\main.c", "SRC/MAIN.C"},
      {"src/main.c", "SRC/MAIN.C"},
      {"SRC/MAIN.C", "SRC/MAIN.C"},
      {"-Iinc\\sys", "-IINC/SYS"},
      {"-Iinc", "-IINC"},
      {"-oobj\\main.obj", "-oOBJ/main.obj"},
      {"--include=inc\\sys\\types.h", "--include=INC/SYS/TYPES.H"},
      {"-DX=src\\main.c", "-DX=SRC/MAIN.C"},
      {"@objs.rsp", "@OBJS.RSP"},
      {"obj\\", "OBJ/"},
      {"obj\\new\\x.obj", "obj\\new\\x.obj"},  // obj\new is no directory
      {"lower.c", "lower.c"},
      {"LOWER.C", "lower.c"},
      {"missing.c", "missing.c"},
      {"s/a\\b/c/", "s/a\\b/c/"},
      {"a\\\\b", "a\\\\b"},
      {"/c", "/c"},
      {"/SRC/MAIN.C", "/SRC/MAIN.C"},
      {"c:\\src\\main.c", "c:\\src\\main.c"},
      {"-Ic:\\inc", "-Ic:\\inc"},
      {"http://src/main.c", "http://src/main.c"},
      {"-", "-"},
      {"-c", "-c"},
      {"@", "@"},
      {"", ""},
  };
  for (const wordcase& c : cases) {
    char out[256];
    ASSERT_TRUE(argword(c.word, out, sizeof out)) << c.word;
    EXPECT_STREQ(out, c.handed) << c.word;
  }
  char small[4];
  EXPECT_FALSE(argword("src\\main.c", small, sizeof small));
}

// An option word's text is a name only after the letters that take a file or directory, or
// when it holds a backslash: a macro, a warning or a library beside an entry of that name in
// another letter case stays as written.
TEST_F(argmaptest, OptionWordsKeepTheirText) {
  for (const char* name : {"debug/KEEP", "win32/KEEP", "ALL", "M"}) write(name, "");
  const wordcase cases[] = {
      {"-DDEBUG", "-DDEBUG"},
      {"-DWIN32", "-DWIN32"},
      {"-Wall", "-Wall"},
      {"-lm", "-lm"},
      {"-Mall", "-Mall"},
      {"-iinc", "-iinc"},
      {"-DX=inc", "-DX=inc"},
      {"--include=inc", "--include=inc"},
      {"-Iinc", "-IINC"},
      {"-Linc", "-LINC"},
      {"-oall", "-oALL"},
      {"-em", "-eM"},
      {"-Dsrc\\main.c", "-DSRC/MAIN.C"},
      {"-DX=src\\main.c", "-DX=SRC/MAIN.C"},
      {"-I=inc", "-I=inc"},
      {"-I=inc\\sys", "-I=INC/SYS"},
  };
  for (const wordcase& c : cases) {
    char out[256];
    ASSERT_TRUE(argword(c.word, out, sizeof out)) << c.word;
    EXPECT_STREQ(out, c.handed) << c.word;
  }
}

TEST_F(argmaptest, LinesKeepTheirBlanksAndQuotes) {
  const wordcase cases[] = {
      {"src\\main.c  -Iinc\t@objs.rsp", "SRC/MAIN.C  -IINC\t@OBJS.RSP"},
      {"\"src\\main.c\" \"-oobj\\a b.obj\"", "\"SRC/MAIN.C\" \"-oOBJ/a b.obj\""},
      // A quote after other characters of a word is part of it, and groups its blanks.
      {"s\"rc\\ma\"in.c", "s\"rc\\ma\"in.c"},
      {"-DX=\"a b\" src\\main.c", "-DX=\"a b\" SRC/MAIN.C"},
      {"-DP=\"inc\\sys\" \"inc\\sys\"", "-DP=\"inc\\sys\" \"INC/SYS\""},
      {"-DX=\"0.96\" \"a b\" -DDEBUG", "-DX=\"0.96\" \"a b\" -DDEBUG"},
      {"  s/a\\b/c/ nothing here ", "  s/a\\b/c/ nothing here "},
      {"", ""},
  };
  for (const wordcase& c : cases) {
    std::string line = c.word;
    argline(line.data());
    EXPECT_EQ(line, c.handed) << c.word;
  }
  setenvlist({"PATH=", "DOSMAKE_ARGMAP=0"});
  std::string line = "src\\main.c";
  argline(line.data());
  EXPECT_EQ(line, "src\\main.c");
}

TEST_F(argmaptest, OnlyZeroTurnsItOff) {
  std::vector<std::pair<std::vector<std::string>, bool>> cases = {
      {{}, false},
      {{"DOSMAKE_ARGMAP=0"}, true},
      {{"DOSMAKE_ARGMAP=1"}, false},
      {{"DOSMAKE_ARGMAP="}, false},
      {{"DOSMAKE_ARGMAP=00"}, false},
      {{"dosmake_argmap=0"}, false},
  };
  for (auto& [strings, off] : cases) {
    std::vector<char*> env;
    for (std::string& s : strings) env.push_back(s.data());
    env.push_back(nullptr);
    EXPECT_EQ(argmapoff(env.data()), off) << (strings.empty() ? "" : strings[0]);
  }
}
#else
// On Windows DOS names are the host's own: every word and line passes as written, whatever
// exists, and nothing turns a mapping on.
using Argmap = scratchtest;

TEST_F(Argmap, WordsAndLinesPassAsWritten) {
  write("SRC/MAIN.C", "");
  for (const char* word : {"src\\main.c", "-Iinc\\sys", "@objs.rsp", "c:\\x.c", "a b", ""}) {
    char out[64];
    ASSERT_TRUE(argword(word, out, sizeof out)) << word;
    EXPECT_STREQ(out, word);
    std::string line = word;
    argline(line.data());
    EXPECT_EQ(line, word);
  }
  char small[4];
  EXPECT_FALSE(argword("src\\main.c", small, sizeof small));
  char* none[] = {nullptr};
  EXPECT_TRUE(argmapoff(none));
}
#endif

}  // namespace
}  // namespace dosmake
