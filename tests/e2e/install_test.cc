// The installation end to end: cmake --install puts the programs, the rules for the host's tools
// and the manual pages in place; the installed rules build C and C++ sources, give way to a
// makefile's, an option's or the environment's compiler and to a builtins.mak in the current
// directory; the DOS-style example tree builds with them; the uninstall target takes it all away.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

const std::vector<std::string> installed = {"bin/dosmake",
                                            "bin/doscmd",
                                            "bin/builtins.mak",
                                            "bin/dostool",
                                            "libexec/dosmake/tools/doscc",
                                            "libexec/dosmake/tools/doscc-b",
                                            "libexec/dosmake/tools/doslink",
                                            "libexec/dosmake/tools/doslib",
                                            "libexec/dosmake/tools/dosasm",
                                            "share/man/man1/dosmake.1",
                                            "share/man/man1/doscmd.1",
                                            "share/man/man1/dostool.1"};

struct row {
  std::string makefile;
  std::vector<file> files;
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::string out;  // what follows the memory line
  std::vector<std::string> present = {};
  std::vector<std::string> absent = {};
};

const file mainc = {"main.c", "int main(void) { return 0; }\n"};
const file fakecc = tool("fakecc");

// The files of the DOS-style examples, as the trees keep them: a build in the example's own
// directory (as the README's example command does) leaves objects and a program beside them,
// which a copy of the whole directory would carry into the box.
const std::vector<std::string> tallyfiles = {"MAKEFILE", "INC/COUNT.H", "SRC/MAIN.C", "SRC/COUNT.C",
                                             "OBJ/README.TXT"};
const std::vector<std::string> romanfiles = {"MAKEFILE", "INC/ROMAN.H", "SRC/MAIN.C", "SRC/ROMAN.C",
                                             "OBJ/README.TXT"};

