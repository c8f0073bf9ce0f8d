// Files the run makes for itself: exclusive creation, and removal at the end however it comes,
// from another current directory and on a signal while the system itself runs.
#include "platform/temps.h"

#include <signal.h>

#include <string>

#include "base/diag.h"
#include "scratch.h"

namespace dosmake {
namespace {

using Temps = scratchtest;

TEST_F(Temps, CreatedOnlyUnderAFreeName) {
  write("DM000000.TMP", "mine");
  EXPECT_EQ(tempcreate("dm000000.tmp"), TEMPTAKEN);  // taken in another case
  EXPECT_EQ(readall("DM000000.TMP"), "mine");
  EXPECT_EQ(tempcreate("nodir\\dm000001.tmp"), -1);
  int slot = tempcreate("dm000001.tmp");
  ASSERT_GE(slot, 0);
  EXPECT_EQ(tempcreate("dm000001.tmp"), TEMPTAKEN);
  EXPECT_TRUE(tempwrite(slot, "a\r\n", 3));
  EXPECT_TRUE(tempclose(slot));
  EXPECT_EQ(readall("dm000001.tmp"), "a\r\n");
  tempremove(slot);
  EXPECT_FALSE(present("dm000001.tmp"));
  EXPECT_TRUE(present("DM000000.TMP"));
  // A name that the host alone takes for a device (COM5 on Windows) is a plain file.
  slot = tempcreate("com5.tmp");
  ASSERT_GE(slot, 0);
  EXPECT_TRUE(tempwrite(slot, "b", 1));
  EXPECT_TRUE(tempclose(slot));
  EXPECT_EQ(readall(literal("com5.tmp")), "b");
  EXPECT_EQ(tempcreate("com5.tmp"), TEMPTAKEN);
  tempremove(slot);
  EXPECT_FALSE(present("com5.tmp"));
}

TEST_F(Temps, RemovedAtTheEndFromAnotherDirectory) {
  newdir("sub");
  int open = tempcreate("dm000000.tmp");
  int closed = tempcreate("dm000001.tmp");
  ASSERT_GE(open, 0);
  ASSERT_GE(closed, 0);
  EXPECT_TRUE(tempclose(closed));
  ASSERT_TRUE(cd("sub"));
  outcome o = runcaught([] { endrun(3); });
  EXPECT_EQ(o.status, 3);
  ASSERT_TRUE(cd(".."));
  EXPECT_FALSE(present("dm000000.tmp"));
  EXPECT_FALSE(present("dm000001.tmp"));
  tempsweep();  // the child's end removed them; here they are only forgotten
}

#ifndef _WIN32
// The signals of a POSIX host.
TEST_F(Temps, ASignalWhileTheSystemRunsRemovesThemAndEndsTheRun) {
  // The handler ends the process itself, so each case runs in a process of its own.
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    EXPECT_EXIT(
        {
          outto("out.txt");
          signal(sig, SIG_DFL);  // as a run started from a terminal finds it
          tempcreate("dm000000.tmp");
          raise(sig);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(readall("out.txt"), "");
    EXPECT_FALSE(present("dm000000.tmp"));
  }
  // A signal ignored before stays ignored while files are held, and once none is held a signal
  // has its former action again.
  EXPECT_EXIT(
      {
        signal(SIGHUP, SIG_IGN);
        int slot = tempcreate("dm000000.tmp");
        raise(SIGHUP);
        tempremove(slot);
        raise(SIGHUP);
        signal(SIGTERM, SIG_IGN);
        tempremove(tempcreate("dm000001.tmp"));
        raise(SIGTERM);
        _exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_FALSE(present("dm000000.tmp"));
  EXPECT_FALSE(present("dm000001.tmp"));
}
#endif

}  // namespace
}  // namespace dosmake
