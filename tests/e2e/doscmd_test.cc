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
    {"ret", "#!/bin/sh\nexit $1\n", T0, true},
    {"show", "#!/bin/sh\necho \"show $*\"\ncat\n", T0, true},
    {"intr", "#!/bin/sh\nkill -INT $$\n", T0, true},  // ends itself as a Ctrl-C would
};

// A program that reads standard input, for pipes.
const file upper = {"upper", "#!/bin/sh\ntr a-z A-Z\n", T0, true};

// The words of a command line as the make's launch passes them: split at blanks.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < line.size()) {
    size_t end = line.find(' ', pos);
    if (end == std::string::npos) end = line.size();
    if (end > pos) out.push_back(line.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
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

struct row {
  std::string line;  // what follows "/c"
  std::vector<file> files = {};
  std::string out = "";  // bare line feeds; "{dir}" stands for the sandbox directory
  int status = 0;
  std::vector<std::string> present = {};
  std::vector<std::string> absent = {};
  std::string input = "";
  std::vector<std::string> env = {};
  std::vector<file> after = {};         // files that must hold exactly these bytes afterwards
  std::string setup = "";               // a host command run in the directory first
  std::vector<std::string> empty = {};  // directories that must be empty afterwards
};

void check(const row& r) {
  SCOPED_TRACE(r.line);
  sandbox box(tools);
  for (const file& f : r.files) box.write(f);
  if (!r.setup.empty()) box.shell(r.setup);
  std::vector<std::string> args = {"/c"};
  for (const std::string& w : words(r.line)) args.push_back(w);
  result got = box.runprog(program("doscmd"), args, r.env, r.input);
  std::string want = crlf(r.out);
  for (size_t at; (at = want.find("{dir}")) != std::string::npos;) want.replace(at, 5, dosdir(box));
  EXPECT_EQ(maskfree(got.out), want);
  EXPECT_EQ(got.status, r.status);
  for (const std::string& name : r.present) EXPECT_TRUE(box.exists(name)) << name;
  for (const std::string& name : r.absent) EXPECT_FALSE(box.exists(name)) << name;
  for (const file& f : r.after)
    EXPECT_EQ(box.exists(f.name) ? box.read(f.name) : "?", f.content) << f.name;
  for (const std::string& d : r.empty) EXPECT_EQ(box.shell("ls -A " + d), "") << d;
}

const std::vector<file> two = {{"a.c", "aa\r\n", T0}, {"b.c", "bbb\r\n", T0}};

TEST(Doscmd, CommandsThatTouchNoFiles) {
  row rows[] = {
      {"echo hello world", {}, "hello world\n"},
      {"echo", {}, "ECHO is on\n"},
      {"echo.", {}, "\n"},
      {"echo.text", {}, "text\n"},
      {"echo off", {}, ""},
      {"rem nothing > out.txt", {}, "", 0, {}, {"out.txt"}},
      {"ver", {}, "\ndoscmd Version 1.0\n\n"},
      {"vol", {}, "\n Volume has no label\n"},
      {"vol d:", {}, "Invalid drive specified\n", 1},
      {"break", {}, "BREAK is off\n"},
      {"break on", {}, ""},
      {"break maybe", {}, "Must specify ON or OFF\n", 1},
      {"verify", {}, "VERIFY is off\n"},
      {"verify off", {}, ""},
      {"verify 1", {}, "Must specify ON or OFF\n", 1},
      {"cls", {}, "\x1b[2J\x1b[H"},
      {"ctty con", {}, ""},
      {"ctty", {}, "Required parameter missing\n", 1},
      {"ctty aux", {}, "Invalid device\n", 1},
      // The clock can be read, never set.
      {"date 12-25-2026", {}, "The system date cannot be set from here\n", 1},
      {"time 12:00", {}, "The system time cannot be set from here\n", 1},
      // The environment is the one received: PATH, and COMSPEC added at the start.
      {"set", {}, "PATH=p\nCOMSPEC=" + real(program("doscmd")) + "\n", 0, {}, {}, "", {"PATH=p"}},
      // A variable longer than any buffer of output is shown whole, with its line end.
      {"set",
       {},
       "PATH=p\nBIG=" + std::string(9000, 'x') + "\nCOMSPEC=" + real(program("doscmd")) + "\n",
       0,
       {},
       {},
       "",
       {"PATH=p", "BIG=" + std::string(9000, 'x')}},
      {"set =x", {}, "Syntax error\n", 1},
      {"set novalue", {}, "Syntax error\n", 1},
      {"path", {}, "PATH=c:\\bin;c:\\dos\n", 0, {}, {}, "", {"PATH=c:\\bin;c:\\dos"}},
      {"prompt $p$g", {}, ""},
      // if exist sees files only; dir\nul asks for the directory.
      {"if exist sub echo yes", {{"sub/deeper/x", ""}}, ""},
      {"if exist sub\\*.* echo yes", {{"sub/deeper/x", ""}}, ""},
      {"if exist sub\\deeper\\x echo yes", {{"sub/deeper/x", ""}}, "yes\n"},
      {"if exist sub\\nul echo yes", {{"sub/deeper/x", ""}}, "yes\n"},
      // A directory named like a batch file is passed over: the program of that name runs.
      {"ret 3", {{"ret.bat/x", ""}}, "", 3},
      {"sub", {{"sub.bat/x", ""}}, "Bad command or file name\n", 1},
      {"for %a in (x) do echo %a", {}, "\n{dir}>echo x\nx\n"},
      {"for %a in (x) do @echo %a", {}, "x\n"},
      // No command of that name: not a built-in, batch file or program.
      {"nosuch x", {}, "Bad command or file name\n", 1},
  };
  for (const row& r : rows) check(r);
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
      {"md new", {}, "", 0, {"new"}},
      {"mkdir new", {}, "", 0, {"new"}},
      {"md", {}, "Required parameter missing\n", 1},
      {"md sub", sub, "Unable to create directory\n", 1},
      {"md no\\new", {}, "Unable to create directory\n", 1, {}, {"no"}},
      // A name ending in a dot has no extension: NEW. is NEW.
      {"md dir.", {}, "", 0, {"dir"}, {"dir."}},
      {"echo hi > out.", {}, "", 0, {"out"}, {"out."}},
      {"copy sub\\f.txt new.", sub, "        1 file(s) copied\n", 0, {"new"}, {"new."}},
      {"copy sub\\f.txt+sub\\f.txt new.",
       sub,
       "sub\\f.txt\nsub\\f.txt\n        1 file(s) copied\n",
       0,
       {"new"},
       {"new."}},
      {"copy new. sub.",
       {{"new", "n", T0}, {"sub/x", ""}},
       "        1 file(s) copied\n",
       0,
       {"sub/new"},
       {"sub."}},
      {"md aux", {}, "Unable to create directory\n", 1, {}, {"aux"}},
      {"md lpt1.dir", {}, "Unable to create directory\n", 1, {}, {"lpt1.dir"}},
      {"cd", {}, "{dir}\n"},
      {"cd SUB", sub, ""},
      {"chdir nosuch", {}, "Invalid directory\n", 1},
      {"cd a b", {}, "Too many parameters - b\n", 1},
      {"type sub\\F.TXT", sub, "in sub\n"},
      {"type", {}, "Required parameter missing\n", 1},
      {"type nofile", {}, "File not found - nofile\n", 1},
      // A Ctrl-Z ends the text.
      {"type z.txt",
       {{"z.txt",
         "before\r\n\x1a"
         "after\r\n\x1a"}},
       "before\n"},
      {"type con", {}, "typed\n", 0, {}, {}, "typed\r\n"},
      {"type nul", {}, ""},
      // The ports are there by name but this host has none: what goes to them is discarded and
      // reading one gives nothing.
      {"echo hi > prn", {}, "", 0, {}, {"prn"}},
      {"echo hi >> LPT1", {}, "", 0, {}, {"LPT1", "lpt1"}},
      {"copy sub\\f.txt com4.txt", sub, "        1 file(s) copied\n", 0, {}, {"com4.txt"}},
      {"type aux", {}, ""},
      {"copy lpt3 x.txt", {}, "        1 file(s) copied\n", 0, {"x.txt"}},
      {"echo hi > com5", {}, "", 0, {"com5"}},
      {"if exist prn echo yes", {}, "yes\n"},
      // A directory cannot be read as input: nothing runs.
      {"show x < sub", sub, "File not found\n", 1},
      {"copy con x.txt < sub", sub, "File not found\n", 1, {}, {"x.txt"}},
      {"type *.c", two, "Invalid filename or file not found\n", 1},
      {"type sub", sub, "Access denied\n", 1},
  };
  for (const row& r : rows) check(r);
}

