// The runner and the launch on the fake host: which program a command line starts, with which
// tail, and what its status word does to the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakehost.h"
#include "fakerun.h"

namespace dosmake {
namespace {

struct launchcase {
  const char* command;  // the one command of target t.obj
  std::vector<std::string> files;
  std::vector<std::string> args;  // options before the target
  const char* path;               // PATH
  int answer;                     // the status word of every program
  std::vector<fakelaunch> launches;
  std::string out;  // after the memory line
  int status;
};

TEST(launch, TheCommandLineStartsTheProgramFoundWithItsTail) {
  const std::string DELETED = "\r\n** error 3 ** deleting t.obj\r\n";
  const launchcase cases[] = {
      {"cc -c x.c", {"cc.exe"}, {}, "", 0, {{"cc.exe", "-c x.c"}}, "\tcc -c x.c\r\n", 0},
      // .com before .exe; a host program carries no extension but answers for .exe.
      {"tool", {"tool.com", "tool.exe"}, {}, "", 0, {{"tool.com", ""}}, "\ttool\r\n", 0},
      // The current directory first, then each PATH entry.
      {"cc x", {"bin\\cc.exe"}, {}, "bin", 0, {{"bin\\cc.exe", "x"}}, "\tcc x\r\n", 0},
      {"cc x", {"cc.exe", "bin\\cc.exe"}, {}, "bin", 0, {{"cc.exe", "x"}}, "\tcc x\r\n", 0},
      {"cc x", {"b\\cc.exe"}, {}, "a;b/", 0, {{"b/cc.exe", "x"}}, "\tcc x\r\n", 0},
      // Built-in commands and batch files go to the interpreter that COMSPEC names.
      {"echo hi there",
       {"doscmd"},
       {},
       "",
       0,
       {{"doscmd", "/c echo hi there"}},
       "\techo hi there\r\n",
       0},
      {"build x",
       {"build.bat", "doscmd"},
       {},
       "",
       0,
       {{"doscmd", "/c build x"}},
       "\tbuild x\r\n",
       0},
      {"echo hi", {}, {}, "", 0, {}, "\techo hi\r\nFatal: Unable to execute command: echo\r\n", 1},
      // The prefixes: silence and the highest exit code that still counts as success.
      {"@-3 cc x", {"cc.exe"}, {}, "", 3, {{"cc.exe", "x"}}, "", 0},
      {"-2 cc x", {"cc.exe"}, {}, "", 3, {{"cc.exe", "x"}}, "\t-2 cc x\r\n" + DELETED, 1},
      {"- cc x", {"cc.exe"}, {}, "", 255, {{"cc.exe", "x"}}, "\t- cc x\r\n", 0},
      {"cc x",
       {"cc.exe"},
       {},
       "",
       0x8b,
       {{"cc.exe", "x"}},
       "\tcc x\r\n\r\n** error 139 ** deleting t.obj\r\n",
       1},
      // What is refused or not found starts nothing.
      {"cc a>b",
       {"cc.exe"},
       {},
       "",
       0,
       {},
       "\tcc a>b\r\nFatal: Command line redirection not supported\r\n",
       1},
      {"nothere x",
       {},
       {},
       "",
       0,
       {},
       "\tnothere x\r\nFatal: Unable to execute command: nothere\r\n",
       1},
      // -n shows and starts nothing, -s starts without showing.
      {"cc x", {"cc.exe"}, {"-n"}, "", 0, {}, "\tcc x\r\n", 0},
      {"cc x", {"cc.exe"}, {"-s"}, "", 0, {{"cc.exe", "x"}}, "", 0},
  };
  for (const launchcase& c : cases) {
    SCOPED_TRACE(c.command);
    fakereset();
    fakewrite("makefile", std::string("t.obj:\n\t") + c.command + "\n");
    for (const std::string& f : c.files) fakewrite(f, "");
    for (const std::string& f : c.files) fakeanswer(f, c.answer);
    std::vector<std::string> args = c.args;
    args.push_back("t.obj");
    fakerun r = runmake(args, {std::string("PATH=") + c.path, "COMSPEC=doscmd"});
    EXPECT_EQ(r.launches, c.launches);
    EXPECT_EQ(r.out, SIGNON + MEMORY + c.out);
    EXPECT_EQ(r.status, c.status);
  }
}

// comp and fc were DOS programs whose work the interpreter does: in the extended dialect they go
// to it unless the current directory holds a program of the name; PATH is not searched for them.
// The base dialect looks for them as for any program.
TEST(launch, TheFileComparisonsGoToTheInterpreterInTheExtendedDialect) {
  const std::string ON = "DOSMAKE_EXTENSIONS = 1\n";
  const struct {
    const char* what;
    std::string dialect;
    const char* command;
    std::vector<std::string> files;
    std::vector<fakelaunch> launches;
  } cases[] = {
      {"none at hand", ON, "comp a b", {}, {{"doscmd", "/c comp a b"}}},
      {"fc", ON, "fc /b a b", {}, {{"doscmd", "/c fc /b a b"}}},
      {"one along PATH", ON, "fc a b", {"bin\\fc.exe"}, {{"doscmd", "/c fc a b"}}},
      {"the project's own", ON, "comp a b", {"comp.exe"}, {{"comp.exe", "a b"}}},
      {"a batch file of the name", ON, "comp a b", {"comp.bat"}, {{"doscmd", "/c comp a b"}}},
      {"in capitals, a program's name",
       ON,
       "COMP a b",
       {"bin\\COMP.exe"},
       {{"bin\\COMP.exe", "a b"}}},
      {"with its extension, a program's name",
       ON,
       "comp.exe a b",
       {"bin\\comp.exe"},
       {{"bin\\comp.exe", "a b"}}},
      {"base dialect, along PATH", "", "fc a b", {"bin\\fc.exe"}, {{"bin\\fc.exe", "a b"}}},
      {"base dialect, none at hand", "", "comp a b", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakereset();
    fakewrite("makefile", c.dialect + "t.obj:\n\t@" + c.command + "\n");
    fakewrite("doscmd");
    for (const std::string& f : c.files) fakewrite(f);
    fakerun r = runmake({"t.obj"}, {"PATH=bin", "COMSPEC=doscmd"});
    EXPECT_EQ(r.launches, c.launches);
    EXPECT_EQ(r.status, c.launches.empty() ? 1 : 0);
  }
}

TEST(launch, ATargetMadeByItsCommandsIsAsNewAsTheClock) {
  // A grouping target runs after its dependency is made, and the dependency counts as made now.
  fakewrite("makefile",
            "all: a.out\n"
            "\tpost\n"
            "a.out: a.src\n"
            "\tgen a.src\n");
  fakewrite("gen.exe");
  fakewrite("post.exe");
  fakewrite("a.src");
  fakeadvance(100);
  fakewrite("a.out");
  fakeadvance(100);
  fakerun r = runmake();
  EXPECT_EQ(r.launches, (std::vector<fakelaunch>{{"post.exe", ""}}));
  fakeadvance(100);
  fakewrite("a.src");
  r = runmake();
  EXPECT_EQ(r.launches, (std::vector<fakelaunch>{{"gen.exe", "a.src"}, {"post.exe", ""}}));
  EXPECT_EQ(r.out, SIGNON + MEMORY + "\tgen a.src\r\n\tpost\r\n");
}

}  // namespace
}  // namespace dosmake