// Writes those files of the example tree into the box, with their directories.
void copyexample(sandbox& box, const std::string& tree, const std::vector<std::string>& files) {
  for (const std::string& name : files) {
    std::ifstream in(std::string(DOSMAKE_EXAMPLES_DIR) + "/" + tree + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_TRUE(in.is_open() && !text.str().empty()) << name;
    box.write(name, text.str());
  }
}

TEST(Install, RulesBesideTheInstalledPrograms) {
  // The build tree's programs run without built-in rules.
  EXPECT_NE(access((bindir() + "/builtins.mak").c_str(), F_OK), 0);
  sandbox inst;
  inst.shell("cmake --install '" + std::string(DOSMAKE_BUILD_DIR) + "' --prefix '" + inst.dir() +
             "' >/dev/null 2>&1");
  for (const std::string& name : installed) EXPECT_TRUE(inst.exists(name)) << name;
  const std::string dosmake = inst.dir() + "/bin/dosmake";
  // The role names are relative links to the program, so the installed tree can move.
  char target[256];
  ssize_t n =
      readlink((inst.dir() + "/libexec/dosmake/tools/doscc").c_str(), target, sizeof target);
  EXPECT_EQ(std::string(target, n > 0 ? n : 0), "../../../bin/dostool");

  row rows[] = {
      {"all: main.obj\n",
       {mainc},
       {},
       {},
       "\tcc  -c -o main.obj main.c\r\n",
       {"main.obj"},
       {"main.o"}},
      {"all: util.obj\n",
       {{"util.cpp", "int util() { return 1; }\n"}},
       {},
       {},
       "\tc++  -c -o util.obj util.cpp\r\n",
       {"util.obj"}},
      {"all: main.exe\n", {mainc}, {}, {}, "\tcc   -o main.exe main.c \r\n", {"main.exe"}},
      // The makefile's compiler, an option's, the environment's.
      {"CC = fakecc\nall: main.obj\n",
       {mainc, fakecc},
       {},
       {},
       "\tfakecc  -c -o main.obj main.c\r\nfakecc -c -o main.obj main.c\n"},
      {"CC = cc\nall: main.obj\n",
       {mainc, fakecc},
       {"-DCC=fakecc"},
       {},
       "\tcc  -c -o main.obj main.c\r\n",
       {"main.obj"}},
      {"all: main.obj\n",
       {mainc, fakecc},
       {"-DCC=fakecc", "-DCFLAGS=-O2"},
       {},
       "\tfakecc -O2 -c -o main.obj main.c\r\nfakecc -O2 -c -o main.obj main.c\n"},
      {"all: main.obj\n",
       {mainc, fakecc},
       {},
       {"CC=fakecc"},
       "\tfakecc  -c -o main.obj main.c\r\nfakecc -c -o main.obj main.c\n"},
      // A builtins.mak in the current directory is read instead.
      {"all: main.obj\n",
       {mainc, {"builtins.mak", ".c.obj:\n\techo local $<\n"}},
       {},
       {},
       "\techo local main.c\r\nlocal main.c\r\n"},
      // The rules leave the dialect as it is.
      {"!if $d(DOSMAKE_EXTENSIONS)\n!error switched\n!endif\nall: main.obj\n",
       {mainc, fakecc},
       {},
       {"CC=fakecc"},
       "\tfakecc  -c -o main.obj main.c\r\nfakecc -c -o main.obj main.c\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.makefile);
    sandbox box(r.files);
    box.write("makefile", r.makefile);
    result got = box.runprog(dosmake, r.args, r.env);
    EXPECT_EQ(got.out, SIGNON + memline() + r.out);
    EXPECT_EQ(got.status, 0);
    for (const std::string& name : r.present) EXPECT_TRUE(box.exists(name)) << name;
    for (const std::string& name : r.absent) EXPECT_FALSE(box.exists(name)) << name;
  }

  // The DOS-style example: its makefile (CR LF, lower case, backslashes) builds the upper-case
  // tree, linking in obj\ after a cd and coming back; then it is up to date, and clean.
  sandbox box;
  copyexample(box, "TALLY", tallyfiles);
  if (HasFatalFailure()) return;
  result got = box.runprog(dosmake, {});
  EXPECT_EQ(got.out, SIGNON + memline() +
                         "\tcc -O2 -Iinc -c -oobj\\main.obj src\\main.c\r\n"
                         "\tcc -O2 -Iinc -c -oobj\\count.obj src\\count.c\r\n"
                         "\tcd obj\r\n"
                         "\tcc -o ..\\tally.exe main.obj count.obj\r\n"
                         "\tcd ..\r\n");
  EXPECT_EQ(got.status, 0);
  EXPECT_TRUE(box.exists("OBJ/main.obj"));
  EXPECT_TRUE(box.exists("OBJ/count.obj"));
  EXPECT_EQ(box.shell("printf 'one two\\nthree\\n' | ./tally.exe"),
            "2 lines, 3 words, 14 characters\n");
  got = box.runprog(dosmake, {});
  EXPECT_EQ(got.out, SIGNON + memline());
  got = box.runprog(dosmake, {"clean"});
  EXPECT_EQ(got.out, SIGNON + memline() + "\t-del obj\\*.obj\r\n\t-del tally.exe\r\n");
  EXPECT_EQ(got.status, 0);
  EXPECT_FALSE(box.exists("OBJ/main.obj"));
  EXPECT_FALSE(box.exists("tally.exe"));
  EXPECT_TRUE(box.exists("OBJ/README.TXT"));

  // The DOS-style example that calls a DOS compiler and linker by name, built through the
  // installed stand-ins with the names added into the installed tools directory.
  sandbox roman;
  copyexample(roman, "ROMAN", romanfiles);
  for (const char* add : {"xcc doscc", "xlink doslink"})
    inst.shell("'" + inst.dir() + "/bin/dostool' add " + add);
  const char* path = std::getenv("PATH");
  got = roman.runprog(dosmake, {},
                      {"PATH=" + inst.dir() + "/libexec/dosmake/tools:" + (path ? path : "")});
  EXPECT_EQ(got.out, SIGNON + memline() +
                         "\txcc -c -ml -O2 -w-pro -Iinc -oobj\\main.obj src\\main.c\r\n"
                         "\txcc -c -ml -O2 -w-pro -Iinc -oobj\\roman.obj src\\roman.c\r\n"
                         "\txlink /x /c c0l obj\\main.obj obj\\roman.obj,roman,,cl\r\n");
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(roman.shell("./roman.exe 1994 2027"), "1994 = MCMXCIV\n2027 = MMXXVII\n");

  inst.shell("cmake --build '" + std::string(DOSMAKE_BUILD_DIR) +
             "' --target uninstall >/dev/null 2>&1");
  for (const std::string& name : installed) EXPECT_FALSE(inst.exists(name)) << name;
}

}  // namespace
}  // namespace e2e
