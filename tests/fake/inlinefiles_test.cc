// Inline files on the fake host: what the program finds in its file while it runs, the file gone
// after it, and a file that cannot be written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakehost.h"
#include "fakerun.h"

namespace dosmake {
namespace {

const std::string ON = "DOSMAKE_EXTENSIONS = 1\n";

TEST(inlinefiles, TheProgramReadsItsFileWhichIsGoneAfterIt) {
  fakereset();
  fakewrite("makefile", ON + "t.obj: t.c\n\tld @&&| -x &&%\n$<\n\n|\n%\n\tld again &&|\n$*\n|\n");
  fakewrite("t.c");
  fakewrite("ld.exe");
  std::vector<std::string> seen;
  fakeanswer("ld.exe", [&](const std::string& tail) {
    for (const std::string& f : fakefiles())
      if (f.compare(0, 2, "dm") == 0) seen.push_back(f + "=" + fakeread(f));
    return 0;
  });
  fakerun r = runmake();
  EXPECT_EQ(r.out,
            SIGNON + MEMORY + "\tld @dm000000.tmp -x dm000001.tmp\r\n\tld again dm000002.tmp\r\n");
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> want = {"dm000000.tmp=t.obj\r\n\r\n",
                                   "dm000001.tmp=", "dm000002.tmp=t\r\n"};
  EXPECT_EQ(seen, want);
  EXPECT_EQ(fakefiles(), (std::vector<std::string>{"ld.exe", "makefile", "t.c"}));
}

TEST(inlinefiles, AnInterruptedCommandLeavesNoFile) {
  // Ctrl-C and a critical-error abort end the run; a target the command did not touch stays.
  for (int word : {0x100, 0x200}) {
    SCOPED_TRACE(word);
    fakereset();
    fakewrite("makefile", ON + "t.obj:\n\tld @&&|\nx\n|\n\tld never\n");
    fakewrite("ld.exe");
    fakeanswer("ld.exe", word);
    fakerun r = runmake();
    EXPECT_EQ(r.out, SIGNON + MEMORY + "\tld @dm000000.tmp\r\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(fakefiles(), (std::vector<std::string>{"ld.exe", "makefile"}));
  }
}

TEST(inlinefiles, AFileThatCannotBeWrittenEndsTheRunBeforeTheCommand) {
  fakereset();
  fakewrite("makefile", ON + "t.obj: t.c\n\tld @&&| &&%\nx\n|\n%\n");
  fakewrite("t.c");
  fakewrite("ld.exe");
  fakewrite("t.obj", "old");
  faketime("t.c", fakenow() + 10);
  fakeadvance(20);
  fakefull(true);
  fakerun r = runmake();
  EXPECT_EQ(r.out, SIGNON + MEMORY + "Fatal: Unable to create temporary file 'dm000000.tmp'\r\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.launches, std::vector<fakelaunch>{});
  EXPECT_EQ(fakefiles(), (std::vector<std::string>{"ld.exe", "makefile", "t.c", "t.obj"}));
  EXPECT_EQ(fakeread("t.obj"), "old");
}

}  // namespace
}  // namespace dosmake
