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
