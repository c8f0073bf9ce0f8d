// The command interpreter's host services on the real host: redirections that report lost
// output and leave no cut file, directories removed, renames refused, temporary files.
#include "platform/dosfs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "scratch.h"

namespace dosmake {
namespace {

class Dosfs : public scratchtest {};

void say(const char* text) {
  for (const char* p = text; *p; ++p) conputc(*p);
}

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

TEST_F(Dosfs, RemoveDirectory) {
  mkdir("empty", 0755);
  mkdir("Full", 0755);
  write("Full/x", "");
  write("file", "");
  mkdir("here", 0755);
  EXPECT_TRUE(removedir("EMPTY"));
  EXPECT_NE(access("empty", F_OK), 0);
  EXPECT_FALSE(removedir("full"));
  EXPECT_FALSE(removedir("file"));
  EXPECT_FALSE(removedir("nosuch"));
  EXPECT_FALSE(removedir("nul"));
  EXPECT_FALSE(removedir(""));
  ASSERT_EQ(chdir("here"), 0);
  EXPECT_FALSE(removedir("."));
  EXPECT_FALSE(removedir((dir + "/here").c_str()));
  ASSERT_EQ(chdir(".."), 0);
  EXPECT_EQ(access("here", F_OK), 0);
}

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

TEST_F(Dosfs, OutputLostLeavesNoCutFile) {
  // A file may hold 4096 bytes here: what goes past fails as on a full disk. The file goes by the
  // path it had when it was opened, whatever the directory is by then; one added to is cut back.
  write("keep.txt", "old");
  mkdir("sub", 0755);
  write("sub/new.txt", "not this one");
  outcome got = inchild([] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &lim);
    std::string big(10000, 'x');
    for (const char* name : {"new.txt", "keep.txt"}) {
      int saved = redirect(1, name, std::string(name) == "keep.txt");
      if (chdir("sub") != 0) _exit(3);
      say(big.c_str());
      bool kept = unredirect(1, saved);
      if (chdir("..") != 0) _exit(3);
      say(kept ? "kept\n" : "lost\n");
    }
  });
  EXPECT_EQ(got.out, "lost\nlost\n");
  EXPECT_NE(access("new.txt", F_OK), 0);
  EXPECT_EQ(readall("sub/new.txt"), "not this one");
  EXPECT_EQ(readall("keep.txt"), "old");
}

TEST_F(Dosfs, TemporaryFiles) {
  mkdir("tmp", 0755);
  setenv("TMPDIR", "tmp", 1);
  char name[4096];
  ASSERT_TRUE(maketemp(name, sizeof name));
  unsetenv("TMPDIR");
  // Absolute, so that it holds after a change of directory, and made empty.
  EXPECT_EQ(std::string(name).compare(0, dir.size() + 5, dir + "/tmp/"), 0) << name;
  struct stat st;
  ASSERT_EQ(stat(name, &st), 0);
  EXPECT_EQ(st.st_size, 0);
  char small[8];
  EXPECT_FALSE(maketemp(small, sizeof small));
}

}  // namespace
}  // namespace dosmake
