// Unit tests of the !if condition evaluator: values, messages, the ?: pair and the trace.
#include "reader/evalif.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "base/diag.h"
#include "base/flags.h"
#include "platform/console.h"
#include "reader/evalparse.h"

namespace dosmake {
namespace {

class EvalifTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msgfile = nullptr;
    lineno = 0;
    traceflag = 0;
    thenval = 0;
    elseval = 0;
  }
  void TearDown() override { traceflag = 0; }

  // Runs evalif on text and returns everything it wrote.
  std::string run(const std::string& text, int* result) {
    std::string out;
    concapture(&out);
    *result = evalif(text.c_str());
    concapture(nullptr);
    return out;
  }

  // The value of text as a whole expression, messages discarded.
  int32_t value(const std::string& text) {
    std::string out;
    concapture(&out);
    experror = 0;
    exprpos = text.c_str();
    int32_t v = expr(0);
    concapture(nullptr);
    return v;
  }
};

struct valuecase {
  const char* text;
  int32_t value;
};

// Expressions without any error: their value, and evalif holds exactly when it is not 0.
TEST_F(EvalifTest, ValuesOfCorrectExpressions) {
  const valuecase cases[] = {
      // precedence and grouping
      {"1+2*3", 7},
      {"(1+2)*3", 9},
      {"10-4-3", 3},
      {"100/10/5", 2},
      {"2 > 1 > 0", 1},
      {"1 ^ 3 & 1", 0},
      {"5 & 3 | 8", 9},
      {"6 ^ 3 | 1", 5},
      {"1 + 1 == 2", 1},
      {"1 == 1 && 2 != 3", 1},
      {"0 || 0 && 1", 0},
      {"1 || 0 && 0", 1},
      {"3 < 4 == 1", 1},
      {"1 << 2 + 1", 8},
      {"1 + 2 << 1", 6},
      {"-2 * 3", -6},
      {"- -3", 3},
      {"-(2+3)", -5},
      {"!0", 1},
      {"!5", 0},
      {"!!7", 1},
      {"~0", -1},
      {"~-1", 0},
      {"!0 + 1", 2},
      {"1 <= 1", 1},
      {"2 >= 3", 0},
      {"2 < 1", 0},
      {"-1 < 0", 1},
      {"  \t7\v\f", 7},
      // division and remainder truncate toward zero
      {"-7/2", -3},
      {"-7%2", -1},
      {"7%-2", 1},
      {"7/-2", -3},
      // wrap-around without traps
      {"2147483647+1", INT_MIN},
      {"-2147483647-2", INT_MAX},
      {"65536*65536", 0},
      {"-(-2147483647-1)", INT_MIN},
      {"(-2147483647-1)/-1", INT_MIN},
      {"(-2147483647-1)%-1", 0},
      {"(-2147483647-1)*-1", INT_MIN},
      {"4294967295", -1},
      {"4294967296", 0},
      // shifts use the low byte of the count
      {"1<<31", INT_MIN},
      {"1<<32", 0},
      {"1<<257", 2},
      {"1<<-1", 0},
      {"-1>>40", -1},
      {"8>>40", 0},
      {"-8>>1", -4},
      {"8>>256", 8},
      {"-1<<31", INT_MIN},
      // numbers
      {"0x1F", 31},
      {"0X1a", 26},
      {"017", 15},
      {"10L", 10},
      {"10l", 10},
      {"0xffL", 255},
      {"0", 0},
      {"0x", 0},
      {"0xffffffff", -1},
      {"037777777777", -1},
      {"0x100000001", 1},
      // names left over after expansion are 0
      {"a==0", 1},
      {"abc_9 + 1", 1},
      {"_x", 0},
      // character constants
      {"'a'", 97},
      {"'\\101'", 65},
      {"'\\n'", 10},
      {"'\\b' + '\\f' + '\\r' + '\\t'", 8 + 12 + 13 + 9},
      {"'\\\\'", 92},
      {"'\\''", 39},
      {"'\\x'", 'x'},
      {"'\\0'", 0},
      {"'\\777'", 255},
      {"''", 0},
      {"'\xe9'", 233},
      {"'a", 97},  // the end of the text closes the constant
      {"'\\", 0},
      // the ? and : pair
      {"1 ? 2 : 3", 2},
      {"0 ? 2 : 3", 3},
      {"0 ? 1 : 0 ? 5 : 6", 6},
      {"1 ? 1 : 0 ? 5 : 6", 1},
      {"3 : 4", 3},
      {"1 ? 0 ? 5 : 6 : 7", 5},
      {"1 ? (0 ? 5 : 6) : 7", 6},
      {"0 ? 2 : 3 + 4", 7},
      {"1 + 1 ? 8 : 9", 8},
  };
  for (const valuecase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(value(c.text), c.value);
    EXPECT_EQ(Lex, LEXEND);
    EXPECT_EQ(experror, 0);
    int result = -1;
    std::string out = run(c.text, &result);
    EXPECT_EQ(result, c.value != 0 ? 1 : 0);
    // Only a constant of two or more characters may speak, and it is not tested here.
    EXPECT_EQ(out, "");
  }
}

struct errorcase {
  const char* text;
  int result;
  std::string out;  // the whole output, with CR LF line ends
};

