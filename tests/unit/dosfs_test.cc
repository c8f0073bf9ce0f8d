// The command interpreter's host services on the real host: redirections that report lost
// output and leave no cut file, directories removed, renames refused, pipe files.
#include "platform/dosfs.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <string>

#include "objwriter.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/namehost.h"
#include "scratch.h"

namespace dosmake {
namespace {

class Dosfs : public scratchtest {};

#ifndef _WIN32
void say(const char* text) {
  for (const char* p = text; *p; ++p) conputc(*p);
}

// A device that refuses every byte: /dev/full of a Linux host.
TEST_F(Dosfs, RedirectionsReportOnlyTheirOwnLostOutput) {
  // Output to a device that refuses every byte is lost; the redirection around it kept its own.
  int outer = redirect(1, "out.txt", false);
  ASSERT_GE(outer, 0);
  say("before ");
  int inner = redirect(1, "/dev/full", false);
  ASSERT_GE(inner, 0);
  say("lost");
  EXPECT_FALSE(unredirect(1, inner));
  say("after");
  EXPECT_TRUE(unredirect(1, outer));
  EXPECT_EQ(readall("out.txt"), "before after");
  // Lost under the outer one, with an inner one that kept its bytes: the outer one reports it.
  outer = redirect(1, "/dev/full", false);
  say("lost");
  inner = redirect(1, "in.txt", true);
  say("kept");
  EXPECT_TRUE(unredirect(1, inner));
  EXPECT_FALSE(unredirect(1, outer));
  EXPECT_EQ(readall("in.txt"), "kept");
  // Input redirection reports nothing of output.
  int in = redirect(0, "in.txt", false);
  ASSERT_GE(in, 0);
  EXPECT_TRUE(unredirect(0, in));
  EXPECT_EQ(redirect(0, "nosuch", false), -1);
}
#endif

std::vector<std::string> listed(const char* dosdir, const char* pattern) {
  doslisting l;
  std::vector<std::string> names;
  if (!listdir(dosdir, pattern, &l)) return {"(unreadable)"};
  for (int i = 0; i < l.count; ++i) names.push_back(l.entries[i].name);
  freelisting(&l);
  return names;
}

// A listing matches each entry's own name by the DOS rules, also on a host whose own matching
// tries the short names it makes up (there "*.htm" would find page.html). Names starting with a
// dot, and entries the host marks hidden, are left out; entries come in byte order with their
// size, kind and time as the clock showed it.
TEST_F(Dosfs, ListingsMatchTheNamesThemselves) {
  for (const char* name :
       {"page.html", "averylongname.html", "a.htm", "noext", "B.HTM", ".dot.htm", "sub/inner.htm"})
    write(name, "12345");
  newdir("sub.htm");
  ASSERT_TRUE(settime("a.htm", 1000000000));
#ifdef _WIN32
  write("hidden.htm", "");
  ASSERT_TRUE(SetFileAttributesA("hidden.htm", FILE_ATTRIBUTE_HIDDEN));
#endif
  const struct {
    const char* dir;
    const char* pattern;
    std::vector<std::string> names;
  } rows[] = {
      {"", "*.htm", {"B.HTM", "a.htm", "sub.htm"}},
      {"", "?.HTM", {"B.HTM", "a.htm"}},
      {"", "*", {"noext", "sub"}},
      {"", "*.*", {"B.HTM", "a.htm", "averylongname.html", "noext", "page.html", "sub", "sub.htm"}},
      {"", "PAGE.*", {"page.html"}},
      {"", "avery*.htm", {}},
      {"sub", "*.*", {"inner.htm"}},
      {"sub\\", "*.htm", {"inner.htm"}},
      {"nosuch", "*.*", {"(unreadable)"}},
  };
  for (const auto& r : rows)
    EXPECT_EQ(listed(r.dir, r.pattern), r.names) << r.dir << " " << r.pattern;
  doslisting l;
  ASSERT_TRUE(listdir("", "a.htm", &l));
  ASSERT_EQ(l.count, 1);
  EXPECT_EQ(l.entries[0].size, 5);
  EXPECT_FALSE(l.entries[0].isdir);
  EXPECT_EQ(l.entries[0].time, objwriter::dostime(1000000000));
  freelisting(&l);
  ASSERT_TRUE(listdir("", "sub.htm", &l));
  ASSERT_EQ(l.count, 1);
  EXPECT_TRUE(l.entries[0].isdir);
  freelisting(&l);
}

// Text ends at its first Ctrl-Z: a text copy leaves it and what follows out, a cut removes them,
// in any block of a large file.
TEST_F(Dosfs, TextEndsAtItsFirstCtrlZ) {
  const std::string big(70000, 'x');
  write("short.txt",
        "ab\x1a"
        "cd\x1a");
  write("long.txt", big +
                        "\x1a"
                        "tail");
  write("plain.txt", "no mark");
  const struct {
    const char* src;
    unsigned how;
    std::string before;  // dst.txt before the copy
    std::string after;
  } rows[] = {
      {"short.txt", 0, "old",
       "ab\x1a"
       "cd\x1a"},
      {"short.txt", copytext, "old", "ab"},
      {"short.txt", copytext | copyappend, "old", "oldab"},
      {"long.txt", copytext, "", big},
      {"long.txt", 0, "",
       big + "\x1a"
             "tail"},
      {"plain.txt", copytext, "", "no mark"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.src) + " " + std::to_string(r.how));
    write("dst.txt", r.before);
    EXPECT_EQ(copyfile(r.src, "dst.txt", r.how), copyok);
    EXPECT_EQ(readall("dst.txt"), r.after);
  }
  EXPECT_EQ(copyfile("none.txt", "dst.txt", 0), copynosource);
  EXPECT_EQ(copyfile("short.txt", "nul", copytext), copyok);
  EXPECT_EQ(endtext("dst.txt"), copyok);
  EXPECT_EQ(readall("dst.txt"), "no mark\x1a");
  const std::pair<const char*, std::string> cuts[] = {
      {"short.txt", "ab"}, {"long.txt", big}, {"plain.txt", "no mark"}};
  for (const auto& [name, left] : cuts) {
    EXPECT_TRUE(cuttext(name)) << name;
    EXPECT_EQ(readall(name), left) << name;
  }
  EXPECT_FALSE(cuttext("none.txt"));
}

TEST_F(Dosfs, OnlyEmptyDirectoriesAreRemoved) {
  newdir("empty");
  newdir("Full");
  write("Full/x", "");
  write("file", "");
  newdir("here");
  EXPECT_TRUE(removedir("EMPTY"));
  EXPECT_FALSE(present("empty"));
  EXPECT_FALSE(removedir("full"));
  EXPECT_FALSE(removedir("file"));
  EXPECT_FALSE(removedir("nosuch"));
  EXPECT_FALSE(removedir("nul"));
  EXPECT_FALSE(removedir(""));
  ASSERT_TRUE(cd("here"));
  EXPECT_FALSE(removedir("."));
  EXPECT_FALSE(removedir((dir + "/here").c_str()));
  ASSERT_TRUE(cd(".."));
  EXPECT_TRUE(present("here"));
}

#ifdef _WIN32
// Another link of the same file is another entry; the host folds letter case, and a name that
// differs from the file's own in case alone is still a rename.
TEST_F(Dosfs, RenameRefusesEveryEntryOfTheNewName) {
  write("a.c", "a");
  ASSERT_TRUE(CreateHardLinkA("hard.c", "a.c", nullptr));
  write("other.c", "o");
  for (const char* taken : {"hard.c", "HARD.C", "other.c", "OTHER.C", "a.c", "con", "nul.txt"})
    EXPECT_FALSE(renamefile("a.c", taken)) << taken;
  EXPECT_EQ(readall("a.c"), "a");
  // (Wine keeps the spelling the file had on its case-sensitive drives.)
  EXPECT_TRUE(renamefile("a.c", "A.C"));
  EXPECT_EQ(readall("A.C"), "a");
  EXPECT_TRUE(renamefile("A.C", "b.c"));
  EXPECT_EQ(readall("b.c"), "a");
  EXPECT_FALSE(present("A.C"));
}
#else
// Links of a POSIX host, dangling ones included.
TEST_F(Dosfs, RenameRefusesEveryEntryOfTheNewName) {
  write("a.c", "a");
  ASSERT_EQ(symlink("nowhere", "dangling"), 0);
  ASSERT_EQ(symlink("a.c", "live"), 0);
  ASSERT_EQ(link("a.c", "hard.c"), 0);
  namecachedrop();
  for (const char* taken : {"dangling", "DANGLING", "live", "hard.c", "HARD.C", "a.c", "con"})
    EXPECT_FALSE(renamefile("a.c", taken)) << taken;
  EXPECT_EQ(readall("a.c"), "a");
  EXPECT_TRUE(renamefile("a.c", "A.C"));  // letter case alone
  EXPECT_EQ(readall("A.C"), "a");
  EXPECT_NE(access("a.c", F_OK), 0);
}

// A size limit on files: RLIMIT_FSIZE of a POSIX host.
TEST_F(Dosfs, OutputLostLeavesNoCutFile) {
  // A file may hold 4096 bytes here: what goes past fails as on a full disk. The file goes by the
  // path it had when it was opened, whatever the directory is by then; one added to is cut back.
  write("keep.txt", "old");
  mkdir("sub", 0755);
  write("sub/new.txt", "not this one");
  // The limit and the signal's action are the process's: they are given back afterwards (the
  // soft limit alone is lowered, which the process may raise again).
  struct rlimit was;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
  void (*action)(int) = signal(SIGXFSZ, SIG_IGN);
  outcome got = runcaught([&was] {
    struct rlimit lim = {4096, was.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    std::string big(10000, 'x');
    for (const char* name : {"new.txt", "keep.txt"}) {
      int saved = redirect(1, name, std::string(name) == "keep.txt");
      EXPECT_TRUE(cd("sub"));
      say(big.c_str());
      bool kept = unredirect(1, saved);
      EXPECT_TRUE(cd(".."));
      say(kept ? "kept\n" : "lost\n");
    }
  });
  setrlimit(RLIMIT_FSIZE, &was);
  signal(SIGXFSZ, action);
  EXPECT_EQ(got.out, "lost\nlost\n");
  EXPECT_EQ(got.status, -1);
  EXPECT_NE(access("new.txt", F_OK), 0);
  EXPECT_EQ(readall("sub/new.txt"), "not this one");
  EXPECT_EQ(readall("keep.txt"), "old");
}
#endif

// A pipe's file: made in the host's place for temporary files (given relative to the current
// directory), written through one redirection and read from its start through the next, after a
// change of directory too. Closed, it is gone; on a POSIX host it never has a name.
TEST_F(Dosfs, PipeFiles) {
#ifdef _WIN32
  const char* var = "TMP";
#else
  const char* var = "TMPDIR";
#endif
  const char* was = std::getenv(var);
  std::string old = was ? was : "";
  newdir("tmp");
  newdir("sub");
  envset(var, "tmp");
  int pipe = pipefile();
  envset(var, "nosuch");
  int none = pipefile();
  envset(var, was ? old.c_str() : nullptr);
  EXPECT_EQ(none, -1);
  ASSERT_GE(pipe, 0);
#ifndef _WIN32
  EXPECT_TRUE(std::filesystem::is_empty(dir + "/tmp"));
#endif
  int out = redirectpipe(1, pipe);
  ASSERT_GE(out, 0);
  for (const char* p = "down the pipe\n"; *p; ++p) conputc(*p);
  EXPECT_TRUE(unredirect(1, out));
  ASSERT_TRUE(changedir("sub"));
  char line[64];
  for (int pass = 0; pass < 2; ++pass) {  // a second reader starts from the start again
    int in = redirectpipe(0, pipe);
    ASSERT_GE(in, 0);
    EXPECT_EQ(conreadline(line, sizeof line), 13);
    EXPECT_STREQ(line, "down the pipe");
    EXPECT_EQ(conreadline(line, sizeof line), -1);
    EXPECT_TRUE(unredirect(0, in));
  }
  closepipe(pipe);
  EXPECT_TRUE(std::filesystem::is_empty(dir + "/tmp"));
}

}  // namespace
}  // namespace dosmake
