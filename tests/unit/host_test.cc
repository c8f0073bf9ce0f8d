// The start of the process on the real host: the environment list with its COMSPEC default, the
// names of its strings as the make takes them, and console output as bytes.
#include "platform/host.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "macros/table.h"
#include "platform/console.h"
#include "scratch.h"

namespace dosmake {
namespace {

using Hoststart = scratchtest;

std::vector<std::string> envstrings() {
  std::vector<std::string> list;
  for (char** e = hostenv(); *e; ++e) list.push_back(*e);
  return list;
}

TEST_F(Hoststart, ComspecDefaultsToTheInterpreterBesideTheProgram) {
  // The start may tell the process's own environment too: it is put back.
  const char* was = std::getenv("COMSPEC");
  std::string old = was ? was : "";
  setenvlist({"PATH="}, false);
  std::string own = hostpath();
#ifdef _WIN32
  std::string want = own.substr(0, own.find_last_of("\\/") + 1) + "doscmd.exe";
#else
  std::string want = own.substr(0, own.find_last_of('/') + 1) + "doscmd";
#endif
  EXPECT_NE(own.find("unit_tests"), std::string::npos) << own;
  ASSERT_NE(hostgetenv("COMSPEC"), nullptr);
  EXPECT_EQ(hostgetenv("COMSPEC"), want);
  EXPECT_EQ(envstrings(), (std::vector<std::string>{"PATH=", "COMSPEC=" + want}));
  // One the environment has stays, whatever it names.
  setenvlist({"COMSPEC=c:\\command.com"}, false);
  EXPECT_STREQ(hostgetenv("COMSPEC"), "c:\\command.com");
  envset("COMSPEC", was ? old.c_str() : nullptr);
}

#ifdef _WIN32
// The host spells names as it likes ("Path", "ComSpec") and compares them ignoring case: the
// strings come in with their names in capitals, as DOS kept them, and so become macros.
TEST_F(Hoststart, EnvironmentNamesComeInCapitals) {
  setenvlist({"Path=c:\\bin;d:\\tools", "ComSpec=c:\\cmd.exe", "lower=v", "MiXed=Keep Case"},
             false);
  EXPECT_STREQ(hostgetenv("PATH"), "c:\\bin;d:\\tools");
  EXPECT_STREQ(hostgetenv("COMSPEC"), "c:\\cmd.exe");
  EXPECT_EQ(envstrings(), (std::vector<std::string>{"PATH=c:\\bin;d:\\tools", "COMSPEC=c:\\cmd.exe",
                                                    "LOWER=v", "MIXED=Keep Case"}));
  // A single entry with no ';' is one entry: ':' parts nothing here.
  setenvlist({"Path=c:\\bin"});
  EXPECT_STREQ(hostgetenv("PATH"), "c:\\bin");
  EXPECT_EQ(hostpathsep("c:\\bin"), ';');
  setenvlist({"Path=c:\\bin", "lower=v"});
  envlist = hostenv();
  importenv();
  ASSERT_TRUE(isdef("PATH"));
  EXPECT_STREQ(findmacro("PATH")->value, "c:\\bin");
  EXPECT_STREQ(findmacro("LOWER")->value, "v");
  EXPECT_FALSE(isdef("Path"));
  EXPECT_FALSE(isdef("lower"));
}
#else
// Names are the host's own, letter case included; PATH in the host's form comes in its ';' form.
TEST_F(Hoststart, EnvironmentNamesStayAsTheyAre) {
  setenvlist({"Path=a", "PATH=/bin:/usr/bin", "lower=v"});
  EXPECT_STREQ(hostgetenv("PATH"), "/bin;/usr/bin");
  EXPECT_STREQ(hostgetenv("Path"), "a");
  envlist = hostenv();
  importenv();
  EXPECT_STREQ(findmacro("lower")->value, "v");
  EXPECT_FALSE(isdef("LOWER"));
}
#endif

TEST_F(Hoststart, ConsoleOutputIsBytes) {
  // Standard output as the runtime hands it to a program (on Windows in text mode, which would
  // write CR CR LF for CR LF and stop at a Ctrl-Z); the start makes it bytes.
  int saved = outto("stdout.txt");
#ifdef _WIN32
  _setmode(1, _O_TEXT);
#endif
  setenvlist({"PATH="});
  const std::string text =
      "a\r\nb\n\x1a"
      "c\r";
  for (char c : text) conputc(c);
  conflush();
  outback(saved);
  EXPECT_EQ(readall("stdout.txt"), text);
}

// The process ends as a Ctrl-C ends it, so that whoever waits for it sees the break: by SIGINT on
// a POSIX host, by the code the system gives a program ended so on Windows.
TEST(Hostbreak, EndsAsCtrlCWould) {
#ifdef _WIN32
  const auto broken = testing::ExitedWithCode(static_cast<int>(0xC000013A));
#else
  const auto broken = testing::KilledBySignal(SIGINT);
#endif
  EXPECT_EXIT(hostbreak(), broken, "");
}

}  // namespace
}  // namespace dosmake
