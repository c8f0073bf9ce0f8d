// The interpreter's reading that the make shares: which command lines may change the current
// directory (a parallel build runs their blocks alone), and agreement with the interpreter's
// own table of commands.
#include "platform/cmdline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "doscmd/builtins.h"
#include "scratch.h"

namespace dosmake {
namespace {

class cmdline : public scratchtest {};

TEST_F(cmdline, LinesThatMayChangeTheDirectory) {
  write("build.bat", "cd sub\r\n");
  write("tools/gen.bat", "cd ..\r\n");
  write("cc.exe", "", true);
  const struct {
    const char* line;
    bool may;
  } cases[] = {
      {"cd sub", true},
      {"CD sub", true},
      {"cd..", true},
      {"cd\\src", true},
      {"chdir/x", true},
      {"cd.", true},
      {"a | cd x", true},
      {"type a | chdir b | more", true},
      {">out cd x", true},
      {"for %f in (a b) do cd %f", true},
      {"call x", true},
      {"d:", true},
      {"Z:", true},
      {"build", true},        // a batch file in the current directory
      {"build.bat x", true},  // named with its extension
      {"gen", true},          // along the search path
      {"if exist x cd y", true},
      {"if not exist x chdir y", true},
      {"if errorlevel 1 cd y", true},
      {"if a==b cd y", true},
      {"if a==b", true},  // unsure: yes
      {"@cd x", true},
      {"del x.obj", false},
      {"copy a b", false},
      {"echo x > y", false},
      {"echo cd x", false},
      {"echo.", false},
      {"rem cd x | cd y", false},
      {"if exist x del y", false},
      {"cc -c a.c", false},
      {"cdx", false},  // no such batch file
      {"md obj", false},
      {"build.exe", false},  // a program by its extension, whatever build.bat does
      {"\"cd x\"", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(cmdmaychdir(c.line, "tools"), c.may) << c.line;
}

TEST(cmdlinetable, AgreesWithTheInterpretersCommands) {
  // Of the interpreter's own commands, those that change the directory or run others that may
  // are judged so; every other is safe, glued to what follows it as the interpreter cuts it too.
  bool handed;
  for (int i = 0; const char* name = doscmd::builtinname(i, &handed); ++i) {
    bool may = !std::strcmp(name, "cd") || !std::strcmp(name, "chdir") ||
               !std::strcmp(name, "call") || !std::strcmp(name, "for") || !std::strcmp(name, "if");
    EXPECT_EQ(cmdmaychdir((std::string(name) + " x").c_str(), nullptr), may) << name;
    if (doscmd::builtinprefix((std::string(name) + ".x").c_str(),
                              static_cast<unsigned>(std::strlen(name)) + 2)) {
      EXPECT_EQ(cmdmaychdir((std::string(name) + ".x").c_str(), nullptr), may) << name;
    }
  }
}

}  // namespace
}  // namespace dosmake
