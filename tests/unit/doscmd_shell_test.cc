// The command interpreter's line run, its start and the batch line expansion, with its output
// captured: commands that touch no files, statuses, exit, and lines too long.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doscmd/batch.h"
#include "doscmd/env.h"
#include "doscmd/shell.h"
#include "platform/console.h"

namespace doscmd {
namespace {

// Runs one line as the /c line runs it; the output (CR LF ends) and the status.
struct ran {
  std::string out;
  int status;
};
ran run(const std::string& line) {
  std::string out;
  dosmake::concapture(&out);
  std::vector<char> buf(line.begin(), line.end());
  buf.push_back(0);
  int status = runcommand(buf.data(), nullptr, false);
  dosmake::concapture(nullptr);
  return {out, status};
}

TEST(Runcommand, LinesWithoutFiles) {
  struct {
    const char* line;
    const char* out;
    int status;
  } rows[] = {
      {"echo hi  there", "hi  there\r\n", 0},
      {"@ @echo quiet", "quiet\r\n", 0},
      {"echo.", "\r\n", 0},
      {"echo.  two", "  two\r\n", 0},
      {"if a==a echo same", "same\r\n", 0},
      {"if not a==a echo same", "", 0},
      {"if \"a\"==a echo same", "", 0},
      {"if errorlevel 0 echo zero", "zero\r\n", 0},
      {"if exist", "Syntax error\r\n", 1},
      {"if a==", "Syntax error\r\n", 1},
      {"for %v in (1,2;3) do @echo [%v]", "[1]\r\n[2]\r\n[3]\r\n", 0},
      {"for %%v in (1) do @echo %%v", "Syntax error\r\n", 1},
      {"for %v in (1) do", "Syntax error\r\n", 1},
      {"exit 300", "", 44},
      {"exit 99999999999999999999", "", 255},  // 10^20 - 1 modulo 256
      {"exit -1", "Syntax error\r\n", 1},
      {"rem anything | at all > x", "", 0},
      {"set =x", "Syntax error\r\n", 1},
      {"rd", "Required parameter missing\r\n", 1},
      {"vol /?", "Shows the volume label.\r\n\r\nVOL\r\n", 0},
      {"echo a | ", "Syntax error\r\n", 1},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.line);
    shellreset();
    ran got = run(r.line);
    EXPECT_EQ(got.out, r.out);
    EXPECT_EQ(got.status, r.status);
  }
}

TEST(Runcommand, StatusAndErrorlevel) {
  // A failing built-in sets both; a working one leaves errorlevel; a false if leaves both.
  EXPECT_EQ(run("set =x").status, 1);
  EXPECT_EQ(errorlevel, 1);
  EXPECT_EQ(run("echo ok").status, 0);
  EXPECT_EQ(errorlevel, 1);
  EXPECT_EQ(run("if errorlevel 1 echo still").out, "still\r\n");
  EXPECT_EQ(run("set =x").status, 1);
  EXPECT_EQ(run("if a==b echo no").status, 1);
  // exit ends everything after it.
  EXPECT_FALSE(stopping);
  EXPECT_EQ(run("exit 4").status, 4);
  EXPECT_TRUE(stopping);
  shellreset();
  EXPECT_FALSE(stopping);
  EXPECT_EQ(errorlevel, 0);
  // A budget of commands runs that many and then stops the run with status 1.
  commandsleft = 3;  // the for counts, and each command it runs
  EXPECT_EQ(run("echo one").out, "one\r\n");
  EXPECT_EQ(run("for %v in (a b c) do @echo %v").out, "a\r\n");
  EXPECT_TRUE(stopping);
  EXPECT_EQ(laststatus, 1);
  EXPECT_EQ(run("echo never").out, "");
  shellreset();
  EXPECT_EQ(commandsleft, -1);
}

// The interpreter's start with its argument vector.
ran start(std::vector<std::string> args) {
  args.insert(args.begin(), "doscmd");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  char* envp[] = {nullptr};
  std::string out;
  dosmake::concapture(&out);
  int status = interpreter(static_cast<int>(args.size()), argv.data(), envp);
  dosmake::concapture(nullptr);
  return {out, status};
}

TEST(Interpreter, TheCommandLine) {
  struct {
    std::vector<std::string> args;
    std::string out;
    int status;
  } rows[] = {
      {{"/c", "echo", "a b", ""}, "\"a b\" \"\"\r\n", 0},
      {{"/C", "echo x \t "}, "x\r\n", 0},
      {{"/cexit", "7"}, "", 7},
      {{"/x"}, "Invalid switch - /x\r\n", 1},
      {{"/c", "echo", std::string(16395, 'y')}, std::string(16395, 'y') + "\r\n", 0},
      {{"/c", "echo", std::string(16396, 'y')}, "Line too long\r\n", 1},
      {{"/c", "echo " + std::string(16395, 'y') + std::string(100, ' ')},
       std::string(16395, 'y') + "\r\n",
       0},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.args[0]);
    shellreset();
    ran got = start(r.args);
    EXPECT_EQ(got.out, r.out);
    EXPECT_EQ(got.status, r.status);
  }
  ran help = start({"/?"});
  EXPECT_EQ(help.out.substr(0, 40), "Starts the doscmd command interpreter.\r\n");
  EXPECT_EQ(help.status, 0);
}

