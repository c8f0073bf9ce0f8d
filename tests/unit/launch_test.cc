// Program launch: the probes and the internal command table, the PATH search, the argument
// limits, and the host launch with its argument vector and exit status word.
#include <gtest/gtest.h>

#include "exec/program.h"
#ifndef _WIN32
#include <signal.h>
#endif

#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/host.h"
#include "platform/launch.h"
#include "platform/namehost.h"
#include "scratch.h"

namespace dosmake {
namespace {

// A fresh directory made current for each test, with an environment of the test's choosing.
class launchtest : public scratchtest {
 protected:
  void SetUp() override {
    scratchtest::SetUp();
    setenvlist({"PATH=", "FOO=bar baz"});
  }
};

struct probecase {
  const char* word;
  std::vector<std::pair<std::string, bool>> files;  // name, executable
  bool found;
  const char* candidate;  // the candidate afterwards
  bool interp;
};

TEST_F(launchtest, ProbesExtensionsAndTheInternalTable) {
  const probecase cases[] = {
      // .com, then .exe, then .bat: the first existing one wins.
      {"tool", {{"tool.com", 0}, {"tool.exe", 0}, {"tool.bat", 0}}, true, "tool.com", false},
      {"tool", {{"tool.exe", 0}, {"tool.bat", 0}}, true, "tool.exe", false},
      {"tool", {{"tool.bat", 0}}, true, "tool", true},
#ifdef _WIN32
      // A host program is a NAME.exe file: a file of the bare name is none.
      {"tool", {{"tool", 1}}, false, "tool", false},
#else
      // A host executable carries no extension: the .exe probe finds it.
      {"tool", {{"tool", 1}}, true, "tool.exe", false},
      {"tool", {{"tool", 0}}, false, "tool", false},
#endif
      {"tool", {}, false, "tool", false},
      // A word with an extension is tested under that name only.
      {"tool.exe", {{"tool.bat", 0}}, false, "tool.exe", false},
      {"x.c", {{"x.c", 0}}, true, "x.c", false},
      // A batch file named with its extension still goes to the interpreter.
      {"build.bat", {{"build.bat", 0}}, true, "build.bat", true},
      {"BUILD.BAT", {{"build.bat", 0}}, true, "BUILD.BAT", true},
      // A dot in a directory is no extension.
      {"tools.old/cc", {{"tools.old/cc.exe", 0}}, true, "tools.old/cc.exe", false},
#ifndef _WIN32
      {"tools.old\\cc", {{"tools.old/cc", 1}}, true, "tools.old\\cc.exe", false},
#endif
      // The internal command table: exact, case-sensitive; rd is not in it.
      {"echo", {}, true, "echo", true},
      {"break", {}, true, "break", true},
      {"vol", {}, true, "vol", true},
      {"rename", {}, true, "rename", true},
      {"ECHO", {}, false, "ECHO", false},
      {"rd", {}, false, "rd", false},
      {"rmdir", {}, false, "rmdir", false},
      {"", {}, false, "", false},
  };
  for (const probecase& c : cases) {
    SCOPED_TRACE(c.word);
    std::string sub = "case" + std::to_string(&c - cases);
    newdir(sub);
    ASSERT_TRUE(cd(sub));
    namecachedrop();
    for (const auto& [name, exec] : c.files) write(name, "", exec);
    char buf[128];
    std::strcpy(buf, c.word);
    interpflag = false;
    EXPECT_EQ(tryprogram(buf), c.found);
    EXPECT_STREQ(buf, c.candidate);
    EXPECT_EQ(interpflag, c.interp);
    ASSERT_TRUE(cd(".."));
    namecachedrop();
  }
}

TEST_F(launchtest, SearchesTheCurrentDirectoryThenEachPathEntry) {
  program("bin1/other", "");
  program("bin2/tool", "");
  write("bin3/tool.com", "");
  setenvlist({"PATH=bin1;bin2;bin3"});
  EXPECT_STREQ(findprogram("tool"), "bin2\\tool.exe");
  EXPECT_STREQ(findprogram("other"), "bin1\\other.exe");
  EXPECT_EQ(findprogram("none"), nullptr);

  // The current directory comes first.
  write("tool.bat", "");
  interpflag = false;
  EXPECT_STREQ(findprogram("tool"), "tool");
  EXPECT_TRUE(interpflag);

  // Entries that end in a separator or a colon take no backslash.
  gone("tool.bat");
  setenvlist({"PATH=bin3/;bin2"});
  EXPECT_STREQ(findprogram("tool.com"), "bin3/tool.com");
  EXPECT_STREQ(findprogram("tool"), "bin3/tool.com");
  write("b/tool3.com", "");
  setenvlist({"PATH=b"});
  EXPECT_STREQ(findprogram("tool3"), "b\\tool3.com");
#ifndef _WIN32
  // The drive is not mapped on a POSIX host, so c:tool.com is a name in the current directory.
  write("c:tool2.com", "");
  setenvlist({"PATH=;;bin1;c:"});
  EXPECT_STREQ(findprogram("tool2"), "c:tool2.com");
#endif
}

#ifndef _WIN32
// PATH in the form of a POSIX host.
TEST_F(launchtest, HostPathInColonFormIsSearched) {
  program("bin2/tool", "");
  setenvlist({"PATH=" + dir + "/bin1:" + dir + "/bin2"});
  EXPECT_EQ(std::string(findprogram("tool")), dir + "/bin2\\tool.exe");
}
#endif

TEST_F(launchtest, NoPathAndATrailingSemicolonAddNoEntry) {
  write("bin/tool.com", "");
  setenvlist({"FOO=1"});
  EXPECT_EQ(findprogram("tool"), nullptr);
  setenvlist({"PATH=bin;"});
  EXPECT_STREQ(findprogram("tool"), "bin\\tool.com");
  EXPECT_EQ(findprogram("x"), nullptr);
}

TEST(appendarg, RefusesAResultThatReachesTheLimit) {
  char buf[16] = "abc";
  appendarg(6, buf, "de");
  EXPECT_STREQ(buf, "abcde");
  EXPECT_EXIT(appendarg(6, buf, "f"), testing::ExitedWithCode(1), "");
  EXPECT_EXIT(appendarg(3, buf, ""), testing::ExitedWithCode(1), "");
}

// A quote that begins a word groups its blanks and goes with its partner; any other quote stays
// in the word with its partner, and the blanks between them do not split it.
TEST(splitwords, QuotesThatBeginAWordGoOthersStay) {
  const struct {
    const char* tail;
    std::vector<std::string> words;
  } rows[] = {
      {"-DX=\"0.96\"", {"-DX=\"0.96\""}},
      {"-DX=\"a b\" c", {"-DX=\"a b\"", "c"}},
      {"-DCONFIG_H=\"config.h\"", {"-DCONFIG_H=\"config.h\""}},
      {"\"a b\"", {"a b"}},
      {"-o \"my file\"x", {"-o", "my filex"}},
      {"\"a b\"x\"c d\" e", {"a bx\"c d\"", "e"}},
      {"x\"\" \"\"", {"x\"\"", ""}},
      {"a\"b c", {"a\"b c"}},
      {"\"g", {"g"}},
      {" a\tb  ", {"a", "b"}},
      {"", {}},
  };
  for (const auto& r : rows) {
    std::string tail = r.tail;
    char* words[8];
    int n = splitwords(tail.data(), words, 8);
    EXPECT_EQ(std::vector<std::string>(words, words + (n < 0 ? 0 : n)), r.words) << r.tail;
  }
  std::string many = "a b c";
  char* words[2];
  EXPECT_EQ(splitwords(many.data(), words, 2), -1);
}

TEST_F(launchtest, PathEntriesOfAnyLengthAreSearched) {
  // Host directories have names of any length; an entry is passed over only when no host file
  // can have the candidate's name.
  const std::string d63(63, 'd'), d200(200, 'e'), p60(60, 'p');
  write(d63 + "/t.com", "");
  program(d200 + "/" + p60 + "/tool", "");
  write("bin/t2.com", "");
  const std::string distant(5000, 'f'), x4000(4000, 'x');
  struct {
    std::string path, word;
    std::string want;  // the candidate found; empty: none
  } cases[] = {
      {d63, "t", d63 + "\\t.com"},
      {d63 + "/", "t", d63 + "/t.com"},
#ifndef _WIN32
      // (Beyond the 259 characters of a whole name that the Windows host can reach.)
      {d200, p60 + "/tool", d200 + "\\" + p60 + "/tool.exe"},
#endif
      {distant + ";" + d63, "t", d63 + "\\t.com"},
      {d63 + ";" + x4000 + ";bin", "t2", "bin\\t2.com"},
      {distant, "t", ""},
      {d200, std::string(18, 'q'), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 80) + " " + c.word);
    setenvlist({"PATH=" + c.path});
    const char* got = findprogram(c.word.c_str());
    EXPECT_EQ(got ? std::string(got) : "", c.want);
  }
}

// The host launch: the test program reports what it received.
TEST_F(launchtest, PassesTheEnvironmentItIsGiven) {
  program("argv");
  // Given none, a program gets the list received at start on a POSIX host, and on Windows this
  // process's own environment as it is (the list received holds its names in capitals).
#ifdef _WIN32
  const std::string self = "argv.exe\n", given = "the process's\n";
  envset("Foo", "the process's");
#else
  const std::string self = "argv\n", given = "bar baz\n";
#endif
  char foo[] = "FOO=own";
  char* env[] = {foo, nullptr};
  EXPECT_EQ(hostlaunch("argv.exe", "", env), 0);
  EXPECT_EQ(readall("out"), self + "own\n");
  EXPECT_EQ(hostlaunch("argv.exe", ""), 0);
  EXPECT_EQ(readall("out"), self + given);
#ifdef _WIN32
  envset("Foo", nullptr);
#endif
}

#ifdef _WIN32
// The command line is "<program>" and the tail verbatim: no word splitting and no quoting, and
// the name as written. The program's runtime splits it.
TEST_F(launchtest, PassesTheTailVerbatim) {
  program("cmdline");
  program("sub/argv");
  const char* tails[] = {"a  \"b c\"d \t \"\" e\\f \"g", "", " x", "\"x\\\"y\" %FOO% ^& |"};
  for (const char* tail : tails) {
    SCOPED_TRACE(tail);
    EXPECT_EQ(hostlaunch("cmdline.exe", tail), 0);
    EXPECT_EQ(readall("out"), std::string("\"cmdline.exe\"") + (*tail ? " " : "") + tail);
  }
  EXPECT_EQ(hostlaunch("Sub\\Argv.exe", "\"b c\"d e\\f"), 0);
  EXPECT_EQ(readall("out"), "Sub\\Argv.exe\n[b cd]\n[e\\f]\n\n");
}

// A code of 0 to 255 as it is; the end by Ctrl-C as a break (high byte 1); any other code beyond
// a byte a plain failure; -1 when the program cannot be started.
TEST_F(launchtest, GivesTheExitStatusWord) {
  program("ret");
  write("text.exe", "no program\n");
  const struct {
    const char* program;
    const char* tail;
    int word;
  } rows[] = {
      {"ret.exe", "0", 0},
      {"ret.exe", "7", 7},
      {"ret.exe", "255", 255},
      {"ret.exe", "256", 255},
      {"ret.exe", "300", 255},
      {"ret.exe", "0x1FF", 255},  // unmapped, high byte 1 would read as a break
      {"ret.exe", "0x2FF", 255},  // and 2 as a critical-error abort
      {"ret.exe", "0xC000013A", 0x100},
      {"ret.exe", "0xC0000005", 255},
      {"ret.exe", "0xFFFFFFFF", 255},
      {"missing.exe", "", -1},
      {"text.exe", "", -1},
      {"ret", "", -1},
  };
  for (const auto& r : rows)
    EXPECT_EQ(hostlaunch(r.program, r.tail), r.word) << r.program << " " << r.tail;
}
#else
TEST_F(launchtest, SplitsTheTailIntoWordsWithQuotes) {
  program("argv");
  EXPECT_EQ(hostlaunch("argv.exe", "a  \"b c\"d \t \"\" e\\f \"g"), 0);
  EXPECT_EQ(readall("out"), "argv\n[a]\n[b cd]\n[]\n[e\\f]\n[g]\nbar baz\n");
  EXPECT_EQ(hostlaunch("ARGV.EXE", ""), 0);
  EXPECT_EQ(readall("out"), "argv\nbar baz\n");
  program("sub/argv");
  EXPECT_EQ(hostlaunch("Sub\\Argv.exe", ""), 0);
  EXPECT_EQ(readall("out"), "sub/argv\nbar baz\n");
}

TEST_F(launchtest, GivesTheExitStatusWord) {
  program("ret");
  program("sig");
  write("text.exe", "no interpreter line\n", true);
  write("plain", "#!/bin/sh\n");
  EXPECT_EQ(hostlaunch("ret.exe", "0"), 0);
  EXPECT_EQ(hostlaunch("ret.exe", "7"), 7);
  EXPECT_EQ(hostlaunch("ret.exe", "255"), 255);
  EXPECT_EQ(hostlaunch("sig.exe", "self=TERM"), 128 + SIGTERM);
  EXPECT_EQ(hostlaunch("sig.exe", "self=KILL"), 128 + SIGKILL);
  EXPECT_EQ(hostlaunch("sig.exe", "self=INT"), 0x100);
  EXPECT_EQ(hostlaunch("sig.exe", "self=QUIT"), 0x100);
  EXPECT_EQ(hostlaunch("missing.exe", ""), -1);
  EXPECT_EQ(hostlaunch("text.exe", ""), -1);
  EXPECT_EQ(hostlaunch("plain.exe", ""), -1);
  EXPECT_EQ(hostlaunch("plain", ""), -1);
}

// The signals of a POSIX host.
TEST_F(launchtest, IgnoresCtrlCWhileWaitingAndGivesTheProgramTheDefault) {
  // The program signals its parent, which must survive, then itself, which must end it even
  // when the parent had the signal ignored before the launch.
  program("sig");
  EXPECT_EQ(hostlaunch("sig.exe", "parent=INT 4"), 4);
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &old);
  EXPECT_EQ(hostlaunch("sig.exe", "parent=INT parent=QUIT self=INT 3"), 0x100);
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);  // the disposition in force before the launch is back
  sigaction(SIGINT, &old, nullptr);
  // A broken pipe, which the make ignores, ends the program as it would by default.
  sigaction(SIGPIPE, &ignore, &old);
  EXPECT_EQ(hostlaunch("sig.exe", "self=PIPE 3"), 128 + SIGPIPE);
  sigaction(SIGPIPE, &old, nullptr);
}

TEST_F(launchtest, PassesOnAnEndingSignalAndAnswersABreak) {
  // The program asks its parent to end: the parent survives, passes the signal on and answers
  // as after Ctrl-C, also to a program that takes the signal itself and ends with a code.
  program("sig");
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    EXPECT_EQ(hostlaunch("sig.exe", sig == SIGTERM ? "parent=TERM wait 0" : "parent=HUP wait 0"),
              0x100);
    struct sigaction now {};
    sigaction(sig, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);  // the disposition in force before the launch is back
  }
  EXPECT_EQ(hostlaunch("sig.exe", "trap=5 parent=TERM wait 0"), 0x100);
  // Ignored before the launch, the signal stays ignored, by the program too.
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &ignore, &old);
  EXPECT_EQ(hostlaunch("sig.exe", "parent=HUP self=HUP 6"), 6);
  sigaction(SIGHUP, &old, nullptr);
}
#endif

}  // namespace
}  // namespace dosmake
