// The command interpreter end to end: each built-in command working and failing, wildcards,
// batch files with parameters, labels, conditions, errorlevel and redirection, and the make
// handing its commands to the interpreter found beside it.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <cstring>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// Programs a batch file can run, found in the current directory as NAME.exe.
const std::vector<file> tools = {
    tool("ret"), tool("show"),
    tool("intr"),  // ends itself as a Ctrl-C would
};

// A program that reads standard input, for pipes.
const file upper = tool("upper");

// Why rows need a POSIX host.
const char* const FULLDISK = "a full disk is /dev/full, a Linux device";

// The arguments of "doscmd /c LINE" as the make's launch passes them: the line split at blanks.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out = {"/c"};
  size_t pos = 0;
  while (pos < line.size()) {
    size_t end = line.find(' ', pos);
    if (end == std::string::npos) end = line.size();
    if (end > pos) out.push_back(line.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

// What "set" lists: on Windows the environment also holds what the host (and Wine) add, so the
// listing is the environment the interpreter received, with the harness's COMSPEC in it.
std::string listing(const std::string& posix) {
  return emulator().empty() ? posix : "{env}";
}

// A path with its links resolved, as the running program sees it.
std::string real(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? buf : path;
}

// The date and time columns of a dir line for a file time: "09-09-01   1:46a".
std::string dirtime(std::time_t t) {
  struct tm tm;
  localtime_r(&t, &tm);
  int h12 = tm.tm_hour % 12 ? tm.tm_hour % 12 : 12;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%02d  %2d:%02d%c", tm.tm_mon + 1, tm.tm_mday,
                tm.tm_year % 100, h12, tm.tm_min, tm.tm_hour < 12 ? 'a' : 'p');
  return buf;
}

const std::vector<file> two = {{"a.c", "aa\r\n", T0}, {"b.c", "bbb\r\n", T0}};

TEST(Doscmd, CommandsThatTouchNoFiles) {
  row rows[] = {
      {.prog = "doscmd", .args = words("echo hello world"), .out = crlf("hello world\n")},
      {.prog = "doscmd", .args = words("echo"), .out = crlf("ECHO is on\n")},
      {.prog = "doscmd", .args = words("echo."), .out = crlf("\n")},
      {.prog = "doscmd", .args = words("echo.text"), .out = crlf("text\n")},
      {.prog = "doscmd", .args = words("echo off")},
      {.prog = "doscmd", .args = words("rem nothing > out.txt"), .absent = {"out.txt"}},
      {.prog = "doscmd", .args = words("ver"), .out = crlf("\ndoscmd Version 1.0\n\n")},
      {.prog = "doscmd", .args = words("vol"), .out = crlf("\n Volume has no label\n")},
      {.prog = "doscmd",
       .args = words("vol d:"),
       .out = crlf("Invalid drive specified\n"),
       .status = 1},
      {.prog = "doscmd", .args = words("break"), .out = crlf("BREAK is off\n")},
      {.prog = "doscmd", .args = words("break on")},
      {.prog = "doscmd",
       .args = words("break maybe"),
       .out = crlf("Must specify ON or OFF\n"),
       .status = 1},
      {.prog = "doscmd", .args = words("verify"), .out = crlf("VERIFY is off\n")},
      {.prog = "doscmd", .args = words("verify off")},
      {.prog = "doscmd",
       .args = words("verify 1"),
       .out = crlf("Must specify ON or OFF\n"),
       .status = 1},
      {.prog = "doscmd", .args = words("cls"), .out = crlf("\x1b[2J\x1b[H")},
      {.prog = "doscmd", .args = words("ctty con")},
      {.prog = "doscmd",
       .args = words("ctty"),
       .out = crlf("Required parameter missing\n"),
       .status = 1},
      {.prog = "doscmd", .args = words("ctty aux"), .out = crlf("Invalid device\n"), .status = 1},
      // The clock can be read, never set.
      {.prog = "doscmd",
       .args = words("date 12-25-2026"),
       .out = crlf("The system date cannot be set from here\n"),
       .status = 1},
      {.prog = "doscmd",
       .args = words("time 12:00"),
       .out = crlf("The system time cannot be set from here\n"),
       .status = 1},
      // The environment is the one received: PATH, and COMSPEC added at the start.
      {.prog = "doscmd",
       .args = words("set"),
       .env = {"PATH=p"},
       .out = listing(crlf("PATH=p\nCOMSPEC=" + real(program("doscmd")) + "\n"))},
      // A variable longer than any buffer of output is shown whole, with its line end.
      {.prog = "doscmd",
       .args = words("set"),
       .env = {"PATH=p", "BIG=" + std::string(9000, 'x')},
       .out = listing(crlf("PATH=p\nBIG=" + std::string(9000, 'x') +
                           "\nCOMSPEC=" + real(program("doscmd")) + "\n"))},
      {.prog = "doscmd", .args = words("set =x"), .out = crlf("Syntax error\n"), .status = 1},
      {.prog = "doscmd", .args = words("set novalue"), .out = crlf("Syntax error\n"), .status = 1},
      {.prog = "doscmd",
       .args = words("path"),
       .env = {"PATH=c:\\bin;c:\\dos"},
       .out = crlf("PATH=c:\\bin;c:\\dos\n")},
      {.prog = "doscmd", .args = words("prompt $p$g")},
      // if exist sees files only; dir\nul asks for the directory.
      {.files = {{"sub/deeper/x", ""}}, .prog = "doscmd", .args = words("if exist sub echo yes")},
      {.files = {{"sub/deeper/x", ""}},
       .prog = "doscmd",
       .args = words("if exist sub\\*.* echo yes")},
      {.files = {{"sub/deeper/x", ""}},
       .prog = "doscmd",
       .args = words("if exist sub\\deeper\\x echo yes"),
       .out = crlf("yes\n")},
      {.files = {{"sub/deeper/x", ""}},
       .prog = "doscmd",
       .args = words("if exist sub\\nul echo yes"),
       .out = crlf("yes\n")},
      // A directory named like a batch file is passed over: the program of that name runs.
      {.files = {{"ret.bat/x", ""}}, .prog = "doscmd", .args = words("ret 3"), .status = 3},
      {.files = {{"sub.bat/x", ""}},
       .prog = "doscmd",
       .args = words("sub"),
       .out = crlf("Bad command or file name\n"),
       .status = 1},
      {.prog = "doscmd",
       .args = words("for %a in (x) do echo %a"),
       .out = crlf("\n{dir}>echo x\nx\n")},
      {.prog = "doscmd", .args = words("for %a in (x) do @echo %a"), .out = crlf("x\n")},
      // No command of that name: not a built-in, batch file or program.
      {.prog = "doscmd",
       .args = words("nosuch x"),
       .out = crlf("Bad command or file name\n"),
       .status = 1},
  };
  for (const row& r : rows) check(r, tools);
}

TEST(Doscmd, TheSwitch) {
  sandbox box;
  struct {
    std::vector<std::string> args;
    std::string out;
    int status;
  } rows[] = {
      {{"/cver"}, "\r\ndoscmd Version 1.0\r\n\r\n", 0},
      {{"/C", "echo", "hi"}, "hi\r\n", 0},
      // A whole command line may come as one argument; later words keep their blanks quoted.
      {{"/c", "echo a  b", "c d"}, "a  b \"c d\"\r\n", 0},
      {{"-c", "ver"}, "Invalid switch - -c\r\n", 1},
      // An empty word comes back as "", so a batch file still counts it as a parameter.
      {{"/c", "echo", "", "two", ""}, "\"\" two \"\"\r\n", 0},
      {{"/c", "run", "", "two"}, "[\"\"] [two]\r\n", 0},
      // A line up to 16,400 characters runs; a longer one is refused rather than cut. The
      // blanks at its end go first.
      {{"/c", "echo", std::string(16395, 'x')}, std::string(16395, 'x') + "\r\n", 0},
      {{"/c", "echo " + std::string(16395, 'x') + "   "}, std::string(16395, 'x') + "\r\n", 0},
      {{"/c", "echo", std::string(16396, 'x')}, "Line too long\r\n", 1},
      {{"/c", "echo", std::string(16390, 'x'), ">out.txt"}, "Line too long\r\n", 1},
      {{"/cecho " + std::string(16396, 'x')}, "Line too long\r\n", 1},
      {{"/c", "echo hi  \t "}, "hi\r\n", 0},
  };
  box.write("run.bat", "@echo [%1] [%2]\n");
  for (const auto& r : rows) {
    result got = box.runprog(program("doscmd"), r.args);
    EXPECT_EQ(got.out, r.out);
    EXPECT_EQ(got.status, r.status);
  }
  EXPECT_FALSE(box.exists("out.txt"));
}

// Without /c the commands come from standard input, each after the prompt: a line too long is
// refused and the next one read; exit ends it with its status.
TEST(Doscmd, CommandsFromStandardInput) {
  sandbox box;
  struct {
    std::string input;
    std::string out;
    int status;
  } rows[] = {
      {"echo hi\n" + std::string(16401, 'x') + "\necho after\nexit 3\necho never\n",
       ">hi\r\n\r\n>Line too long\r\n\r\n>after\r\n\r\n>", 3},
      {"echo " + std::string(16395, 'x') + "\n", ">" + std::string(16395, 'x') + "\r\n\r\n>", 0},
      {"type nofile\n", ">File not found - nofile\r\n\r\n>", 1},
  };
  for (const auto& r : rows) {
    result got = box.runprog(program("doscmd"), {}, {"PROMPT=$g"}, r.input);
    EXPECT_EQ(got.out, r.out);
    EXPECT_EQ(got.status, r.status);
  }
}

TEST(Doscmd, DateAndTimeShowTheClock) {
  sandbox box;
  result date = box.runprog(program("doscmd"), {"/c", "date"});
  std::time_t now = std::time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  char want[64];
  std::snprintf(want, sizeof want, "Current date is %s %02d-%02d-%04d\r\n", days[tm.tm_wday],
                tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
  EXPECT_EQ(date.out, want);
  EXPECT_EQ(date.status, 0);
  result time = box.runprog(program("doscmd"), {"/c", "time"});
  EXPECT_TRUE(std::regex_match(
      time.out, std::regex("Current time is [ 1][0-9]:[0-5][0-9]:[0-5][0-9]\\.[0-9][0-9][ap]\r\n")))
      << time.out;
  EXPECT_EQ(time.status, 0);
}

TEST(Doscmd, DirectoriesAndTypes) {
  const std::vector<file> sub = {{"sub/f.txt", "in sub\r\n", T0}};
  row rows[] = {
      {.prog = "doscmd", .args = words("md new"), .present = {"new"}},
      {.prog = "doscmd", .args = words("mkdir new"), .present = {"new"}},
      {.prog = "doscmd",
       .args = words("md"),
       .out = crlf("Required parameter missing\n"),
       .status = 1},
      {.files = sub,
       .prog = "doscmd",
       .args = words("md sub"),
       .out = crlf("Unable to create directory\n"),
       .status = 1},
      {.prog = "doscmd",
       .args = words("md no\\new"),
       .out = crlf("Unable to create directory\n"),
       .status = 1,
       .absent = {"no"}},
      // A name ending in a dot has no extension: NEW. is NEW.
      {.prog = "doscmd", .args = words("md dir."), .present = {"dir"}, .absent = {"dir."}},
      {.prog = "doscmd", .args = words("echo hi > out."), .present = {"out"}, .absent = {"out."}},
      {.files = sub,
       .prog = "doscmd",
       .args = words("copy sub\\f.txt new."),
       .out = crlf("        1 file(s) copied\n"),
       .present = {"new"},
       .absent = {"new."}},
      {.files = sub,
       .prog = "doscmd",
       .args = words("copy sub\\f.txt+sub\\f.txt new."),
       .out = crlf("sub\\f.txt\nsub\\f.txt\n        1 file(s) copied\n"),
       .present = {"new"},
       .absent = {"new."}},
      {.files = {{"new", "n", T0}, {"sub/x", ""}},
       .prog = "doscmd",
       .args = words("copy new. sub."),
       .out = crlf("        1 file(s) copied\n"),
       .present = {"sub/new"},
       .absent = {"sub."}},
      {.prog = "doscmd",
       .args = words("md aux"),
       .out = crlf("Unable to create directory\n"),
       .status = 1,
       .absent = {"aux"}},
      {.prog = "doscmd",
       .args = words("md lpt1.dir"),
       .out = crlf("Unable to create directory\n"),
       .status = 1,
       .absent = {"lpt1.dir"}},
      {.prog = "doscmd", .args = words("cd"), .out = crlf("{dir}\n")},
      {.files = sub, .prog = "doscmd", .args = words("cd SUB")},
      {.prog = "doscmd",
       .args = words("chdir nosuch"),
       .out = crlf("Invalid directory\n"),
       .status = 1},
      {.prog = "doscmd",
       .args = words("cd a b"),
       .out = crlf("Too many parameters - b\n"),
       .status = 1},
      {.files = sub, .prog = "doscmd", .args = words("type sub\\F.TXT"), .out = crlf("in sub\n")},
      {.prog = "doscmd",
       .args = words("type"),
       .out = crlf("Required parameter missing\n"),
       .status = 1},
      {.prog = "doscmd",
       .args = words("type nofile"),
       .out = crlf("File not found - nofile\n"),
       .status = 1},
      // A Ctrl-Z ends the text.
      {.files = {{"z.txt",
                  "before\r\n\x1a"
                  "after\r\n\x1a"}},
       .prog = "doscmd",
       .args = words("type z.txt"),
       .out = crlf("before\n")},
      {.prog = "doscmd", .args = words("type con"), .input = "typed\r\n", .out = crlf("typed\n")},
      {.prog = "doscmd", .args = words("type nul")},
      // The ports are there by name but this host has none: what goes to them is discarded and
      // reading one gives nothing.
      {.prog = "doscmd", .args = words("echo hi > prn"), .absent = {"prn"}},
      {.prog = "doscmd", .args = words("echo hi >> LPT1"), .absent = {"LPT1", "lpt1"}},
      {.files = sub,
       .prog = "doscmd",
       .args = words("copy sub\\f.txt com4.txt"),
       .out = crlf("        1 file(s) copied\n"),
       .absent = {"com4.txt"}},
      {.prog = "doscmd", .args = words("type aux")},
      {.prog = "doscmd",
       .args = words("copy lpt3 x.txt"),
       .out = crlf("        1 file(s) copied\n"),
       .present = {"x.txt"}},
      {.prog = "doscmd", .args = words("echo hi > com5"), .present = {"com5"}},
      {.files = {{"sub/lpt9.txt", "x\r\n"}},
       .prog = "doscmd",
       .args = words("copy sub\\lpt9.txt com6"),
       .out = crlf("        1 file(s) copied\n"),
       .after = {{"com6", "x\r\n"}, {"sub/lpt9.txt", "x\r\n"}}},
      {.prog = "doscmd", .args = words("if exist prn echo yes"), .out = crlf("yes\n")},
      // A directory cannot be read as input: nothing runs.
      {.files = sub,
       .prog = "doscmd",
       .args = words("show x < sub"),
       .out = crlf("File not found\n"),
       .status = 1},
      {.files = sub,
       .prog = "doscmd",
       .args = words("copy con x.txt < sub"),
       .out = crlf("File not found\n"),
       .status = 1,
       .absent = {"x.txt"}},
      {.files = two,
       .prog = "doscmd",
       .args = words("type *.c"),
       .out = crlf("Invalid filename or file not found\n"),
       .status = 1},
      {.files = sub,
       .prog = "doscmd",
       .args = words("type sub"),
       .out = crlf("Access denied\n"),
       .status = 1},
  };
  for (const row& r : rows) check(r, tools);
}

TEST(Doscmd, CopyDeleteRename) {
  const std::vector<file> ztext = {{"z.txt", "one\r\n\x1atwo\r\n", T0}, {"b.c", "bbb\r\n", T0}};
  const std::vector<file> objs = {
      {"a.obj", "A", T0}, {"b.obj", "B", T0}, {"main.c", "", T0}, {"lib/keep.txt", "", T0}};
  row rows[] = {
      {.files = two,
       .prog = "doscmd",
       .args = words("copy a.c d.c"),
       .out = crlf("        1 file(s) copied\n"),
       .present = {"a.c", "d.c"}},
      {.files = objs,
       .prog = "doscmd",
       .args = words("copy *.obj lib"),
       .out = crlf("a.obj\nb.obj\n        2 file(s) copied\n"),
       .present = {"lib/a.obj", "lib/b.obj", "a.obj"},
       .absent = {"lib/main.c"}},
      {.files = two,
       .prog = "doscmd",
       .args = words("copy *.c *.bak"),
       .out = crlf("a.c\nb.c\n        2 file(s) copied\n"),
       .present = {"a.bak", "b.bak"}},
      {.files = two,
       .prog = "doscmd",
       .args = words("copy a.c+b.c ab.txt"),
       .out = crlf("a.c\nb.c\n        1 file(s) copied\n"),
       .present = {"ab.txt"}},
      // A directory as the source stands for its files, joined when the destination is a file.
      {.files = {{"sub/x.txt", "x\r\n", T0}, {"sub/y.txt", "y\r\n", T0}, {"j.txt", "old", T0}},
       .prog = "doscmd",
       .args = words("copy sub j.txt"),
       .out = crlf("sub\\x.txt\nsub\\y.txt\n        1 file(s) copied\n"),
       .after = {{"j.txt", "x\r\ny\r\n\x1a"}}},
      // A destination that cannot be written whole is removed and not counted.
      {.posix = FULLDISK,
       .files = two,
       .setup = "ln -s /dev/full full.txt",
       .prog = "doscmd",
       .args = words("copy a.c full.txt"),
       .out = crlf("Insufficient disk space\n        0 file(s) copied\n"),
       .status = 1,
       .absent = {"full.txt"}},
      {.posix = FULLDISK,
       .files = two,
       .setup = "ln -s /dev/full full.txt",
       .prog = "doscmd",
       .args = words("copy a.c+b.c full.txt"),
       .out = crlf("a.c\nInsufficient disk space\n        0 file(s) copied\n"),
       .status = 1,
       .absent = {"full.txt"}},
      // A destination that is the first source keeps its bytes; no endless host device is read.
      {.posix = FULLDISK,
       .files = two,
       .setup = "ln -s /dev/full full.txt",
       .prog = "doscmd",
       .args = words("copy full.txt+a.c"),
       .out = crlf("full.txt\na.c\nInsufficient disk space\n        0 file(s) copied\n"),
       .status = 1,
       .present = {"full.txt"}},
      {.posix = FULLDISK,
       .files = two,
       .setup = "mkdir d && ln -s /dev/full d/b.c",
       .prog = "doscmd",
       .args = words("copy *.c d"),
       .out = crlf("a.c\nb.c\nInsufficient disk space\n        1 file(s) copied\n"),
       .status = 1,
       .absent = {"d/b.c"},
       .after = {{"d/a.c", "aa\r\n"}}},
      {.posix = FULLDISK,
       .setup = "ln -s /dev/full full.txt",
       .prog = "doscmd",
       .args = words("copy con full.txt"),
       .input = "typed\r\n",
       .out = crlf("Insufficient disk space\n        0 file(s) copied\n"),
       .status = 1,
       .absent = {"full.txt"}},
      // A joined copy is a text copy: each source up to its Ctrl-Z, one Ctrl-Z at the end. /b
      // copies the bytes; a copy of one file is binary unless /a makes it text.
      {.files = ztext,
       .prog = "doscmd",
       .args = words("copy z.txt+b.c zb.txt"),
       .out = crlf("z.txt\nb.c\n        1 file(s) copied\n"),
       .after = {{"zb.txt", "one\r\nbbb\r\n\x1a"}}},
      {.files = ztext,
       .prog = "doscmd",
       .args = words("copy z.txt+b.c"),
       .out = crlf("z.txt\nb.c\n        1 file(s) copied\n"),
       .after = {{"z.txt", "one\r\nbbb\r\n\x1a"}}},
      {.files = ztext,
       .prog = "doscmd",
       .args = words("copy /b z.txt+b.c zb.txt"),
       .out = crlf("z.txt\nb.c\n        1 file(s) copied\n"),
       .after = {{"zb.txt", "one\r\n\x1atwo\r\nbbb\r\n"}}},
      {.files = ztext,
       .prog = "doscmd",
       .args = words("copy z.txt+b.c /b zb.txt"),
       .out = crlf("z.txt\nb.c\n        1 file(s) copied\n"),
       .after = {{"zb.txt", "one\r\nbbb\r\n"}}},
      {.files = ztext,
       .prog = "doscmd",
       .args = words("copy z.txt y.txt"),
       .out = crlf("        1 file(s) copied\n"),
       .after = {{"y.txt", "one\r\n\x1atwo\r\n"}}},
      {.files = ztext,
       .prog = "doscmd",
       .args = words("copy /a z.txt y.txt"),
       .out = crlf("        1 file(s) copied\n"),
       .after = {{"y.txt", "one\r\n\x1a"}}},
      // What comes from the console is text too: it ends at a Ctrl-Z, and the file with one.
      {.prog = "doscmd",
       .args = words("copy con x.txt"),
       .input = "typed\r\n\x1aleft\r\n",
       .out = crlf("        1 file(s) copied\n"),
       .after = {{"x.txt", "typed\r\n\x1a"}}},
      {.prog = "doscmd",
       .args = words("copy con x.txt"),
       .input = "typed\r\n",
       .out = crlf("        1 file(s) copied\n"),
       .after = {{"x.txt", "typed\r\n\x1a"}}},
      {.prog = "doscmd",
       .args = words("copy /b con x.txt"),
       .input = "a\x1a"
                "b",
       .out = crlf("        1 file(s) copied\n"),
       .after = {{"x.txt",
                  "a\x1a"
                  "b"}}},
      {.prog = "doscmd",
       .args = words("copy"),
       .out = crlf("Required parameter missing\n"),
       .status = 1},
      {.prog = "doscmd",
       .args = words("copy nofile x"),
       .out = crlf("File not found - nofile\n        0 file(s) copied\n"),
       .status = 1,
       .absent = {"x"}},
      {.files = two,
       .prog = "doscmd",
       .args = words("copy a.c a.c"),
       .out = crlf("File cannot be copied onto itself\n        0 file(s) copied\n"),
       .status = 1},
      {.files = two,
       .prog = "doscmd",
       .args = words("copy a.c b.c c.c"),
       .out = crlf("Too many parameters - c.c\n"),
       .status = 1},
      {.files = two,
       .prog = "doscmd",
       .args = words("copy /q a.c d.c"),
       .out = crlf("Invalid switch - /q\n"),
       .status = 1,
       .absent = {"d.c"}},
      {.files = objs,
       .prog = "doscmd",
       .args = words("del a.obj"),
       .present = {"b.obj"},
       .absent = {"a.obj"}},
      {.files = objs,
       .prog = "doscmd",
       .args = words("erase *.obj"),
       .present = {"main.c"},
       .absent = {"a.obj", "b.obj"}},
      {.files = objs,
       .prog = "doscmd",
       .args = words("del LIB\\KEEP.TXT"),
       .present = {"lib"},
       .absent = {"lib/keep.txt"}},
      {.prog = "doscmd",
       .args = words("del"),
       .out = crlf("Required parameter missing\n"),
       .status = 1},
      {.prog = "doscmd", .args = words("del nofile"), .out = crlf("File not found\n"), .status = 1},
      {.files = two,
       .prog = "doscmd",
       .args = words("del *.zzz"),
       .out = crlf("File not found\n"),
       .status = 1},
      // Every file of a directory goes only after a yes; no answer is a no.
      {.files = two,
       .prog = "doscmd",
       .args = words("del *.*"),
       .input = "n\n",
       .out = crlf("All files in directory will be deleted!\nAre you sure (Y/N)?\n"),
       .present = {"a.c", "b.c"}},
      {.files = two,
       .prog = "doscmd",
       .args = words("del *.*"),
       .out = crlf("All files in directory will be deleted!\nAre you sure (Y/N)?\n"),
       .present = {"a.c", "b.c"}},
      {.files = two,
       .prog = "doscmd",
       .args = words("del *.*"),
       .input = "x\ny\n",
       .out = crlf(
           "All files in directory will be deleted!\nAre you sure (Y/N)?\nAre you sure (Y/N)?\n"),
       .absent = {"a.c", "b.c", exe("intr"), exe("ret"), exe("show")}},
      // Any pattern that takes every 8.3 name asks the same.
      {.files = two,
       .prog = "doscmd",
       .args = words("del *.???"),
       .out = crlf("All files in directory will be deleted!\nAre you sure (Y/N)?\n"),
       .present = {"a.c", "b.c"}},
      {.files = two,
       .prog = "doscmd",
       .args = words("del ????????.???"),
       .out = crlf("All files in directory will be deleted!\nAre you sure (Y/N)?\n"),
       .present = {"a.c", "b.c"}},
      {.files = two,
       .prog = "doscmd",
       .args = words("del ?*.*"),
       .out = crlf("All files in directory will be deleted!\nAre you sure (Y/N)?\n"),
       .present = {"a.c", "b.c"}},
      {.files = two, .prog = "doscmd", .args = words("del ???????.*"), .absent = {"a.c", "b.c"}},
      {.files = two, .prog = "doscmd", .args = words("del *.??"), .absent = {"a.c", "b.c"}},
      {.files = two,
       .prog = "doscmd",
       .args = words("del /p /P /p /p /p /p /p /p /p /p a.c"),
       .input = "n\n",
       .out = crlf("a.c,    Delete (Y/N)?\n"),
       .present = {"a.c"}},
      {.files = two,
       .prog = "doscmd",
       .args = words("ren a.c z.c"),
       .present = {"z.c"},
       .absent = {"a.c"}},
      {.files = two,
       .prog = "doscmd",
       .args = words("ren a.c .x"),
       .out = crlf("Duplicate file name or file not found\n"),
       .status = 1,
       .present = {"a.c"}},
      {.files = two,
       .prog = "doscmd",
       .args = words("rename *.c *.txt"),
       .present = {"a.txt", "b.txt"},
       .absent = {"a.c", "b.c"}},
      {.files = two, .prog = "doscmd", .args = words("ren ?.c ?x.h"), .present = {"ax.h", "bx.h"}},
      {.files = two,
       .prog = "doscmd",
       .args = words("ren a.c"),
       .out = crlf("Required parameter missing\n"),
       .status = 1},
      {.prog = "doscmd",
       .args = words("ren nofile x"),
       .out = crlf("Duplicate file name or file not found\n"),
       .status = 1},
      {.files = two,
       .prog = "doscmd",
       .args = words("ren a.c b.c"),
       .out = crlf("Duplicate file name or file not found\n"),
       .status = 1,
       .present = {"a.c", "b.c"}},
      {.files = two,
       .prog = "doscmd",
       .args = words("ren a.c sub\\z.c"),
       .out = crlf("Invalid parameter\n"),
       .status = 1,
       .present = {"a.c"}},
      // A device is in every directory, and a file's own name is taken; letter case alone
      // is a change.
      {.files = two,
       .prog = "doscmd",
       .args = words("ren a.c con"),
       .out = crlf("Duplicate file name or file not found\n"),
       .status = 1,
       .present = {"a.c"},
       .absent = {"con"}},
      {.files = two,
       .prog = "doscmd",
       .args = words("ren a.c NUL"),
       .out = crlf("Duplicate file name or file not found\n"),
       .status = 1,
       .present = {"a.c"},
       .absent = {"NUL"}},
      {.files = two,
       .prog = "doscmd",
       .args = words("ren a.c prn.txt"),
       .out = crlf("Duplicate file name or file not found\n"),
       .status = 1,
       .present = {"a.c"},
       .absent = {"prn.txt"}},
      {.files = two,
       .prog = "doscmd",
       .args = words("ren a.c a.c"),
       .out = crlf("Duplicate file name or file not found\n"),
       .status = 1,
       .present = {"a.c"}},
      {.files = two,
       .prog = "doscmd",
       .args = words("ren A.C a.c"),
       .out = crlf("Duplicate file name or file not found\n"),
       .status = 1,
       .present = {"a.c"}},
      {.posix = "Wine keeps the name of a rename that changes only its letter case",
       .files = two,
       .prog = "doscmd",
       .args = words("ren a.c A.C"),
       .present = {"A.C"},
       .absent = {"a.c"}},
  };
  for (const row& r : rows) check(r, tools);
}

// comp and fc: equal, different and missing files, with their switches, the question comp asks
// at its end, and sets of files named by a pattern or a directory.
TEST(Doscmd, FileComparisons) {
  const std::vector<file> texts = {
      {"a.txt", "one\r\ntwo\r\nthree\r\n"},
      {"same.txt", "one\r\ntwo\r\nthree\r\n"},
      {"lf.txt", "one\ntwo\nthree\n"},
      {"case.txt", "ONE\r\ntwo\r\nthree\r\n"},
      {"blank.txt", "one\r\n  two \t\r\nthree\r\n"},
      {"six.txt", "abcdef"},
      {"six2.txt", "abXdeY"},
      {"n.tmp", "n\r\n"},
  };
  const std::string more = "\nCompare more files (Y/N) ?\n";
  const std::vector<file> nums = {{"n1.txt", "1\n2\n3\n4\n5\n6\n7\n"},
                                  {"n2.txt", "1\n2\nX\n4\n5\n6\n7\n"},
                                  {"n3.txt", "1\n2\n3\n4\n5\n6\n7\n8\n"},
                                  {"n4.txt", "1\n2\nX\nY\nZ\n6\n7\n"},
                                  {"tab.txt", "1\n2\n\tx\n4\n5\n6\n7\n"},
                                  {"x.obj", "AB"},
                                  {"y.obj", "AC"},
                                  {"z.obj", "ACDE"},
                                  {"abc.txt", "a\nb\nc\n"},
                                  {"xyz.txt", "x\ny\nz\n"}};
  row rows[] = {
      // comp: the bytes, all of them.
      {.files = texts,
       .prog = "doscmd",
       .args = words("comp a.txt same.txt"),
       .out = crlf("Comparing a.txt and same.txt...\nFiles compare OK\n" + more)},
      {.files = texts,
       .prog = "doscmd",
       .args = words("comp six.txt six2.txt"),
       .out = crlf("Comparing six.txt and six2.txt...\nCompare error at OFFSET 2\nfile1 = 63\n"
                   "file2 = 58\nCompare error at OFFSET 5\nfile1 = 66\nfile2 = 59\n" +
                   more),
       .status = 1},
      {.files = texts,
       .prog = "doscmd",
       .args = words("comp six.txt six2.txt /d"),
       .out = crlf("Comparing six.txt and six2.txt...\nCompare error at OFFSET 2\nfile1 = 99\n"
                   "file2 = 88\nCompare error at OFFSET 5\nfile1 = 102\nfile2 = 89\n" +
                   more),
       .status = 1},
      {.files = texts,
       .prog = "doscmd",
       .args = words("comp /A /L a.txt case.txt"),
       .out =
           crlf("Comparing a.txt and case.txt...\nCompare error at LINE 1\nfile1 = o\nfile2 = O\n"
                "Compare error at LINE 1\nfile1 = n\nfile2 = N\nCompare error at LINE 1\n"
                "file1 = e\nfile2 = E\n" +
                more),
       .status = 1},
      {.files = texts,
       .prog = "doscmd",
       .args = words("comp /c a.txt case.txt"),
       .out = crlf("Comparing a.txt and case.txt...\nFiles compare OK\n" + more)},
      {.files = {{"x.bin", std::string(12, 'x')}, {"y.bin", std::string(12, 'y')}},
       .prog = "doscmd",
       .args = words("comp x.bin y.bin"),
       .out = crlf("Comparing x.bin and y.bin...\n" +
                   [] {
                     std::string errs;
                     for (int i = 0; i < 10; i++)
                       errs += "Compare error at OFFSET " + std::to_string(i) +
                               "\nfile1 = 78\nfile2 = 79\n";
                     return errs;
                   }() +
                   "10 Mismatches - ending compare\n" + more),
       .status = 1},
      {.files = texts,
       .prog = "doscmd",
       .args = words("comp a.txt lf.txt"),
       .out = crlf("Comparing a.txt and lf.txt...\nFiles are different sizes\n" + more),
       .status = 1},
      {.files = texts,
       .prog = "doscmd",
       .args = words("comp nofile a.txt"),
       .out = crlf("Can't find/open file: nofile\n" + more),
       .status = 2},
      {.files = texts,
       .prog = "doscmd",
       .args = words("comp a.txt nofile"),
       .out = crlf("Can't find/open file: nofile\n" + more),
       .status = 2},
      // The answer to the question, given the way DOS makefiles give it; Y asks for more names.
      {.files = texts,
       .prog = "doscmd",
       .args = words("comp a.txt same.txt < n.tmp"),
       .out = crlf("Comparing a.txt and same.txt...\nFiles compare OK\n" + more)},
      {.files = texts,
       .prog = "doscmd",
       .args = words("comp a.txt same.txt"),
       .input = "maybe\ny\n six.txt \nsix2.txt\nn\n",
       .out = crlf("Comparing a.txt and same.txt...\nFiles compare OK\n\n"
                   "Compare more files (Y/N) ?\nCompare more files (Y/N) ?\n"
                   "Name of first file to compare: \nName of second file to compare: \n"
                   "Comparing six.txt and six2.txt...\nCompare error at OFFSET 2\nfile1 = 63\n"
                   "file2 = 58\nCompare error at OFFSET 5\nfile1 = 66\nfile2 = 59\n" +
                   more),
       .status = 1},
      {.prog = "doscmd",
       .args = words("comp"),
       .out = crlf("Name of first file to compare: \n"),
       .status = 2},
      {.prog = "doscmd",
       .args = words("comp a b /x"),
       .out = crlf("Invalid switch - /x\n"),
       .status = 2},
      {.prog = "doscmd",
       .args = words("comp a b c"),
       .out = crlf("Too many parameters - c\n"),
       .status = 2},
      // A pattern or directory stands for its files, each compared with its namesake.
      {.files = {{"x.c", "x"}, {"y.c", "y"}, {"z.h", "z"}, {"old/x.c", "x"}},
       .prog = "doscmd",
       .args = words("comp *.c old"),
       .out = crlf("Comparing x.c and old\\x.c...\nFiles compare OK\n"
                   "Can't find/open file: old\\y.c\n" +
                   more),
       .status = 2},
      {.files = {{"new/x.c", "x"}, {"new/y.c", "y"}, {"x.bak", "x"}, {"y.bak", "Y"}},
       .prog = "doscmd",
       .args = words("comp new *.bak"),
       .out = crlf("Comparing new\\x.c and x.bak...\nFiles compare OK\n"
                   "Comparing new\\y.c and y.bak...\nCompare error at OFFSET 0\nfile1 = 79\n"
                   "file2 = 59\n" +
                   more),
       .status = 1},
      {.prog = "doscmd",
       .args = words("comp *.c x.c"),
       .out = crlf("Can't find/open file: *.c\n" + more),
       .status = 2},

      // fc: text line by line, whatever the line ends.
      {.files = texts,
       .prog = "doscmd",
       .args = words("fc a.txt lf.txt"),
       .out = crlf("Comparing files a.txt and lf.txt\nFC: no differences encountered\n\n")},
      {.files = texts,
       .prog = "doscmd",
       .args = words("fc a.txt case.txt"),
       .out = crlf("Comparing files a.txt and case.txt\n***** a.txt\none\ntwo\n***** case.txt\n"
                   "ONE\ntwo\n*****\n\n"),
       .status = 1},
      {.files = texts,
       .prog = "doscmd",
       .args = words("fc /c a.txt case.txt"),
       .out = crlf("Comparing files a.txt and case.txt\nFC: no differences encountered\n\n")},
      {.files = texts,
       .prog = "doscmd",
       .args = words("fc /W a.txt blank.txt"),
       .out = crlf("Comparing files a.txt and blank.txt\nFC: no differences encountered\n\n")},
      // Each set of differences between the line that agreed before it and the first that
      // agrees after it.
      {.files = nums,
       .prog = "doscmd",
       .args = words("fc n1.txt n2.txt"),
       .out = crlf("Comparing files n1.txt and n2.txt\n***** n1.txt\n2\n3\n4\n***** n2.txt\n2\nX\n"
                   "4\n*****\n\n"),
       .status = 1},
      {.files = nums,
       .prog = "doscmd",
       .args = words("fc n1.txt n3.txt"),
       .out = crlf("Comparing files n1.txt and n3.txt\n***** n1.txt\n7\n***** n3.txt\n7\n8\n"
                   "*****\n\n"),
       .status = 1},
      {.files = nums,
       .prog = "doscmd",
       .args = words("fc /n n1.txt n2.txt"),
       .out = crlf("Comparing files n1.txt and n2.txt\n***** n1.txt\n    2:  2\n    3:  3\n"
                   "    4:  4\n***** n2.txt\n    2:  2\n    3:  X\n    4:  4\n*****\n\n"),
       .status = 1},
      {.files = nums,
       .prog = "doscmd",
       .args = words("fc /a n1.txt n4.txt"),
       .out = crlf("Comparing files n1.txt and n4.txt\n***** n1.txt\n2\n...\n6\n***** n4.txt\n2\n"
                   "...\n6\n*****\n\n"),
       .status = 1},
      {.files = nums,
       .prog = "doscmd",
       .args = words("fc n1.txt tab.txt"),
       .out = crlf("Comparing files n1.txt and tab.txt\n***** n1.txt\n2\n3\n4\n***** tab.txt\n2\n"
                   "        x\n4\n*****\n\n"),
       .status = 1},
      {.files = nums,
       .prog = "doscmd",
       .args = words("fc /t n1.txt tab.txt"),
       .out = crlf("Comparing files n1.txt and tab.txt\n***** n1.txt\n2\n3\n4\n***** tab.txt\n2\n"
                   "\tx\n4\n*****\n\n"),
       .status = 1},
      {.files = nums,
       .prog = "doscmd",
       .args = words("fc abc.txt xyz.txt"),
       .out = crlf("Comparing files abc.txt and xyz.txt\n***** abc.txt\na\nb\nc\n***** xyz.txt\nx\n"
                   "y\nz\n*****\n\n"),
       .status = 1},
      {.files = nums,
       .prog = "doscmd",
       .args = words("fc /lb1 abc.txt xyz.txt"),
       .out = crlf("Comparing files abc.txt and xyz.txt\nResync failed.  Files are too "
                   "different.\n"),
       .status = 1},
      // With one line to agree on, the single 4 between the changes brings the files together.
      {.files = {{"p.txt", "1\n2\n3\n4\n5\n6\n"}, {"q.txt", "1\nX\n3\n4\nY\n6\n"}},
       .prog = "doscmd",
       .args = words("fc /1 p.txt q.txt"),
       .out = crlf("Comparing files p.txt and q.txt\n***** p.txt\n1\n2\n3\n***** q.txt\n1\nX\n3\n"
                   "*****\n\n***** p.txt\n4\n5\n6\n***** q.txt\n4\nY\n6\n*****\n\n"),
       .status = 1},
      // Byte by byte: by the extension, or with /b.
      {.files = nums,
       .prog = "doscmd",
       .args = words("fc x.obj y.obj"),
       .out = crlf("Comparing files x.obj and y.obj\n00000001: 42 43\n\n"),
       .status = 1},
      {.files = nums,
       .prog = "doscmd",
       .args = words("fc /b y.obj z.obj"),
       .out = crlf("Comparing files y.obj and z.obj\nFC: z.obj longer than y.obj\n\n"),
       .status = 1},
      {.files = nums,
       .prog = "doscmd",
       .args = words("fc /L x.obj x.obj"),
       .out = crlf("Comparing files x.obj and x.obj\nFC: no differences encountered\n\n")},
      {.files = texts,
       .prog = "doscmd",
       .args = words("fc /b a.txt lf.txt"),
       .out = crlf("Comparing files a.txt and lf.txt\n00000003: 0D 0A\n00000004: 0A 74\n"
                   "00000005: 74 77\n00000006: 77 6F\n00000007: 6F 0A\n00000008: 0D 74\n"
                   "00000009: 0A 68\n0000000A: 74 72\n0000000B: 68 65\n0000000C: 72 65\n"
                   "0000000D: 65 0A\nFC: a.txt longer than lf.txt\n\n"),
       .status = 1},
      {.files = texts,
       .prog = "doscmd",
       .args = words("fc a.txt nofile"),
       .out = crlf("FC: cannot open nofile - No such file or directory\n"),
       .status = 2},
      {.files = texts,
       .prog = "doscmd",
       .args = words("fc a.txt"),
       .out = crlf("FC: Insufficient number of file specifications\n"),
       .status = 2},
      {.prog = "doscmd",
       .args = words("fc /q a b"),
       .out = crlf("FC: Invalid switch - /q\n"),
       .status = 2},
      {.files = {{"x.c", "x"}, {"y.c", "y"}, {"old/x.c", "x"}, {"old/y.c", "Y"}},
       .prog = "doscmd",
       .args = words("fc *.c old"),
       .out = crlf("Comparing files x.c and old\\x.c\nFC: no differences encountered\n\n"
                   "Comparing files y.c and old\\y.c\n***** y.c\ny\n***** old\\y.c\nY\n*****\n\n"),
       .status = 1},
      // A program or batch file of the name in the current directory comes first; one along
      // PATH is passed over.
      {.files = {{"a.txt", "a"}, {"fc.bat", "@echo own fc %1\n"}, tool("bin/comp", "say")},
       .prog = "doscmd",
       .args = words("fc a.txt"),
       .env = {"PATH=bin"},
       .out = crlf("own fc a.txt\n")},
      {.files = {{"a.txt", "a"}, tool("bin/comp", "say")},
       .prog = "doscmd",
       .args = words("comp a.txt a.txt"),
       .env = {"PATH=bin"},
       .out = crlf("Comparing a.txt and a.txt...\nFiles compare OK\n" + more)},
      {.files = {{"a.txt", "a"}, tool("comp", "say")},
       .prog = "doscmd",
       .args = words("comp a.txt a.txt"),
       .out = "a.txt a.txt\n"},
      // The status is errorlevel in a batch file.
      {.files = {{"a.txt", "a"},
                 {"b.txt", "b"},
                 {"t.bat", "@echo off\nfc a.txt b.txt > nul\nif errorlevel 1 echo differ\n"}},
       .prog = "doscmd",
       .args = words("t"),
       .out = crlf("differ\n")},
  };
  for (const row& r : rows) check(r, tools);
}

TEST(Doscmd, DirListings) {
  const std::vector<file> files = {
      {"a.c", "aa\r\n", T0}, {"b.c", "bbb\r\n", T0}, {"readme", "", T0}, {"sub/x", "", T0}};
  const std::string t = dirtime(T0);
  const std::vector<file> wide = {{"sub/abcdefghijklmn.c", ""},
                                  {"sub/b.c", ""},
                                  {"sub/c.c", ""},
                                  {"sub/d.c", ""},
                                  {"sub/e.c", ""}};
  row rows[] = {
      {.files = files,
       .prog = "doscmd",
       .args = words("dir *.c"),
       .out = crlf("\n Directory of {dir}\n\na        c               4 " + t +
                   "\nb        c               5 " + t +
                   "\n        2 file(s)              9 bytes\n N bytes free\n")},
      {.files = files,
       .prog = "doscmd",
       .args = words("dir /b"),
       .out = crlf("a.c\nb.c\nintr{exe}\nreadme\nret{exe}\nshow{exe}\nsub\n")},
      {.files = files, .prog = "doscmd", .args = words("dir /b sub"), .out = crlf("x\n")},
      // A switch given again changes nothing, however often.
      {.files = files,
       .prog = "doscmd",
       .args = words("dir /b /B /b /b /b /b /b /b /b /b /b"),
       .out = crlf("a.c\nb.c\nintr{exe}\nreadme\nret{exe}\nshow{exe}\nsub\n")},
      // A name without an extension stands for every extension.
      {.files = files, .prog = "doscmd", .args = words("dir /b README"), .out = crlf("readme\n")},
      {.files = files,
       .prog = "doscmd",
       .args = words("dir /w *.c"),
       .out = crlf("\n Directory of {dir}\n\na.c             b.c             \n"
                   "        2 file(s)              9 bytes\n N bytes free\n")},
      // A name that fills its cell takes two, so a blank always parts the names.
      {.files = wide,
       .prog = "doscmd",
       .args = words("dir /w sub"),
       .out = crlf("\n Directory of {dir}\\sub\n\nabcdefghijklmn.c" + std::string(16, ' ') +
                   "b.c             c.c             d.c             \n"
                   "e.c             \n        5 file(s)              0 bytes\n N bytes free\n")},
      {.files = files,
       .prog = "doscmd",
       .args = words("dir *.zzz"),
       .out = crlf("\n Directory of {dir}\n\nFile not found\n"),
       .status = 1},
      {.files = files,
       .prog = "doscmd",
       .args = words("dir /x"),
       .out = crlf("Invalid switch - /x\n"),
       .status = 1},
  };
  for (const row& r : rows) check(r, tools);
}

// A batch file as a table row: the file run.bat and the command line that runs it.
row batch(const std::string& text, const std::string& line, const std::string& out, int status = 0,
          std::vector<file> more = {}) {
  more.push_back({"run.bat", text});
  return {.files = more, .prog = "doscmd", .args = words(line), .out = crlf(out), .status = status};
}

TEST(Doscmd, BatchFiles) {
  const std::string params =
      "@echo off\n"
      "echo %0 [%1] [%2] %3\n"
      "if \"%1\"==\"\" goto none\n"
      "if not \"%1\"==\"go\" goto other\n"
      "echo going\n"
      "goto end\n"
      ":other\n"
      "echo other %1\n"
      "goto END\n"
      ":none\n"
      "echo no args\n"
      ":end\n"
      "if exist %2 echo %2 is there\n"
      "if not exist nofile echo nofile is not\n"
      "shift\n"
      "echo shifted %0 %1\n";
  row rows[] = {
      batch(params, "run go a.c",
            "run [go] [a.c] \ngoing\na.c is there\nnofile is not\nshifted go a.c\n", 0, two),
      batch(params, "RUN.BAT stop",
            "RUN.BAT [stop] [] \nother stop\nnofile is not\nshifted stop \n"),
      batch(params, "run", "run [] [] \nno args\nnofile is not\nshifted  \n"),
      // Echo on shows each line after the prompt; '@' hides one line.
      batch("rem first\n@echo quiet\necho off\necho done\n", "run",
            "\n>rem first\nquiet\n\n>echo off\ndone\n"),
      // With echo on a for loop shows each command it runs, with its value; '@' hides them.
      batch("for %%a in (1 2) do echo %%a\n@for %%a in (3) do @echo %%a\n", "run",
            "\n>for %a in (1 2) do echo %a\n\n>echo 1\n1\n\n>echo 2\n2\n3\n"),
      // Variables of the environment, set within the interpreter, and %% for a percent sign.
      batch("@echo off\nset v=one two\necho [%V%] [%none%] 100%%\nset v=\necho [%v%]\n", "run",
            "[one two] [] 100%\n[]\n"),
      batch("@echo off\nfor %%f in (*.c x.y) do echo [%%f]\n", "run", "[a.c]\n[b.c]\n[x.y]\n", 0,
            two),
      // A batch file called by a for loop runs loops of its own; a for in a for is refused.
      batch("@echo off\nfor %%a in (1 2) do call inner %%a\necho done\n", "run",
            "inner 1 x\ninner 1 y\ninner 2 x\ninner 2 y\ndone\n", 0,
            {{"inner.bat", "@echo off\nfor %%b in (x y) do echo inner %1 %%b\n"}}),
      batch("@echo off\nfor %%a in (1) do for %%b in (2) do echo %%a%%b\nfor %%a in (3) do echo "
            "%%a\n",
            "run", "FOR cannot be nested\n3\n"),
      // call comes back; a batch file named without call takes the caller's place.
      batch("@echo off\ncall sub one\necho back\nsub two\necho never\n", "run",
            "sub one\nback\nsub two\n", 0, {{"sub.bat", "@echo sub %1\n"}}),
      batch("@echo off\ngoto nowhere\necho never\n", "run", "Label not found\n", 1),
      // Only the first 8 characters of a label count, in the goto and in the label.
      batch("@echo off\ngoto longlabel12\necho skipped\n:longlab\n:longlabel\necho found\n"
            "goto ABCDEFGH\n:abcdefghij\necho end\n",
            "run", "found\nend\n"),
      // A parameter that is not there leaves nothing to compare.
      batch("@echo off\nif %1==x echo x\necho next\n", "run", "Syntax error\nnext\n"),
      batch("@echo off\npause\necho on we go\n", "run",
            "Press any key to continue . . .\non we go\n"),
      batch("@echo off\ncd sub\ntype f.txt\n", "run", "in sub\n", 0,
            {{"sub/f.txt", "in sub\r\n", T0}}),
      batch("@echo off\nprompt [$g]\necho on\nrem x\n", "run", "\n[>]rem x\n"),
      batch("@echo off\npath ;\npath\n", "run", "No Path\n"),
  };
  for (row r : rows) {
    if (r.args == words("run") && r.out.find("Press") == 0) r.input = "\n";
    r.env = {"PROMPT=$g"};
    check(r, tools);
  }
}

TEST(Doscmd, ErrorlevelOfPrograms) {
  row rows[] = {
      // The interpreter ends with the status of the last command; errorlevel keeps the last
      // program's code through the built-ins after it.
      batch("@echo off\nret 3\necho after\nif errorlevel 4 echo four\nif errorlevel 3 echo three\n"
            "if not errorlevel 3 echo below\n",
            "run", "after\nthree\n"),
      batch("@echo off\nret 3\nret 0\nif errorlevel 1 echo still\nif not errorlevel 1 echo gone\n"
            "ret 2\n",
            "run", "gone\n", 2),
      // errorlevel never passes 255: a larger number is never reached, however long.
      batch("@echo off\nret 255\nif errorlevel 4294967296 echo wrapped\n"
            "if errorlevel 99999999999 echo huge\nif not errorlevel 256 echo beyond\n"
            "if errorlevel 000255 echo top\n",
            "run", "beyond\ntop\n"),
      // A failing built-in sets errorlevel 1.
      batch("@echo off\ntype nofile\nif errorlevel 1 echo failed\n", "run",
            "File not found - nofile\nfailed\n"),
      // A program ended by Ctrl-C ends the interpreter the same way.
      batch("@echo off\nintr\necho never\n", "run", "", breakstatus()),
      {.prog = "doscmd", .args = words("ret 5"), .status = 5},
      {.prog = "doscmd", .args = words("ret.exe 0")},
  };
  for (const row& r : rows) check(r, tools);
}

// The words of a program the interpreter starts are handed over as the make hands them: DOS
// names as host names, an option word's text only after a letter that takes a name, and a quote
// after other characters of a word kept with its partner and the blanks between them.
TEST(Doscmd, ArgumentsOfPrograms) {
  const char* mapped = "the arguments of host programs are mapped on a POSIX host only";
  const char* split = "a Windows program splits its command line by its runtime's own rule";
  const std::vector<file> files = {tool("args"),      {"debug/KEEP", ""}, {"win32/KEEP", ""},
                                   {"ALL", ""},       {"M", ""},          {"INC/KEEP", ""},
                                   {"SRC/MAIN.C", ""}};
  const std::string opts = "args -DDEBUG -DWIN32 -Wall -lm -DX=inc -Iinc src\\main.c";
  const std::string kept = "[-DDEBUG]\n[-DWIN32]\n[-Wall]\n[-lm]\n[-DX=inc]\n";
  row rows[] = {
      {.posix = mapped,
       .prog = "doscmd",
       .args = words(opts),
       .out = kept + "[-IINC]\n[SRC/MAIN.C]\n"},
      {.windows = "a Windows program takes DOS names as written",
       .prog = "doscmd",
       .args = words(opts),
       .out = kept + "[-Iinc]\n[src\\main.c]\n"},
      {.posix = mapped,
       .prog = "doscmd",
       .args = words("args -DX=\"0.96\" -DX=\"a b\" \"a b\" -DP=\"inc\" \"src\\main.c\""),
       .out = "[-DX=\"0.96\"]\n[-DX=\"a b\"]\n[a b]\n[-DP=\"inc\"]\n[SRC/MAIN.C]\n"},
      // Started with its line in words, as a host shell gives them: a word with a quote inside
      // comes back as it was, one with blanks and no quote in quotes.
      {.posix = split,
       .prog = "doscmd",
       .args = {"/c", "args", "-DX=\"a b\"", "a b", "x\"\""},
       .out = "[-DX=\"a b\"]\n[a b]\n[x\"\"]\n"},
  };
  for (const row& r : rows) check(r, files);
}

TEST(Doscmd, RedirectionInABatchFile) {
  sandbox box(tools);
  box.write({"run.bat",
             "@echo off\necho one > out.txt\necho two>>out.txt\nshow a < out.txt > shown.txt\n"
             "dir /b *.txt >list.txt\necho hidden > nul\ntype out.txt\n"});
  result got = box.runprog(program("doscmd"), {"/c", "run"});
  EXPECT_EQ(got.out, "one \r\ntwo\r\n");
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(box.read("shown.txt"), "show a\none \r\ntwo\r\n");
  // The file of a redirection is there before the command runs.
  EXPECT_EQ(box.read("list.txt"), "list.txt\r\nout.txt\r\nshown.txt\r\n");
  EXPECT_FALSE(box.exists("nul"));
}

// The command line runs what a batch line runs, and more: exit, rd, pipes, redirection in every
// place. Every pipe row keeps its temporary files in tmp, which must be empty afterwards.
TEST(Doscmd, TheCommandLine) {
  const std::string notrd = "Invalid path, not directory, or directory not empty\n";
  const std::vector<file> in = {{"in.txt", "line one\r\nline two\r\n", T0}, upper};
  const std::vector<file> runbat = {{"run.bat", "@echo off\necho from batch %1\n"}, upper};
  row rows[] = {
      {.prog = "doscmd", .args = words("exit")},
      {.prog = "doscmd", .args = words("exit 3"), .status = 3},
      {.prog = "doscmd", .args = words("exit 259"), .status = 3},
      {.prog = "doscmd", .args = words("exit 3x"), .out = crlf("Syntax error\n"), .status = 1},
      // exit ends every batch file and loop, the callers' too.
      {.files = {{"run.bat", "@echo off\necho one\ncall inner\necho never\n"},
                 {"inner.bat", "@exit 7\n"}},
       .prog = "doscmd",
       .args = words("run"),
       .out = crlf("one\n"),
       .status = 7},
      {.prog = "doscmd", .args = words("for %a in (5 6) do @exit %a"), .status = 5},
      {.setup = "mkdir e", .prog = "doscmd", .args = words("rd e"), .absent = {"e"}},
      {.setup = "mkdir e", .prog = "doscmd", .args = words("rmdir E"), .absent = {"e"}},
      {.files = {{"sub/x", ""}},
       .prog = "doscmd",
       .args = words("rd sub"),
       .out = crlf(notrd),
       .status = 1,
       .present = {"sub/x"}},
      {.prog = "doscmd", .args = words("rd nosuch"), .out = crlf(notrd), .status = 1},
      {.files = two,
       .prog = "doscmd",
       .args = words("rd a.c"),
       .out = crlf(notrd),
       .status = 1,
       .present = {"a.c"}},
      {.prog = "doscmd", .args = words("rd ."), .out = crlf(notrd), .status = 1},
      {.prog = "doscmd", .args = words("rd nul"), .out = crlf(notrd), .status = 1},
      {.prog = "doscmd",
       .args = words("rd"),
       .out = crlf("Required parameter missing\n"),
       .status = 1},
      // echo. writes what follows the dot; a blank before a redirection stays part of the text.
      {.prog = "doscmd", .args = words("echo.>x.txt"), .after = {{"x.txt", "\r\n"}}},
      {.prog = "doscmd", .args = words("echo. a > x.txt"), .after = {{"x.txt", " a \r\n"}}},
      {.prog = "doscmd", .args = words("echo hi>out.txt"), .after = {{"out.txt", "hi\r\n"}}},
      {.prog = "doscmd", .args = words("echo hi > out.txt"), .after = {{"out.txt", "hi \r\n"}}},
      {.prog = "doscmd", .args = words(">out.txt echo hi"), .after = {{"out.txt", "hi\r\n"}}},
      {.prog = "doscmd", .args = words("echo a >out.txt b"), .after = {{"out.txt", "a  b\r\n"}}},
      {.files = {{"out.txt", "zero\r\n"}},
       .prog = "doscmd",
       .args = words("echo one>>out.txt"),
       .after = {{"out.txt", "zero\r\none\r\n"}}},
      {.prog = "doscmd", .args = words("echo one >> out.txt"), .after = {{"out.txt", "one \r\n"}}},
      {.files = in,
       .prog = "doscmd",
       .args = words("type con <in.txt"),
       .out = crlf("line one\nline two\n")},
      {.files = in,
       .prog = "doscmd",
       .args = words("type con<in.txt>out.txt"),
       .after = {{"out.txt", "line one\r\nline two\r\n"}}},
      {.prog = "doscmd",
       .args = words("echo \"a>b\" \"c<d\""),
       .out = crlf("\"a>b\" \"c<d\"\n"),
       .absent = {"b", "\"", "d"}},
      {.prog = "doscmd", .args = words("echo x >"), .out = crlf("Syntax error\n"), .status = 1},
      {.prog = "doscmd",
       .args = words("echo x > nodir\\out.txt"),
       .out = crlf("File creation error\n"),
       .status = 1},
      {.prog = "doscmd",
       .args = words("type con < nofile"),
       .out = crlf("File not found\n"),
       .status = 1},
      {.files = two,
       .prog = "doscmd",
       .args = words("if exist a.c echo yes > out.txt"),
       .after = {{"out.txt", "yes \r\n"}}},
      // Pipes: each stage reads what the one before wrote; the status is the last stage's.
      {.files = {upper},
       .prog = "doscmd",
       .args = words("echo hello | type con"),
       .out = crlf("hello \n")},
      {.files = {upper},
       .prog = "doscmd",
       .args = words("echo hello|upper"),
       .out = crlf("HELLO\n")},
      {.files = {upper},
       .prog = "doscmd",
       .args = words("echo abc | upper | type con"),
       .out = crlf("ABC \n")},
      {.files = in,
       .prog = "doscmd",
       .args = words("type con <in.txt | upper >out.txt"),
       .after = {{"out.txt", "LINE ONE\r\nLINE TWO\r\n"}}},
      {.files = {two[0], two[1], upper},
       .prog = "doscmd",
       .args = words("dir /b *.c | upper"),
       .out = crlf("A.C\nB.C\n")},
      {.files = runbat,
       .prog = "doscmd",
       .args = words("run x | upper"),
       .out = crlf("FROM BATCH X\n")},
      // A stage that changes the directory does not lose the pipe's temporary file.
      {.files = {{"sub/x", ""}}, .prog = "doscmd", .args = words("cd sub | type con")},
      {.prog = "doscmd", .args = words("ret 3 | ret 0")},
      {.prog = "doscmd", .args = words("echo x | ret 4"), .status = 4},
      {.files = {upper},
       .prog = "doscmd",
       .args = words("type con < nofile | upper"),
       .out = crlf("FILE NOT FOUND\n")},
      {.prog = "doscmd", .args = words("echo x | exit 2"), .status = 2},
      {.prog = "doscmd", .args = words("echo \"a|b\""), .out = crlf("\"a|b\"\n")},
      {.prog = "doscmd", .args = words("rem a | nosuch")},
      {.prog = "doscmd", .args = words("echo x |"), .out = crlf("Syntax error\n"), .status = 1},
      {.prog = "doscmd", .args = words("| echo x"), .out = crlf("Syntax error\n"), .status = 1},
      {.prog = "doscmd",
       .args = words("echo a || echo b"),
       .out = crlf("Syntax error\n"),
       .status = 1},
      // if in all three forms; one that does not hold runs nothing and leaves the status.
      {.files = two,
       .prog = "doscmd",
       .args = words("if exist a.c echo yes"),
       .out = crlf("yes\n")},
      {.files = two, .prog = "doscmd", .args = words("if not exist a.c echo yes")},
      {.files = two,
       .prog = "doscmd",
       .args = words("if not exist z.c echo none"),
       .out = crlf("none\n")},
      {.prog = "doscmd", .args = words("if a==a echo same"), .out = crlf("same\n")},
      {.prog = "doscmd", .args = words("if a==b echo same")},
      {.prog = "doscmd", .args = words("if not a==b echo differ"), .out = crlf("differ\n")},
      {.prog = "doscmd", .args = words("if \"a b\"==\"a b\" echo quoted"), .out = crlf("quoted\n")},
      {.prog = "doscmd", .args = words("if errorlevel 0 echo zero"), .out = crlf("zero\n")},
      {.prog = "doscmd", .args = words("if errorlevel 1 echo one")},
      {.prog = "doscmd", .args = words("if exist"), .out = crlf("Syntax error\n"), .status = 1},
      {.prog = "doscmd", .args = words("if a==a"), .out = crlf("Syntax error\n"), .status = 1},
      {.prog = "doscmd",
       .args = words("if errorlevel x echo x"),
       .out = crlf("Syntax error\n"),
       .status = 1},
      // On the command line a for variable has one percent sign, as at the DOS prompt.
      {.files = two,
       .prog = "doscmd",
       .args = words("for %a in (a.c b.c) do @type %a"),
       .out = crlf("aa\nbbb\n")},
      {.prog = "doscmd",
       .args = words("for %%a in (x) do echo %%a"),
       .out = crlf("Syntax error\n"),
       .status = 1},
      {.prog = "doscmd",
       .args = words("for %a in x do echo %a"),
       .out = crlf("Syntax error\n"),
       .status = 1},
      {.files = runbat,
       .prog = "doscmd",
       .args = words("call run one"),
       .out = crlf("from batch one\n")},
      {.prog = "doscmd",
       .args = words("call nosuch"),
       .out = crlf("Bad command or file name\n"),
       .status = 1},
  };
  for (row r : rows) {
    std::string line;
    for (const std::string& a : r.args) line += a + " ";
    // The pipe's temporary files go to a directory of the row's, left empty. Under Wine the
    // place is Wine's own: it gives a Windows program TMP and TEMP from its prefix, and uses
    // TMPDIR itself.
    if (line.find('|') != std::string::npos && line.find('"') == std::string::npos &&
        emulator().empty()) {
      r.setup = "mkdir tmp";
      r.env = {"TMPDIR=tmp"};
      r.empty = {"tmp"};
    }
    check(r, tools);
  }
  // Without a place for its temporary files a pipe runs nothing.
  check({.posix = "Wine gives a Windows program the place for temporary files of its prefix",
         .files = {upper},
         .prog = "doscmd",
         .args = words("echo x | upper"),
         .env = {"TMPDIR=nosuch"},
         .out = crlf("Intermediate file error during pipe\n"),
         .status = 1});
}

// A pipe's temporary file is written and read only through what made it, never again by a
// name: a stage that puts a link to another file in its place, as anyone who may write the
// place of temporary files could, changes neither that file nor what the next stage reads.
TEST(Doscmd, PipeFilesTakeNoLinkInTheirPlace) {
  const std::vector<file> base = {tool("swapout"),
                                  upper,
                                  {"victim", "secret\r\n"},
                                  {"swap.bat", "@swapout victim\n@echo more\n"}};
  const char* const why = "the file behind a descriptor is named by /proc, a Linux tree";
  check(
      {
          {.posix = why,
           .setup = "mkdir tmp",
           .prog = "doscmd",
           .args = words("echo abc | swapout victim | upper"),
           .env = {"TMPDIR=tmp"},
           .out = crlf("ABC \n"),
           .after = {{"victim", "secret\r\n"}}},
          // The link comes from a batch step, and a later step of it writes on.
          {.posix = why,
           .setup = "mkdir tmp",
           .prog = "doscmd",
           .args = words("swap | upper"),
           .env = {"TMPDIR=tmp"},
           .out = crlf("MORE\n"),
           .after = {{"victim", "secret\r\n"}}},
      },
      base);
}

TEST(Doscmd, Help) {
  sandbox box;
  result got = box.runprog(program("doscmd"), {"/?"});
  EXPECT_EQ(got.out, crlf("Starts the doscmd command interpreter.\n\nDOSCMD [/C command]\n\n"
                          "  /C command  Runs the command, then ends with its status.\n\n"
                          "Without /C, commands are read from standard input. A built-in command "
                          "followed by /?\nshows its own help.\n"));
  EXPECT_EQ(got.status, 0);
  row rows[] = {
      {.prog = "doscmd",
       .args = words("rd /?"),
       .out = crlf("Removes an empty directory.\n\nRD path\nRMDIR path\n")},
      {.prog = "doscmd",
       .args = words("cd/?"),
       .out = crlf(
           "Shows the name of the current directory, or changes it.\n\nCD [path]\nCHDIR [path]\n")},
      {.prog = "doscmd",
       .args = words("exit /?"),
       .out = crlf("Ends the command interpreter.\n\nEXIT [n]\n\n"
                   "  n  The exit status, taken modulo 256 (0 when none).\n")},
      {.prog = "doscmd",
       .args = words("if /? "),
       .out = crlf("Runs a command when a condition holds.\n\nIF [NOT] ERRORLEVEL n command\n"
                   "IF [NOT] EXIST name command\nIF [NOT] string1==string2 command\n")},
      {.files = two,
       .prog = "doscmd",
       .args = words("del /? > out.txt"),
       .present = {"a.c"},
       .after = {{"out.txt", crlf("Deletes files.\n\nDEL [path]name [/P]\nERASE [path]name [/P]\n\n"
                                  "  /P  Asks before each file is deleted.\n")}}},
      // Only the first word asks for help.
      {.prog = "doscmd", .args = words("echo hi /?"), .out = crlf("hi /?\n")},
  };
  for (const row& r : rows) check(r, tools);
  // Every built-in has a help of its own, with its name in capitals starting a usage line.
  for (std::string name :
       {"break", "call",  "cd",    "chdir", "cls",    "comp", "copy",   "ctty", "date",
        "del",   "fc",    "dir",   "echo",  "erase",  "exit", "for",    "goto", "if",
        "md",    "mkdir", "path",  "pause", "prompt", "rd",   "rem",    "ren",  "rename",
        "rmdir", "set",   "shift", "time",  "type",   "ver",  "verify", "vol"}) {
    result h = box.runprog(program("doscmd"), {"/c", name, "/?"});
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    size_t at = h.out.find("\r\n" + upper);
    EXPECT_TRUE(at != std::string::npos && std::strchr(" \r", h.out[at + 2 + upper.size()]))
        << name << ": " << h.out;
    EXPECT_EQ(h.status, 0) << name;
  }
}

// Faults that were mended: a device's name is never deleted; a rename onto any existing entry is
// refused; a batch line too long for the line buffer is refused, not cut.
TEST(Doscmd, NamesAndLinesRefused) {
  const std::string dup = "Duplicate file name or file not found\n";
  const std::vector<file> devs = {{"aux.c", "keep"}, {"prn.txt", "keep"}, {"com1.txt", "keep"},
                                  {"nul", "keep"},   {"sub/con", "keep"}, {"a.c", "a"}};
  row rows[] = {
      {.files = devs,
       .prog = "doscmd",
       .args = words("del aux.c"),
       .out = crlf("Access denied\n"),
       .status = 1,
       .present = {"aux.c"}},
      {.files = devs,
       .prog = "doscmd",
       .args = words("del nul"),
       .out = crlf("Access denied\n"),
       .status = 1,
       .present = {"nul"}},
      {.files = devs,
       .prog = "doscmd",
       .args = words("del sub\\con"),
       .out = crlf("Access denied\n"),
       .status = 1,
       .present = {"sub/con"}},
      {.files = devs,
       .prog = "doscmd",
       .args = words("del PRN.TXT"),
       .out = crlf("Access denied\n"),
       .status = 1,
       .present = {"prn.txt"}},
      {.files = devs,
       .prog = "doscmd",
       .args = words("del com1.*"),
       .out = crlf("Access denied\n"),
       .status = 1,
       .present = {"com1.txt"}},
      // A pattern takes the files, never a device's name among them.
      {.files = devs,
       .prog = "doscmd",
       .args = words("del *.c"),
       .out = crlf("Access denied\n"),
       .status = 1,
       .present = {"aux.c"},
       .absent = {"a.c"}},
      {.posix = "a dangling symbolic link is no file to Wine: a rename onto its name replaces it",
       .files = two,
       .setup = "ln -s nowhere b.txt",
       .prog = "doscmd",
       .args = words("ren a.c b.txt"),
       .out = crlf(dup),
       .status = 1,
       .after = {{"a.c", "aa\r\n"}}},
      {.posix = "a dangling symbolic link is no file to Wine: a rename onto its name replaces it",
       .files = two,
       .setup = "ln -s nowhere b.txt",
       .prog = "doscmd",
       .args = words("ren a.c B.TXT"),
       .out = crlf(dup),
       .status = 1,
       .absent = {"B.TXT"},
       .after = {{"a.c", "aa\r\n"}}},
      {.files = two,
       .setup = "ln a.c h.c",
       .prog = "doscmd",
       .args = words("ren a.c h.c"),
       .out = crlf(dup),
       .status = 1,
       .after = {{"a.c", "aa\r\n"}, {"h.c", "aa\r\n"}}},
      {.files = two,
       .setup = "ln a.c h.c",
       .prog = "doscmd",
       .args = words("ren a.c H.C"),
       .out = crlf(dup),
       .status = 1,
       .absent = {"H.C"},
       .after = {{"a.c", "aa\r\n"}, {"h.c", "aa\r\n"}}},
      {.files = two,
       .setup = "ln -s a.c l.c",
       .prog = "doscmd",
       .args = words("ren a.c l.c"),
       .out = crlf(dup),
       .status = 1,
       .after = {{"a.c", "aa\r\n"}, {"l.c", "aa\r\n"}}},
      // A line up to 16,400 characters runs, as read and as expanded; a longer one ends the run
      // with nothing of it done.
      batch("@echo " + std::string(16394, 'x') + "\n", "run", std::string(16394, 'x') + "\n"),
      batch("@echo " + std::string(16395, 'x') + "\necho after\n", "run", "Line too long\n", 1),
      batch("@echo off\necho %1%1 > out.txt\necho after\n", "run " + std::string(8190, 'x'),
            "after\n"),
      batch("@echo off\necho %1%1 > out.txt\necho after\n", "run " + std::string(8198, 'x'),
            "Line too long\n", 1),
      batch("@echo off\ncall inner\necho after\n", "run", "Line too long\n", 1,
            {{"inner.bat",
              "@echo off\nfor %%a in (" + std::string(8200, 'x') + ") do echo %%a%%a\n"}}),
      // Calls nest 64 deep.
      batch("@call run\n", "run", "Insufficient memory\n", 1),
  };
  for (const row& r : rows) check(r, tools);
  row fits = batch("@echo off\necho %1%1 > out.txt\n", "run " + std::string(8190, 'x'), "");
  fits.after = {{"out.txt", std::string(16380, 'x') + " \r\n"}};
  check(fits);
  row cut = batch("@echo off\necho %1%1 > out.txt\n", "run " + std::string(8198, 'x'),
                  "Line too long\n", 1);
  cut.absent = {"out.txt"};
  check(cut);
}

// A redirected write that the disk refuses fails the command, and leaves no cut file: a file it
// created or emptied goes, one it added to is cut back. The disk is a 64 KiB file system of its
// own, mounted where the host allows it.
TEST(Doscmd, RedirectionOntoAFullDisk) {
  sandbox box({{"big", std::string(200000, 'b')},
               {"small", "s\r\n"},
               {"run.bat", "@echo off\ncd sub\ntype ..\\big\n"},
               {"sub/full/keep", "not this one"}});
  struct {
    std::string line;
    bool filled;  // the disk is full before the command starts
    std::string out;
    int status;
    std::string left;       // the names on the disk afterwards
    std::string keep = "";  // what full\keep holds afterwards
  } rows[] = {
      {"type big > full\\out", false, "Insufficient disk space\r\n", 1, "keep\n", "old\r\n"},
      {"echo x > full\\out", true, "Insufficient disk space\r\n", 1, "fill\nkeep\n", "old\r\n"},
      {"dir > full\\out", true, "Insufficient disk space\r\n", 1, "fill\nkeep\n", "old\r\n"},
      {"type big > full\\keep", false, "Insufficient disk space\r\n", 1, "", ""},
      {"type big >> full\\keep", false, "Insufficient disk space\r\n", 1, "keep\n", "old\r\n"},
      {"type big >> full\\keep", true, "Insufficient disk space\r\n", 1, "fill\nkeep\n", "old\r\n"},
      // What fits is written as before.
      {"type small >> full\\keep", false, "", 0, "keep\n", "old\r\ns\r\n"},
      // The file goes by the name it had when it was opened, after a cd too.
      {"run > full\\keep", false, "Insufficient disk space\r\n", 1, "", ""},
      // A pipe whose temporary file the disk refuses ends there.
      {"type big | type con", false, "Insufficient disk space\r\n", 1, "keep\n", "old\r\n"},
  };
  std::string script = "mount -t tmpfs -o size=64k none full || exit 99\n";
  int i = 0;
  for (const auto& r : rows) {
    std::string n = std::to_string(i++);
    script += "printf 'old\\r\\n' > full/keep\n";
    if (r.filled) script += "cat /dev/zero > full/fill 2>/dev/null\n";
    script += "TMPDIR=full '" + program("doscmd") + "' /c '" + r.line + "' > out" + n +
              "; echo $? > status" + n + "; ls -A full > left" + n + "; cat full/keep > keep" + n +
              " 2>/dev/null; rm -f full/*\n";
  }
  script += "umount full\n";
  box.write("script", script);
  // In a mount namespace of its own where the host allows one (the file system goes with it),
  // else mounted here, as root may.
  box.shell(
      "mkdir full && { unshare -rm sh script 2>/dev/null || sh script 2>/dev/null; }; "
      "echo $? > unshared");
  if (box.read("unshared") != "0\n")
    GTEST_SKIP() << "no file system of our own can be mounted here";
  i = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    std::string n = std::to_string(i++);
    EXPECT_EQ(box.read("out" + n), r.out);
    EXPECT_EQ(box.read("status" + n), std::to_string(r.status) + "\n");
    EXPECT_EQ(box.read("left" + n), r.left);
    EXPECT_EQ(box.read("keep" + n), r.keep);
  }
  EXPECT_EQ(box.read("sub/full/keep"), "not this one");
}

// The make hands its built-ins and batch files to the interpreter beside it, with nothing set
// up in the environment.
TEST(Doscmd, ThroughTheMake) {
  const std::string build = "@echo off\necho batch %1\nif exist lib\\a.obj echo copied\n";
  row rows[] = {
      {.makefile = "all: a.obj b.obj\n\techo building\n\tmd lib\n\tcopy *.obj lib\n\tdel *.obj\n"
                   "\tbuild lib\n",
       .out = memline() +
              "\techo building\r\nbuilding\r\n\tmd lib\r\n\tcopy *.obj lib\r\na.obj\r\nb.obj\r\n"
              "        2 file(s) copied\r\n\tdel *.obj\r\n\tbuild lib\r\nbatch lib\r\ncopied\r\n",
       .present = {"lib/a.obj", "lib/b.obj"},
       .absent = {"a.obj", "b.obj"}},
      // An empty word of the command reaches the batch file as "".
      {.makefile = "x:\n\tbuild \"\" two\n",
       .out = memline() + "\tbuild \"\" two\r\nbatch \"\"\r\n"},
      // A failing built-in stops the make.
      {.makefile = "x.obj: a.obj\n\tdel nofile\n\techo never\n",
       .out = memline() + "\tdel nofile\r\nFile not found\r\n\r\n** error 1 ** deleting x.obj\r\n",
       .status = 1,
       .present = {"a.obj"}},
      // A Ctrl-C in a batch file's program ends the make at once.
      {.makefile = "x.obj: a.obj\n\tstop\n\techo never\n",
       .out = memline() + "\tstop\r\n",
       .status = 1,
       .present = {"a.obj"}},
      // A test target in the way of DOS makefiles, in the extended dialect: the question comp
      // asks is answered from a file, and a difference stops the make.
      {.makefile = "DOSMAKE_EXTENSIONS = 1\ntest:\n\t@echo n> n.tmp\n\t@comp a.obj a.obj < n.tmp\n"
                   "\t@del n.tmp\n\tfc /b a.obj b.obj\n\techo never\n",
       .out = memline() + "Comparing a.obj and a.obj...\r\nFiles compare OK\r\n\r\n"
                          "Compare more files (Y/N) ?\r\n\tfc /b a.obj b.obj\r\n"
                          "Comparing files a.obj and b.obj\r\n00000000: 41 42\r\n\r\n"
                          "\r\n** error 1 ** deleting test\r\n",
       .status = 1,
       .absent = {"n.tmp"}},
      // The table of built-ins is case-sensitive: ECHO is looked for as a program.
      {.makefile = "x:\n\tECHO hello\n",
       .env = {"PATH=none"},
       .out = memline() + "\tECHO hello\r\nFatal: Unable to execute command: ECHO\r\n",
       .status = 1},
  };
  std::vector<file> files = tools;
  for (const file& f : std::vector<file>{{"a.obj", "A", T0},
                                         {"b.obj", "B", T0},
                                         {"build.bat", build},
                                         {"stop.bat", "@echo off\nintr\necho never\n"}})
    files.push_back(f);
  for (const row& r : rows) check(r, files);
}

}  // namespace
}  // namespace e2e
