// The host's programs of a parallel build: their bytes come before their ends, with the status
// word; their input is the null device; the news of a program is taken by whichever thread
// waits; output held for later reads back from any offset; the count the host allows.
#include "platform/jobs.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <map>
#include <string>
#include <thread>

#include "scratch.h"

namespace dosmake {
namespace {

class jobstest : public scratchtest {
 protected:
  void TearDown() override {
    jobsreset();
    scratchtest::TearDown();
  }
};

// What a program wrote, stream by stream, and its end.
struct seen {
  std::string out, err;
  bool ended = false;
  int word = -2;
  bool late = false;  // bytes came after its end
};

// Takes news until every program of progs has ended, or none comes for ten seconds.
void collect(std::map<int, seen>* progs) {
  for (;;) {
    bool open = false;
    for (auto& [prog, s] : *progs) open = open || !s.ended;
    if (!open) return;
    jobnews n;
    ASSERT_TRUE(jobnext(&n, 10000)) << "no news";
    ASSERT_TRUE(progs->count(n.prog)) << n.prog;
    seen& s = (*progs)[n.prog];
    if (n.stream == 0) {
      s.ended = true;
      s.word = n.word;
    } else {
      s.late = s.late || s.ended;
      (n.stream == 1 ? s.out : s.err).append(n.bytes, n.n);
    }
  }
}

TEST_F(jobstest, BytesComeBeforeTheEndWithTheStatusWord) {
  program("job");
  program("both");
  program("upper");
  std::map<int, seen> progs;
  int slow = jobstart("job.exe", "200 3 - slow", nullptr);
  int quick = jobstart("job.exe", "0 0 - quick", nullptr);
  int two = jobstart("both.exe", "50 0 - two", nullptr);
  int reads = jobstart("upper.exe", "", nullptr);  // ends at once: its input is empty
  for (int p : {slow, quick, two, reads}) {
    ASSERT_GE(p, 0);
    progs[p];
  }
  ASSERT_EQ(progs.size(), 4u) << "each program has a number of its own";
  collect(&progs);
  EXPECT_EQ(progs[slow].out, "slow\n");
  EXPECT_EQ(progs[slow].word, 3);
  EXPECT_EQ(progs[quick].out, "quick\n");
  EXPECT_EQ(progs[quick].word, 0);
  // One capture in the order written when the make's two streams are one file, else two.
  if (jobsjoined()) {
    EXPECT_EQ(progs[two].out, "two\ntwo!\n");
    EXPECT_EQ(progs[two].err, "");
  } else {
    EXPECT_EQ(progs[two].out, "two\n");
    EXPECT_EQ(progs[two].err, "two!\n");
  }
  EXPECT_EQ(progs[reads].out, "");
  EXPECT_EQ(progs[reads].word, 0);
  for (auto& [prog, s] : progs) EXPECT_FALSE(s.late) << prog;
  EXPECT_EQ(jobstart("none.exe", "", nullptr), -1);
  jobnews n;
  EXPECT_FALSE(jobnext(&n, 0)) << "nothing runs";
}

TEST_F(jobstest, TheNewsIsTakenByAnyThread) {
  // The walk starts programs on a thread of its own, and the end of the run may take their news
  // on another once that thread has ended.
  program("job");
  int prog = -1;
  std::thread([&prog] { prog = jobstart("job.exe", "100 5 - late", nullptr); }).join();
  ASSERT_GE(prog, 0);
  std::map<int, seen> progs = {{prog, {}}};
  collect(&progs);
  EXPECT_EQ(progs[prog].out, "late\n");
  EXPECT_EQ(progs[prog].word, 5);
}

TEST_F(jobstest, HeldOutputReadsBackFromAnyOffset) {
  int h = holdopen();
  ASSERT_GE(h, 0);
  std::string all;
  for (int i = 0; i < 1000; ++i) all += "piece " + std::to_string(i) + " of what a job wrote\n";
  for (size_t at = 0; at < all.size(); at += 4096) {
    std::string part = all.substr(at, 4096);
    ASSERT_TRUE(holdwrite(h, part.data(), static_cast<unsigned>(part.size())));
  }
  char buf[100];
  for (long at : {0L, 1L, 5000L, static_cast<long>(all.size()) - 10}) {
    long got = holdread(h, at, buf, sizeof buf);
    ASSERT_GT(got, 0) << at;
    EXPECT_EQ(std::string(buf, static_cast<size_t>(got)), all.substr(at, got)) << at;
  }
  // Reading moves nothing: a write after it goes on at the end.
  ASSERT_TRUE(holdwrite(h, "end", 3));
  long got = holdread(h, static_cast<long>(all.size()), buf, sizeof buf);
  EXPECT_EQ(std::string(buf, got > 0 ? static_cast<size_t>(got) : 0), "end");
  EXPECT_EQ(holdread(h, static_cast<long>(all.size()) + 3, buf, sizeof buf), 0);
  holdclose(h);
}

TEST_F(jobstest, TheCountTheHostAllows) {
  EXPECT_GE(hostprocessors(), 1);
  EXPECT_EQ(jobslimit(8), 8);
#ifdef _WIN32
  // One wait takes 64 handles: the programs, the reads' event and the console's.
  EXPECT_EQ(jobslimit(JOBSMAX), 60);
#else
  // Five descriptors a program beyond the make's own 64, under the hard limit (the soft one is
  // raised to it), at least one; asked in a child, whose hard limit can be lowered for good.
  struct {
    rlim_t hard;
    int want;
  } rows[] = {{64 + 5 * 3, 3}, {64 + 5 * 3 + 4, 3}, {40, 1}, {64 + 5 * 7, 7}};
  for (auto& r : rows) {
    pid_t pid = fork();
    if (pid == 0) {
      struct rlimit l = {r.hard / 2, r.hard};
      _exit(setrlimit(RLIMIT_NOFILE, &l) == 0 ? jobslimit(JOBSMAX) : 255);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << r.hard;
    EXPECT_EQ(WEXITSTATUS(status), r.want) << r.hard;
  }
#endif
}

}  // namespace
}  // namespace dosmake