std::string line(const std::string& text) {
  return "Error: " + text + "\r\n";
}
const std::string SYNTAXLINE = line("Expression syntax error in !if statement");
const std::string DIVLINE = line("Division by zero");

// Every message, and which errors are followed by the syntax error of the final check.
TEST_F(EvalifTest, ErrorsAreReportedAndMakeTheConditionFalse) {
  const errorcase cases[] = {
      {"1 2", 0, SYNTAXLINE},
      {"1)", 0, SYNTAXLINE},
      {"", 0, SYNTAXLINE},
      {"   ", 0, SYNTAXLINE},
      {"(1", 0, SYNTAXLINE},
      {"()", 0, SYNTAXLINE + SYNTAXLINE},
      {"1 +", 0, SYNTAXLINE},
      {"+1", 0, SYNTAXLINE + SYNTAXLINE},  // the final check speaks as well
      {"1 * * 2", 0, SYNTAXLINE + SYNTAXLINE},
      {"12ab", 0, SYNTAXLINE},
      {"1 = 1", 0, line("Illegal character in constant expression ' '")},
      {"1 =1", 0, line("Illegal character in constant expression '1'")},
      {"1 =", 0, line(std::string("Illegal character in constant expression '") + '\0' + "'")},
      {"$", 0, line("Illegal character in constant expression '$'")},
      {"1 # 2", 0, line("Illegal character in constant expression '#'")},
      {"\"a\" == \"a\"", 0, line("Illegal character in constant expression '\"'")},
      {"1.5", 0, line("Illegal character in constant expression '.'")},
      {"\xe9", 0, line("Illegal character in constant expression '\xe9'")},
      {"1 + \x80", 0, line("Illegal character in constant expression '\x80'")},
      {"\x7f", 0, line("Illegal character in constant expression '\x7f'")},
      {"\r", 0, line("Illegal character in constant expression '\r'")},
      {"-$", 0, line("Illegal character in constant expression '$'")},
      {"(1 $)", 0, line("Illegal character in constant expression '$'")},
      {"1/0", 0, DIVLINE},
      {"1%0", 0, DIVLINE},
      {"0 && 1/0", 0, DIVLINE},
      {"1 || 1%0", 0, DIVLINE},
      {"1/0 + 2", 0, DIVLINE + SYNTAXLINE},
      {"(1/0)", 0, DIVLINE + SYNTAXLINE},
      {"1/0 + $", 0, DIVLINE + SYNTAXLINE},  // nothing is read after the error
      {"08", 0, line("Illegal octal digit") + SYNTAXLINE},
      {"1 + 09", 0, line("Illegal octal digit") + SYNTAXLINE},
      {"'ab'", 1, line("Character constant too long")},
      {"'abc' == 25185", 1, line("Character constant too long")},
      {"'\xff\xff' == -1", 1, line("Character constant too long")},
      {"'ab' == 1", 0, line("Character constant too long")},
      {"'\\1011' == 12609", 1, line("Character constant too long")},
  };
  for (const errorcase& c : cases) {
    SCOPED_TRACE(c.text);
    int16_t before = errorcount;
    int result = -1;
    std::string out = run(c.text, &result);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(out, c.out);
    int lines = 0;
    for (char ch : c.out) lines += ch == '\n';
    EXPECT_EQ(errorcount - before, lines);
  }
}

TEST_F(EvalifTest, ErrorDoesNotCarryIntoTheNextCondition) {
  int result = -1;
  run("1/0", &result);
  EXPECT_EQ(result, 0);
  run("1", &result);
  EXPECT_EQ(result, 1);
  run("$", &result);
  run("2 > 1", &result);
  EXPECT_EQ(result, 1);
}

// The pair lives from one evaluation to the next: "?" alone chooses from what ":" left.
TEST_F(EvalifTest, ThenElsePairOutlivesAnEvaluation) {
  EXPECT_EQ(value("1 ? 0"), 0);  // 0 at the start of the run
  EXPECT_EQ(value("2 : 0"), 2);
  EXPECT_EQ(thenval, 2);
  EXPECT_EQ(elseval, 0);
  int result = -1;
  run("1 ? 9", &result);
  EXPECT_EQ(result, 1);
  run("0 ? 9", &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(value("0 ? 5 : 6"), 6);
  EXPECT_EQ(value("7 ? 1"), 5);
}

TEST_F(EvalifTest, TraceNamesEachStep) {
  traceflag = 1;
  int result = -1;
  std::string out = run("1+2", &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(out,
            "#if buffer = 1+2\r\n"
            "term = 1 Lex = 1\r\n"
            "expr x = 1 Lex = 1\r\n"
            "term = 2 Lex = 0\r\n"
            "expr x = 2 Lex = 0\r\n"
            "expr y = 2 Lex = 0\r\n"
            "expr x = 3 Lex = 0\r\n");
  out = run("-(1)", &result);
  EXPECT_EQ(out,
            "#if buffer = -(1)\r\n"
            "term = 1 Lex = 25\r\n"
            "expr x = 1 Lex = 25\r\n"
            "term = 1 Lex = 0\r\n"
            "term = -1 Lex = 0\r\n"
            "expr x = -1 Lex = 0\r\n");
}

}  // namespace
}  // namespace dosmake