TEST(Doscmd, CopyDeleteRename) {
  const std::vector<file> ztext = {{"z.txt", "one\r\n\x1atwo\r\n", T0}, {"b.c", "bbb\r\n", T0}};
  const std::vector<file> objs = {
      {"a.obj", "A", T0}, {"b.obj", "B", T0}, {"main.c", "", T0}, {"lib/keep.txt", "", T0}};
  row rows[] = {
      {"copy a.c d.c", two, "        1 file(s) copied\n", 0, {"a.c", "d.c"}},
      {"copy *.obj lib",
       objs,
       "a.obj\nb.obj\n        2 file(s) copied\n",
       0,
       {"lib/a.obj", "lib/b.obj", "a.obj"},
       {"lib/main.c"}},
      {"copy *.c *.bak", two, "a.c\nb.c\n        2 file(s) copied\n", 0, {"a.bak", "b.bak"}},
      {"copy a.c+b.c ab.txt", two, "a.c\nb.c\n        1 file(s) copied\n", 0, {"ab.txt"}},
      // A directory as the source stands for its files, joined when the destination is a file.
      {.line = "copy sub j.txt",
       .files = {{"sub/x.txt", "x\r\n", T0}, {"sub/y.txt", "y\r\n", T0}, {"j.txt", "old", T0}},
       .out = "sub\\x.txt\nsub\\y.txt\n        1 file(s) copied\n",
       .after = {{"j.txt", "x\r\ny\r\n\x1a"}}},
      // A destination that cannot be written whole is removed and not counted.
      {.line = "copy a.c full.txt",
       .files = two,
       .out = "Insufficient disk space\n        0 file(s) copied\n",
       .status = 1,
       .absent = {"full.txt"},
       .setup = "ln -s /dev/full full.txt"},
      {.line = "copy a.c+b.c full.txt",
       .files = two,
       .out = "a.c\nInsufficient disk space\n        0 file(s) copied\n",
       .status = 1,
       .absent = {"full.txt"},
       .setup = "ln -s /dev/full full.txt"},
      // A destination that is the first source keeps its bytes; no endless host device is read.
      {.line = "copy full.txt+a.c",
       .files = two,
       .out = "full.txt\na.c\nInsufficient disk space\n        0 file(s) copied\n",
       .status = 1,
       .present = {"full.txt"},
       .setup = "ln -s /dev/full full.txt"},
      {.line = "copy *.c d",
       .files = two,
       .out = "a.c\nb.c\nInsufficient disk space\n        1 file(s) copied\n",
       .status = 1,
       .absent = {"d/b.c"},
       .after = {{"d/a.c", "aa\r\n"}},
       .setup = "mkdir d && ln -s /dev/full d/b.c"},
      {.line = "copy con full.txt",
       .files = {},
       .out = "Insufficient disk space\n        0 file(s) copied\n",
       .status = 1,
       .absent = {"full.txt"},
       .input = "typed\r\n",
       .setup = "ln -s /dev/full full.txt"},
      // A joined copy is a text copy: each source up to its Ctrl-Z, one Ctrl-Z at the end. /b
      // copies the bytes; a copy of one file is binary unless /a makes it text.
      {.line = "copy z.txt+b.c zb.txt",
       .files = ztext,
       .out = "z.txt\nb.c\n        1 file(s) copied\n",
       .after = {{"zb.txt", "one\r\nbbb\r\n\x1a"}}},
      {.line = "copy z.txt+b.c",
       .files = ztext,
       .out = "z.txt\nb.c\n        1 file(s) copied\n",
       .after = {{"z.txt", "one\r\nbbb\r\n\x1a"}}},
      {.line = "copy /b z.txt+b.c zb.txt",
       .files = ztext,
       .out = "z.txt\nb.c\n        1 file(s) copied\n",
       .after = {{"zb.txt", "one\r\n\x1atwo\r\nbbb\r\n"}}},
      {.line = "copy z.txt+b.c /b zb.txt",
       .files = ztext,
       .out = "z.txt\nb.c\n        1 file(s) copied\n",
       .after = {{"zb.txt", "one\r\nbbb\r\n"}}},
      {.line = "copy z.txt y.txt",
       .files = ztext,
       .out = "        1 file(s) copied\n",
       .after = {{"y.txt", "one\r\n\x1atwo\r\n"}}},
      {.line = "copy /a z.txt y.txt",
       .files = ztext,
       .out = "        1 file(s) copied\n",
       .after = {{"y.txt", "one\r\n\x1a"}}},
      // What comes from the console is text too: it ends at a Ctrl-Z, and the file with one.
      {.line = "copy con x.txt",
       .files = {},
       .out = "        1 file(s) copied\n",
       .input = "typed\r\n\x1aleft\r\n",
       .after = {{"x.txt", "typed\r\n\x1a"}}},
      {.line = "copy con x.txt",
       .files = {},
       .out = "        1 file(s) copied\n",
       .input = "typed\r\n",
       .after = {{"x.txt", "typed\r\n\x1a"}}},
      {.line = "copy /b con x.txt",
       .files = {},
       .out = "        1 file(s) copied\n",
       .input = "a\x1a"
                "b",
       .after = {{"x.txt",
                  "a\x1a"
                  "b"}}},
      {"copy", {}, "Required parameter missing\n", 1},
      {"copy nofile x", {}, "File not found - nofile\n        0 file(s) copied\n", 1, {}, {"x"}},
      {"copy a.c a.c", two, "File cannot be copied onto itself\n        0 file(s) copied\n", 1},
      {"copy a.c b.c c.c", two, "Too many parameters - c.c\n", 1},
      {"copy /q a.c d.c", two, "Invalid switch - /q\n", 1, {}, {"d.c"}},
      {"del a.obj", objs, "", 0, {"b.obj"}, {"a.obj"}},
      {"erase *.obj", objs, "", 0, {"main.c"}, {"a.obj", "b.obj"}},
      {"del LIB\\KEEP.TXT", objs, "", 0, {"lib"}, {"lib/keep.txt"}},
      {"del", {}, "Required parameter missing\n", 1},
      {"del nofile", {}, "File not found\n", 1},
      {"del *.zzz", two, "File not found\n", 1},
      // Every file of a directory goes only after a yes; no answer is a no.
      {"del *.*",
       two,
       "All files in directory will be deleted!\nAre you sure (Y/N)?\n",
       0,
       {"a.c", "b.c"},
       {},
       "n\n"},
      {"del *.*",
       two,
       "All files in directory will be deleted!\nAre you sure (Y/N)?\n",
       0,
       {"a.c", "b.c"}},
      {"del *.*",
       two,
       "All files in directory will be deleted!\nAre you sure (Y/N)?\nAre you sure (Y/N)?\n",
       0,
       {},
       {"a.c", "b.c", "intr", "ret", "show"},
       "x\ny\n"},
      // Any pattern that takes every 8.3 name asks the same.
      {"del *.???",
       two,
       "All files in directory will be deleted!\nAre you sure (Y/N)?\n",
       0,
       {"a.c", "b.c"}},
      {"del ????????.???",
       two,
       "All files in directory will be deleted!\nAre you sure (Y/N)?\n",
       0,
       {"a.c", "b.c"}},
      {"del ?*.*",
       two,
       "All files in directory will be deleted!\nAre you sure (Y/N)?\n",
       0,
       {"a.c", "b.c"}},
      {"del ???????.*", two, "", 0, {}, {"a.c", "b.c"}},
      {"del *.??", two, "", 0, {}, {"a.c", "b.c"}},
      {"del /p /P /p /p /p /p /p /p /p /p a.c",
       two,
       "a.c,    Delete (Y/N)?\n",
       0,
       {"a.c"},
       {},
       "n\n"},
      {"ren a.c z.c", two, "", 0, {"z.c"}, {"a.c"}},
      {"ren a.c .x", two, "Duplicate file name or file not found\n", 1, {"a.c"}},
      {"rename *.c *.txt", two, "", 0, {"a.txt", "b.txt"}, {"a.c", "b.c"}},
      {"ren ?.c ?x.h", two, "", 0, {"ax.h", "bx.h"}},
      {"ren a.c", two, "Required parameter missing\n", 1},
      {"ren nofile x", {}, "Duplicate file name or file not found\n", 1},
      {"ren a.c b.c", two, "Duplicate file name or file not found\n", 1, {"a.c", "b.c"}},
      {"ren a.c sub\\z.c", two, "Invalid parameter\n", 1, {"a.c"}},
      // A device is in every directory, and a file's own name is taken; letter case alone
      // is a change.
      {"ren a.c con", two, "Duplicate file name or file not found\n", 1, {"a.c"}, {"con"}},
      {"ren a.c NUL", two, "Duplicate file name or file not found\n", 1, {"a.c"}, {"NUL"}},
      {"ren a.c prn.txt", two, "Duplicate file name or file not found\n", 1, {"a.c"}, {"prn.txt"}},
      {"ren a.c a.c", two, "Duplicate file name or file not found\n", 1, {"a.c"}},
      {"ren A.C a.c", two, "Duplicate file name or file not found\n", 1, {"a.c"}},
      {"ren a.c A.C", two, "", 0, {"A.C"}, {"a.c"}},
  };
  for (const row& r : rows) check(r);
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
      {"dir *.c", files,
       "\n Directory of {dir}\n\na        c               4 " + t +
           "\nb        c               5 " + t +
           "\n        2 file(s)              9 bytes\n N bytes free\n"},
      {"dir /b", files, "a.c\nb.c\nintr\nreadme\nret\nshow\nsub\n"},
      {"dir /b sub", files, "x\n"},
      // A switch given again changes nothing, however often.
      {"dir /b /B /b /b /b /b /b /b /b /b /b", files, "a.c\nb.c\nintr\nreadme\nret\nshow\nsub\n"},
      // A name without an extension stands for every extension.
      {"dir /b README", files, "readme\n"},
      {"dir /w *.c", files,
       "\n Directory of {dir}\n\na.c             b.c             \n"
       "        2 file(s)              9 bytes\n N bytes free\n"},
      // A name that fills its cell takes two, so a blank always parts the names.
      {"dir /w sub", wide,
       "\n Directory of {dir}\\sub\n\nabcdefghijklmn.c" + std::string(16, ' ') +
           "b.c             c.c             d.c             \n"
           "e.c             \n        5 file(s)              0 bytes\n N bytes free\n"},
      {"dir *.zzz", files, "\n Directory of {dir}\n\nFile not found\n", 1},
      {"dir /x", files, "Invalid switch - /x\n", 1},
  };
  for (const row& r : rows) check(r);
}

