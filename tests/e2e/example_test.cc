// The example project: built from a copy of its files with the host's cc, run, then found up to
// date on the second run.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "harness.h"

namespace e2e {
namespace {

std::string source(const std::string& name) {
  std::ifstream in(std::string(DOSMAKE_EXAMPLES_DIR) + "/hello/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Read with -n, the example gives the same bytes on every host: the Windows programs under Wine
// print what the Linux ones print.
TEST(Example, HelloReadWithNoExecution) {
  sandbox box;
  for (const char* name : {"makefile", "main.c", "greet.c", "greet.h"})
    box.write(name, source(name), T0);
  result got = box.run({"-n"});
  EXPECT_EQ(got.out, SIGNON + memline() +
                         "\tcc -O2 -Wall -c -o main.obj main.c\r\n"
                         "\tcc -O2 -Wall -c -o greet.obj greet.c\r\n"
                         "\t@cc -o hello.exe main.obj greet.obj\r\n");
  EXPECT_EQ(got.status, 0);
  EXPECT_FALSE(box.exists("main.obj"));
  EXPECT_FALSE(box.exists("hello.exe"));
}

// A real build by programs of the host: the test program makes the objects and the program
// file from the makefile, then a failing step ends the run and deletes its target.
TEST(Example, BuiltByTheHostsOwnPrograms) {
  check(row{.makefile = "app.exe: a.obj b.obj\n\tmk app.exe\n\tret 3\n"
                        ".c.obj:\n\tmk $*.obj\n",
            .files = {tool("mk"), tool("ret"), {"a.c", "", T1}, {"b.c", "", T1}},
            .out = memline() + "\tmk a.obj\r\nmk a.obj\n\tmk b.obj\r\nmk b.obj\n"
                               "\tmk app.exe\r\nmk app.exe\n\tret 3\r\n\r\n"
                               "** error 3 ** deleting app.exe\r\n",
            .status = 1,
            .absent = {"app.exe"},
            .after = {{"a.obj", "made\n"}, {"b.obj", "made\n"}}});
}

TEST(Example, HelloBuildsRunsAndIsThenUpToDate) {
  sandbox box;
  for (const char* name : {"makefile", "main.c", "greet.c", "greet.h"}) {
    std::string text = source(name);
    ASSERT_FALSE(text.empty()) << name;
    box.write(name, text, T0);
  }
  result got = box.run({});
  EXPECT_EQ(got.out, SIGNON + memline() +
                         "\tcc -O2 -Wall -c -o main.obj main.c\r\n"
                         "\tcc -O2 -Wall -c -o greet.obj greet.c\r\n");
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(box.shell("./hello.exe && ./hello.exe DOS"), "Hello, world!\nHello, DOS!\n");

  got = box.run({});
  EXPECT_EQ(got.out, SIGNON + memline());
  EXPECT_EQ(got.status, 0);

  // A changed header rebuilds both objects and the program.
  box.settime("main.obj", T1);
  box.settime("greet.obj", T1);
  box.settime("hello.exe", T2);
  box.settime("greet.h", T3);
  got = box.run({});
  EXPECT_EQ(got.out, SIGNON + memline() +
                         "\tcc -O2 -Wall -c -o main.obj main.c\r\n"
                         "\tcc -O2 -Wall -c -o greet.obj greet.c\r\n");
  EXPECT_GT(box.mtime("hello.exe"), T3);

  // The clean goes to the command interpreter beside dosmake; a second one finds nothing to
  // delete, and the "-" prefixes carry it on.
  got = box.run({"clean"});
  EXPECT_EQ(got.out, SIGNON + memline() + "\t-del *.obj\r\n\t-del hello.exe\r\n");
  EXPECT_EQ(got.status, 0);
  EXPECT_FALSE(box.exists("hello.exe"));
  EXPECT_FALSE(box.exists("main.obj"));
  EXPECT_FALSE(box.exists("greet.obj"));
  EXPECT_TRUE(box.exists("greet.c"));
  got = box.run({"clean"});
  EXPECT_EQ(got.out,
            SIGNON + memline() +
                "\t-del *.obj\r\nFile not found\r\n\t-del hello.exe\r\nFile not found\r\n");
  EXPECT_EQ(got.status, 0);
}

}  // namespace
}  // namespace e2e
