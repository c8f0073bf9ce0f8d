// The makefile input stream: blank folding, comments, continuations, CR and Ctrl-Z, positions.
#include "base/input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/diag.h"
#include "scratch.h"

namespace dosmake {
namespace {

// A makefile in a temporary file, removed again at the end of the test.
struct tempfile {
  std::string dir, path;
  explicit tempfile(const std::string& content) {
    dir = newtempdir("dosmake-input");
    path = dir + "/makefile";
    // Binary mode keeps CR and Ctrl-Z as written, and the unnamed stream closes at the end of the
    // statement, so the content is on disk before openfile reads it.
    std::ofstream(path, std::ios::binary) << content;
  }
  ~tempfile() { std::filesystem::remove_all(dir); }
};

// Everything nextch delivers for content, up to the end; a zero byte shows as '@'.
std::string stream(const std::string& content) {
  tempfile f(content);
  EXPECT_EQ(openfile(f.path.c_str()), 1);
  std::string out;
  for (int c; (c = nextch()) != EOFCH;) out += c == 0 ? '@' : static_cast<char>(c);
  EXPECT_EQ(nextch(), EOFCH);  // the end stays the end
  closefile();
  // lineno is shared by all the tests and reading moves it, so it is put back.
  lineno = 0;
  return out;
}

TEST(Nextch, DeliversTheFoldedText) {
  // A continuation removes only the backslash and the newline: the blank before it and the folded
  // indentation after it both stay, which gives two spaces. Of two backslashes before a newline,
  // the first is delivered and the second joins the lines. A backslash does not protect '#', and
  // one at the end of a comment continues nothing.
  struct {
    std::string in, out;
  } rows[] = {
      {"a   b\n", "a b\n"},
      {"\t\tcmd\n", " cmd\n"},
      {"word  \n", "word \n"},
      {"word   # note\n", "word\n"},
      {"# only a comment\n", "\n"},
      {"   # indented comment\n", "\n"},
      {"a \\\n   b\n", "a  b\n"},
      {"a\\\nb\n", "ab\n"},
      {"a\\\\\nb\n", "a\\b\n"},
      {"a\\#c\n", "a\\\n"},
      {"a\\?b \\ c\n", "a?b \\ c\n"},
      {"end\\", "end\\"},
      {"x # last", "x"},
      {"x#last", "x"},
      {"l1\r\nl2\r\n", "l1\nl2\n"},
      {"a\rb\n", "ab\n"},
      {"\x80\xff\n", "\x80\xff\n"},
      {"# comment \\\nnext\n", "\nnext\n"},
      {"\v\f x\n", " x\n"},
  };
  for (auto& r : rows) EXPECT_EQ(stream(r.in), r.out) << r.in;
}

TEST(Nextch, ZeroByteEndsAComment) {
  // The zero is appended by itself because a string built from a literal would stop at it.
  std::string in("#c");
  in += '\0';
  in += "x\n";
  EXPECT_EQ(stream(in), "@x\n");
}

TEST(Readch, CtrlZEndsOneReadOnly) {
  // The literal is in two parts because 'b' is a hex digit and would otherwise join the escape.
  tempfile f(
      "a\x1a"
      "b");
  ASSERT_EQ(openfile(f.path.c_str()), 1);
  EXPECT_EQ(readch(), 'a');
  EXPECT_EQ(readch(), EOFCH);
  EXPECT_EQ(readch(), 'b');
  EXPECT_EQ(readch(), EOFCH);
  closefile();
  lineno = 0;
}

TEST(Nextch, CountsLinesAcrossContinuations) {
  tempfile f("a \\\n  b\nc\n");
  ASSERT_EQ(openfile(f.path.c_str()), 1);
  lineno = 1;
  EXPECT_EQ(nextch(), 'a');
  EXPECT_EQ(nextch(), ' ');
  EXPECT_EQ(nextch(), ' ');
  EXPECT_EQ(lineno, 2);  // the continuation has moved on to the second line
  EXPECT_EQ(nextch(), 'b');
  EXPECT_EQ(nextch(), '\n');
  EXPECT_EQ(lineno, 3);
  // Pushing back a newline takes its count back too, so reading it again does not count the line
  // twice.
  unreadch('\n');
  EXPECT_EQ(lineno, 2);
  EXPECT_EQ(readch(), '\n');
  EXPECT_EQ(lineno, 3);
  closefile();
  lineno = 0;
  lineno = 0;
}

TEST(Readch, TwoPushedBackCharactersComeBackLastInFirstOut) {
  tempfile f("\\x");
  ASSERT_EQ(openfile(f.path.c_str()), 1);
  int c = nextch();  // the backslash; 'x' is pending
  EXPECT_EQ(c, '\\');
  unreadch(c);
  // Both characters have been read and both are pending again, so the position is 2 - 2 = 0.
  EXPECT_EQ(tellfile(), 0);
  EXPECT_EQ(readch(), '\\');
  EXPECT_EQ(readch(), 'x');
  EXPECT_EQ(readch(), EOFCH);
  unreadch(EOFCH);  // nothing happens
  EXPECT_EQ(readch(), EOFCH);
  closefile();
  lineno = 0;
}

TEST(Tellfile, ReopenGoesOnAtTheNextLine) {
  std::string text = "first line\n";
  std::string big(3000, 'x');  // the next line lies across block boundaries
  text += big + "\nthird\n";
  tempfile f(text);
  ASSERT_EQ(openfile(f.path.c_str()), 1);
  while (readch() != '\n') {
  }
  int32_t at = tellfile();
  // "first line" and its newline take 11 bytes, so the next line starts at offset 11.
  EXPECT_EQ(at, 11);
  for (int i = 0; i < 2000; ++i) readch();
  int c = readch();
  unreadch(c);
  EXPECT_EQ(tellfile(), 11 + 2000);
  closefile();
  lineno = 0;
  ASSERT_EQ(reopenfile(f.path.c_str(), at), 1);
  std::string line;
  for (int c; (c = readch()) != '\n';) line += static_cast<char>(c);
  EXPECT_EQ(line, big);
  // The position counts from the start of the file, not from the reopening: 11 + 3000 + 1 for the
  // newline.
  EXPECT_EQ(tellfile(), 11 + 3001);
  closefile();
  lineno = 0;
}

TEST(Reopenfile, FailureLeavesNoInput) {
  tempfile f("abc");
  ASSERT_EQ(openfile(f.path.c_str()), 1);
  EXPECT_EQ(reopenfile("/nonexistent/dir/file", 0), 0);
  // The failed reopening has also dropped the file opened before it; otherwise this would read
  // 'a'.
  EXPECT_EQ(readch(), EOFCH);
  EXPECT_EQ(openfile("/nonexistent/dir/file"), 0);
}

}  // namespace
}  // namespace dosmake