// A batch file as a table row: the file run.bat and the command line that runs it.
row batch(const std::string& text, const std::string& line, const std::string& out, int status = 0,
          std::vector<file> more = {}) {
  more.push_back({"run.bat", text});
  return {line, more, out, status};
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
    if (r.line == "run" && r.out.find("Press") == 0) r.input = "\n";
    r.env = {"PROMPT=$g"};
    check(r);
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
      batch("@echo off\nintr\necho never\n", "run", "", 128 + 2),
      {"ret 5", {}, "", 5},
      {"ret.exe 0", {}, ""},
  };
  for (const row& r : rows) check(r);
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
      {"exit", {}, ""},
      {"exit 3", {}, "", 3},
      {"exit 259", {}, "", 3},
      {"exit 3x", {}, "Syntax error\n", 1},
      // exit ends every batch file and loop, the callers' too.
      {"run",
       {{"run.bat", "@echo off\necho one\ncall inner\necho never\n"}, {"inner.bat", "@exit 7\n"}},
       "one\n",
       7},
      {"for %a in (5 6) do @exit %a", {}, "", 5},
      {.line = "rd e", .absent = {"e"}, .setup = "mkdir e"},
      {.line = "rmdir E", .absent = {"e"}, .setup = "mkdir e"},
      {"rd sub", {{"sub/x", ""}}, notrd, 1, {"sub/x"}},
      {"rd nosuch", {}, notrd, 1},
      {"rd a.c", two, notrd, 1, {"a.c"}},
      {"rd .", {}, notrd, 1},
      {"rd nul", {}, notrd, 1},
      {"rd", {}, "Required parameter missing\n", 1},
      // echo. writes what follows the dot; a blank before a redirection stays part of the text.
      {.line = "echo.>x.txt", .after = {{"x.txt", "\r\n"}}},
      {.line = "echo. a > x.txt", .after = {{"x.txt", " a \r\n"}}},
      {.line = "echo hi>out.txt", .after = {{"out.txt", "hi\r\n"}}},
      {.line = "echo hi > out.txt", .after = {{"out.txt", "hi \r\n"}}},
      {.line = ">out.txt echo hi", .after = {{"out.txt", "hi\r\n"}}},
      {.line = "echo a >out.txt b", .after = {{"out.txt", "a  b\r\n"}}},
      {.line = "echo one>>out.txt",
       .files = {{"out.txt", "zero\r\n"}},
       .after = {{"out.txt", "zero\r\none\r\n"}}},
      {.line = "echo one >> out.txt", .after = {{"out.txt", "one \r\n"}}},
      {"type con <in.txt", in, "line one\nline two\n"},
      {.line = "type con<in.txt>out.txt",
       .files = in,
       .after = {{"out.txt", "line one\r\nline two\r\n"}}},
      {"echo \"a>b\" \"c<d\"", {}, "\"a>b\" \"c<d\"\n", 0, {}, {"b", "\"", "d"}},
      {"echo x >", {}, "Syntax error\n", 1},
      {"echo x > nodir\\out.txt", {}, "File creation error\n", 1},
      {"type con < nofile", {}, "File not found\n", 1},
      {.line = "if exist a.c echo yes > out.txt", .files = two, .after = {{"out.txt", "yes \r\n"}}},
      // Pipes: each stage reads what the one before wrote; the status is the last stage's.
      {"echo hello | type con", {upper}, "hello \n"},
      {"echo hello|upper", {upper}, "HELLO\n"},
      {"echo abc | upper | type con", {upper}, "ABC \n"},
      {.line = "type con <in.txt | upper >out.txt",
       .files = in,
       .after = {{"out.txt", "LINE ONE\r\nLINE TWO\r\n"}}},
      {"dir /b *.c | upper", {two[0], two[1], upper}, "A.C\nB.C\n"},
      {"run x | upper", runbat, "FROM BATCH X\n"},
      // A stage that changes the directory does not lose the pipe's temporary file.
      {"cd sub | type con", {{"sub/x", ""}}, ""},
      {"ret 3 | ret 0", {}, ""},
      {"echo x | ret 4", {}, "", 4},
      {"type con < nofile | upper", {upper}, "FILE NOT FOUND\n"},
      {"echo x | exit 2", {}, "", 2},
      {"echo \"a|b\"", {}, "\"a|b\"\n"},
      {"rem a | nosuch", {}, ""},
      {"echo x |", {}, "Syntax error\n", 1},
      {"| echo x", {}, "Syntax error\n", 1},
      {"echo a || echo b", {}, "Syntax error\n", 1},
      // if in all three forms; one that does not hold runs nothing and leaves the status.
      {"if exist a.c echo yes", two, "yes\n"},
      {"if not exist a.c echo yes", two, ""},
      {"if not exist z.c echo none", two, "none\n"},
      {"if a==a echo same", {}, "same\n"},
      {"if a==b echo same", {}, ""},
      {"if not a==b echo differ", {}, "differ\n"},
      {"if \"a b\"==\"a b\" echo quoted", {}, "quoted\n"},
      {"if errorlevel 0 echo zero", {}, "zero\n"},
      {"if errorlevel 1 echo one", {}, ""},
      {"if exist", {}, "Syntax error\n", 1},
      {"if a==a", {}, "Syntax error\n", 1},
      {"if errorlevel x echo x", {}, "Syntax error\n", 1},
      // On the command line a for variable has one percent sign, as at the DOS prompt.
      {"for %a in (a.c b.c) do @type %a", two, "aa\nbbb\n"},
      {"for %%a in (x) do echo %%a", {}, "Syntax error\n", 1},
      {"for %a in x do echo %a", {}, "Syntax error\n", 1},
      {"call run one", runbat, "from batch one\n"},
      {"call nosuch", {}, "Bad command or file name\n", 1},
  };
  for (row r : rows) {
    if (r.line.find('|') != std::string::npos && r.line.find('"') == std::string::npos) {
      r.setup = "mkdir tmp";
      r.env = {"TMPDIR=tmp"};
      r.empty = {"tmp"};
    }
    check(r);
  }
  // Without a place for its temporary files a pipe runs nothing.
  check({.line = "echo x | upper",
         .files = {upper},
         .out = "Intermediate file error during pipe\n",
         .status = 1,
         .env = {"TMPDIR=nosuch"}});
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
      {"rd /?", {}, "Removes an empty directory.\n\nRD path\nRMDIR path\n"},
      {"cd/?",
       {},
       "Shows the name of the current directory, or changes it.\n\nCD [path]\nCHDIR [path]\n"},
      {"exit /?",
       {},
       "Ends the command interpreter.\n\nEXIT [n]\n\n"
       "  n  The exit status, taken modulo 256 (0 when none).\n"},
      {"if /? ",
       {},
       "Runs a command when a condition holds.\n\nIF [NOT] ERRORLEVEL n command\n"
       "IF [NOT] EXIST name command\nIF [NOT] string1==string2 command\n"},
      {.line = "del /? > out.txt",
       .files = two,
       .present = {"a.c"},
       .after = {{"out.txt", crlf("Deletes files.\n\nDEL [path]name [/P]\nERASE [path]name [/P]\n\n"
                                  "  /P  Asks before each file is deleted.\n")}}},
      // Only the first word asks for help.
      {"echo hi /?", {}, "hi /?\n"},
  };
  for (const row& r : rows) check(r);
  // Every built-in has a help of its own, with its name in capitals starting a usage line.
  for (std::string name :
       {"break", "call",  "cd",     "chdir", "cls",    "copy", "ctty",   "date",  "del",
        "dir",   "echo",  "erase",  "exit",  "for",    "goto", "if",     "md",    "mkdir",
        "path",  "pause", "prompt", "rd",    "rem",    "ren",  "rename", "rmdir", "set",
        "shift", "time",  "type",   "ver",   "verify", "vol"}) {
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
      {"del aux.c", devs, "Access denied\n", 1, {"aux.c"}},
      {"del nul", devs, "Access denied\n", 1, {"nul"}},
      {"del sub\\con", devs, "Access denied\n", 1, {"sub/con"}},
      {"del PRN.TXT", devs, "Access denied\n", 1, {"prn.txt"}},
      {"del com1.*", devs, "Access denied\n", 1, {"com1.txt"}},
      // A pattern takes the files, never a device's name among them.
      {"del *.c", devs, "Access denied\n", 1, {"aux.c"}, {"a.c"}},
      {.line = "ren a.c b.txt",
       .files = two,
       .out = dup,
       .status = 1,
       .after = {{"a.c", "aa\r\n"}},
       .setup = "ln -s nowhere b.txt"},
      {.line = "ren a.c B.TXT",
       .files = two,
       .out = dup,
       .status = 1,
       .absent = {"B.TXT"},
       .after = {{"a.c", "aa\r\n"}},
       .setup = "ln -s nowhere b.txt"},
      {.line = "ren a.c h.c",
       .files = two,
       .out = dup,
       .status = 1,
       .after = {{"a.c", "aa\r\n"}, {"h.c", "aa\r\n"}},
       .setup = "ln a.c h.c"},
      {.line = "ren a.c H.C",
       .files = two,
       .out = dup,
       .status = 1,
       .absent = {"H.C"},
       .after = {{"a.c", "aa\r\n"}, {"h.c", "aa\r\n"}},
       .setup = "ln a.c h.c"},
      {.line = "ren a.c l.c",
       .files = two,
       .out = dup,
       .status = 1,
       .after = {{"a.c", "aa\r\n"}, {"l.c", "aa\r\n"}},
       .setup = "ln -s a.c l.c"},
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
  for (const row& r : rows) check(r);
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
  struct mrow {
    std::string makefile;
    std::string out;  // after the memory line
    int status;
    std::vector<std::string> present;
    std::vector<std::string> absent;
    std::vector<std::string> env = {};
  };
  const std::string build = "@echo off\necho batch %1\nif exist lib\\a.obj echo copied\n";
  mrow rows[] = {
      {"all: a.obj b.obj\n\techo building\n\tmd lib\n\tcopy *.obj lib\n\tdel *.obj\n"
       "\tbuild lib\n",
       "\techo building\r\nbuilding\r\n\tmd lib\r\n\tcopy *.obj lib\r\na.obj\r\nb.obj\r\n"
       "        2 file(s) copied\r\n\tdel *.obj\r\n\tbuild lib\r\nbatch lib\r\ncopied\r\n",
       0,
       {"lib/a.obj", "lib/b.obj"},
       {"a.obj", "b.obj"}},
      // An empty word of the command reaches the batch file as "".
      {"x:\n\tbuild \"\" two\n", "\tbuild \"\" two\r\nbatch \"\"\r\n", 0, {}, {}},
      // A failing built-in stops the make.
      {"x.obj: a.obj\n\tdel nofile\n\techo never\n",
       "\tdel nofile\r\nFile not found\r\n\r\n** error 1 ** deleting x.obj\r\n",
       1,
       {"a.obj"},
       {}},
      // A Ctrl-C in a batch file's program ends the make at once.
      {"x.obj: a.obj\n\tstop\n\techo never\n", "\tstop\r\n", 1, {"a.obj"}, {}},
      // The table of built-ins is case-sensitive: ECHO is looked for as a program.
      {"x:\n\tECHO hello\n",
       "\tECHO hello\r\nFatal: Unable to execute command: ECHO\r\n",
       1,
       {},
       {},
       {"PATH=none"}},
  };
  for (const mrow& r : rows) {
    SCOPED_TRACE(r.makefile);
    sandbox box(tools);
    for (const file& f : std::vector<file>{{"makefile", r.makefile},
                                           {"a.obj", "A", T0},
                                           {"b.obj", "B", T0},
                                           {"build.bat", build},
                                           {"stop.bat", "@echo off\nintr\necho never\n"}})
      box.write(f);
    result got = box.run({}, r.env);
    EXPECT_EQ(got.out, SIGNON + memline() + r.out);
    EXPECT_EQ(got.status, r.status);
    for (const std::string& name : r.present) EXPECT_TRUE(box.exists(name)) << name;
    for (const std::string& name : r.absent) EXPECT_FALSE(box.exists(name)) << name;
  }
}

}  // namespace
}  // namespace e2e