TEST(Expandline, ParametersVariablesAndLength) {
  char* env[] = {const_cast<char*>("Name=value"), const_cast<char*>("BIG=0123456789"), nullptr};
  envinit(env);
  batch* b = new batch{};
  char p0[] = "run", p1[] = "one", p2[] = "\"two words\"";
  b->params[0] = p0;
  b->params[1] = p1;
  b->params[2] = p2;
  b->nparams = 3;
  struct {
    std::string line;
    int shift;
    std::string out;
    bool fits;
  } rows[] = {
      {"%0 %1 %2 [%3]", 0, "run one \"two words\" []", true},
      {"%0 %1", 1, "one \"two words\"", true},
      {"100%% %%a %name% %NAME% [%none%] 50% off", 0, "100% %a value value [] 50 off", true},
      {"[%]", 0, "[]", true},  // a % that opens nothing goes
      {std::string(16400, 'x'), 0, std::string(16400, 'x'), true},
      {std::string(16399, 'x') + "%1", 0, std::string(16399, 'x') + "o", false},
      {std::string(16390, 'x') + "%big%", 0, std::string(16390, 'x') + "0123456789", true},
      {std::string(16391, 'x') + "%big%", 0, std::string(16391, 'x') + "012345678", false},
  };
  char* out = new char[linemax];
  for (auto& r : rows) {
    SCOPED_TRACE(r.line.substr(0, 40));
    b->shift = r.shift;
    EXPECT_EQ(expandline(r.line.c_str(), b, out), r.fits);
    EXPECT_EQ(std::string(out), r.out);
  }
  delete[] out;
  delete b;
}

TEST(Environment, NamesAndValues) {
  char* env[] = {const_cast<char*>("Path=/bin"), const_cast<char*>("PATH=/usr/bin"),
                 const_cast<char*>("lower=1"), nullptr};
  envinit(env);
  EXPECT_STREQ(envget("PATH"), "/usr/bin");  // the exact name first
  EXPECT_STREQ(envget("Path"), "/bin");
  EXPECT_STREQ(envget("LOWER"), "1");  // else any case
  EXPECT_EQ(envget("none"), nullptr);
  EXPECT_TRUE(envset("LOWER", "2"));
  EXPECT_STREQ(envget("lower"), "2");
  EXPECT_TRUE(envset("lower", ""));  // an empty value removes it
  EXPECT_EQ(envget("lower"), nullptr);
  // The table is of fixed size: when it is full a new name is refused, a known one replaced.
  bool full = false;
  for (int i = 0; i < 2000 && !full; ++i) full = !envset(("V" + std::to_string(i)).c_str(), "x");
  EXPECT_TRUE(full);
  EXPECT_TRUE(envset("PATH", "/sbin"));
  EXPECT_STREQ(envget("PATH"), "/sbin");
  envinit(nullptr);
  EXPECT_EQ(shellenv()[0], nullptr);
}

}  // namespace
}  // namespace doscmd
