// Parallel builds on the fake host: the job count, and the output, failures, re-runs, fatal
// errors and signals of runs whose programs end in the order each test chooses, compared with
// the sequential run of the same tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "fakehost.h"
#include "fakerun.h"

namespace dosmake {
namespace {

// A tool that writes the file its last word names and prints a line on each stream; "bad" as
// its first word makes it fail with 3.
int tool(const std::string& tail) {
  std::string target = tail.substr(tail.rfind(' ') + 1);
  fakeprint(1, "out " + target + "\n");
  fakeprint(2, "err " + target + "\n");
  if (tail.compare(0, 3, "bad") == 0) return 3;
  fakewrite(target, "made");
  return 0;
}

const char* const FLAT =
    "prog.exe: a.obj b.obj c.obj d.obj\n"
    "\ttool link prog.exe\n"
    "a.obj: a.c\n\ttool cc a.obj\n"
    "b.obj: b.c\n\ttool cc b.obj\n"
    "c.obj: c.c\n\ttool cc c.obj\n"
    "d.obj: d.c\n\ttool cc d.obj\n";

class parallel : public testing::Test {
 protected:
  void SetUp() override {
    fakereset();
    fakewrite("tool.exe");
    fakeanswer("tool.exe", tool);
    for (const char* f : {"a.c", "b.c", "c.c", "d.c"}) fakewrite(f, f);
    fakeadvance(10);
  }

  // The run of makefile from a fresh disk state: its console, errors, status and files.
  struct outcome {
    std::string out, err;
    int status;
    std::vector<std::string> files;
    bool operator==(const outcome&) const = default;
    friend void PrintTo(const outcome& o, std::ostream* os) {
      *os << "status " << o.status << "\nout:\n" << o.out << "\nerr:\n" << o.err << "\nfiles:";
      for (const std::string& f : o.files) *os << " " << f;
    }
  };
  outcome build(const std::string& makefile, std::vector<std::string> args = {},
                std::vector<std::string> env = {"PATH=", "COMSPEC=doscmd"}) {
    for (const std::string& f : fakefiles())
      if (f.find(".obj") != std::string::npos || f == "prog.exe" || f == "other") fakeremove(f);
    fakewrite("makefile", makefile);
    size_t errstart = fakeerrors().size();
    fakerun r = runmake(args, env);
    return {r.out, fakeerrors().substr(errstart), r.status, fakefiles()};
  }
};

std::vector<std::string> withjobs(const char* n) {
  return {"PATH=", "COMSPEC=doscmd", std::string("DOSMAKE_JOBS=") + n};
}

TEST_F(parallel, TheCountIsReadOnceReadingHasEnded) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> env;
    const char* makefile;
    bool parallel;  // the trace shows the count
    const char* fatal;
  } cases[] = {
      {{}, withjobs("8"), "", true, nullptr},
      {{}, withjobs(" 008 "), "", true, nullptr},
      {{}, withjobs("AuTo"), "", true, nullptr},
      {{}, withjobs("1"), "", false, nullptr},
      {{}, withjobs("0"), "", false, nullptr},
      {{}, withjobs(""), "", false, nullptr},
      {{"-DDOSMAKE_JOBS=3"}, {"PATH=", "COMSPEC=doscmd"}, "", true, nullptr},
      {{}, {"PATH=", "COMSPEC=doscmd"}, "DOSMAKE_JOBS = 5\n", true, nullptr},
      {{}, withjobs("8"), "DOSMAKE_JOBS = 1\n", false, nullptr},
      {{}, withjobs("x8"), "", false, "x8"},
      {{}, withjobs("-2"), "", false, "-2"},
      {{}, withjobs("2 2"), "", false, "2 2"},
      {{"-n"}, withjobs("eight"), "", false, "eight"},
      {{"-n"}, withjobs("8"), "", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.makefile + (c.env.size() > 2 ? c.env[2] : std::string("-")));
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "-=");
    outcome r = build(std::string(c.makefile) + "x.obj: a.c\n\ttool cc x.obj\n", args, c.env);
    bool shown = r.out.find("jobs(") != std::string::npos;
    EXPECT_EQ(shown, c.parallel);
    if (c.fatal) {
      // After the memory line, and nothing made.
      std::string text = std::string("Fatal: Bad DOSMAKE_JOBS value '") + c.fatal + "'\r\n";
      ASSERT_GE(r.out.size(), text.size());
      EXPECT_EQ(r.out.substr(r.out.size() - text.size()), text);
      EXPECT_LT(r.out.find("Available memory"), r.out.find("Fatal"));
      EXPECT_EQ(r.status, 1);
      EXPECT_FALSE(fakeexists("x.obj"));
    }
  }
  // The trace shows each job's start and end with its status and elapsed milliseconds.
  outcome traced = build("x.obj: a.c\n\ttool cc x.obj\n", {"-="}, withjobs("2"));
  EXPECT_NE(traced.out.find("jobstart(x.obj)\r\n"), std::string::npos) << traced.out;
  EXPECT_NE(traced.out.find("jobend(x.obj, 0, "), std::string::npos) << traced.out;
  // A value above the cap is the cap.
  outcome capped = build("x.obj: a.c\n\ttool cc x.obj\n", {"-="}, withjobs("100000"));
  EXPECT_NE(capped.out.find("jobs(256)"), std::string::npos);
}

TEST_F(parallel, MinusJCountsUnderTheExtendedDialectAndWins) {
  std::vector<std::string> ext = {"PATH=", "COMSPEC=doscmd", "DOSMAKE_EXTENSIONS=1"};
  const char* mk = "DOSMAKE_JOBS = 1\nx.obj: a.c\n\ttool cc x.obj\n";
  EXPECT_NE(build(mk, {"-=", "-j4"}, ext).out.find("jobs(4)"), std::string::npos);
  EXPECT_NE(build(mk, {"-=", "-j", "6"}, ext).out.find("jobs(6)"), std::string::npos);
  EXPECT_NE(build(mk, {"-=", "-j"}, ext).out.find("jobs(4)"), std::string::npos);  // processors
  // In the base dialect -j stays a bad option.
  outcome base = build(mk, {"-j4"});
  EXPECT_NE(base.out.find("Incorrect command line argument: -j4"), std::string::npos);
}

TEST_F(parallel, AServerAboveGrantsATokenForEveryProgramBeyondTheFirst) {
  const char* failing =
      "prog.exe: a.obj b.obj c.obj d.obj\n\ttool link prog.exe\n"
      "a.obj: a.c\n\ttool cc a.obj\nb.obj: b.c\n\ttool bad b.obj\n"
      "c.obj: c.c\n\ttool cc c.obj\nd.obj: d.c\n\ttool cc d.obj\n";
  for (const char* makefile : {FLAT, failing}) {
    for (int tokens : {0, 1, 2}) {
      SCOPED_TRACE(std::to_string(tokens) + (makefile == FLAT ? " tokens" : " tokens, failing"));
      faketokens(tokens);
      size_t most = 0;
      int pool = tokens;
      fakeorderby([&](const std::vector<fakelaunch>& running) {
        most = std::max(most, running.size());
        pool = std::min(pool, fakepool());
        return running.size() - 1;  // the last started ends first
      });
      outcome got = build(makefile, {}, withjobs("8"));
      EXPECT_EQ(got.status, makefile == FLAT ? 0 : 1);
      EXPECT_EQ(most, static_cast<size_t>(tokens + 1));
      EXPECT_EQ(pool, 0) << "a token was left in the server while programs waited";
      EXPECT_EQ(fakepool(), tokens) << "a token was not given back";
    }
  }
}

TEST_F(parallel, OutputIsTheSequentialRunsWhateverTheFinishOrder) {
  const char* makefiles[] = {
      FLAT,
      // A failure in a block in the middle: later blocks that ran alongside follow it whole.
      "prog.exe: a.obj b.obj c.obj d.obj\n\ttool link prog.exe\n"
      "a.obj: a.c\n\ttool cc a.obj\n"
      "b.obj: b.c\n\ttool bad b.obj\n"
      "c.obj: c.c\n\ttool cc c.obj\n"
      "d.obj: d.c\n\ttool cc d.obj\n",
      // Several commands a block, prefixes and a failure passed over.
      "all: a.obj b.obj\n"
      "a.obj: a.c\n\t@tool cc one.obj\n\t-tool bad two.obj\n\ttool cc a.obj\n"
      "b.obj: b.c\n\ttool cc b.obj\n",
      // A program that cannot be found: the fatal message in its block's place.
      "all: a.obj b.obj c.obj\n"
      "a.obj: a.c\n\ttool cc a.obj\n"
      "b.obj: b.c\n\tnotthere b.obj\n"
      "c.obj: c.c\n\ttool cc c.obj\n",
      // Implicit rules, and a grouping target between.
      ".c.obj:\n\ttool cc $*.obj\n"
      "all: g d.obj\ng: a.obj b.obj c.obj\n",
  };
  for (const char* mk : makefiles) {
    SCOPED_TRACE(mk);
    fakeorderby(nullptr);
    outcome seq = build(mk);
    for (unsigned seed = 0; seed < 20; ++seed) {
      SCOPED_TRACE(seed);
      std::mt19937 pick(seed);
      fakeorderby([&](const std::vector<fakelaunch>& running) { return pick() % running.size(); });
      outcome par = build(mk, {}, withjobs(seed % 2 ? "3" : "8"));
      if (seq.status == 0) {
        EXPECT_EQ(par, seq);
        continue;
      }
      // After a failure, the blocks that ran alongside it follow it whole: up to the failed
      // block's unit, the output is the sequential run's.
      EXPECT_EQ(par.status, seq.status);
      EXPECT_EQ(par.out.substr(0, seq.out.size()), seq.out);
      EXPECT_EQ(par.err.substr(0, seq.err.size()), seq.err);
    }
  }
}

TEST_F(parallel, LaterBlocksFinishedFirstAreHeldUntilTheirTurn) {
  fakeorderby([](const std::vector<fakelaunch>& running) { return running.size() - 1; });
  outcome par = build(FLAT, {}, withjobs("4"));
  fakeorderby(nullptr);
  EXPECT_EQ(par, build(FLAT));
  EXPECT_EQ(par.err, "err a.obj\nerr b.obj\nerr c.obj\nerr d.obj\nerr prog.exe\n");
  // With the two streams one file, one capture in the order written, to standard output.
  fakejoined(true);
  fakeorderby([](const std::vector<fakelaunch>& running) { return running.size() - 1; });
  outcome joined = build(
      "all: a.obj b.obj\na.obj: a.c\n\ttool cc a.obj\n"
      "b.obj: b.c\n\ttool cc b.obj\n",
      {}, withjobs("4"));
  EXPECT_EQ(joined.out, SIGNON + MEMORY +
                            "\ttool cc a.obj\r\nout a.obj\nerr a.obj\n"
                            "\ttool cc b.obj\r\nout b.obj\nerr b.obj\n");
  EXPECT_EQ(joined.err, "");
}

TEST_F(parallel, HeldOutputBeyondItsShareGoesToAFile) {
  std::string big(100000, 'x');
  fakeanswer("tool.exe", [&](const std::string& tail) {
    fakeprint(1, big);
    return tool(tail);
  });
  fakeorderby([](const std::vector<fakelaunch>& running) { return running.size() - 1; });
  outcome par = build(FLAT, {}, withjobs("4"));
  EXPECT_GE(fakeholds(), 3);  // b, c and d waited for a
  fakeorderby(nullptr);
  EXPECT_EQ(par, build(FLAT));
  // With no such file to be had, in memory.
  fakenoholds(true);
  fakeorderby([](const std::vector<fakelaunch>& running) { return running.size() - 1; });
  EXPECT_EQ(build(FLAT, {}, withjobs("4")), par);
}

TEST_F(parallel, AFirstCommandThatFailedBesideEarlierBlocksRunsAgainAlone) {
  // b.obj's tool fails until a.obj exists: the directory an earlier block makes, say.
  int runs = 0;
  fakeanswer("tool.exe", [&](const std::string& tail) {
    std::string target = tail.substr(tail.rfind(' ') + 1);
    if (target == "b.obj") {
      ++runs;
      fakeprint(1, "try b\n");
      if (!fakeexists("a.obj")) return 1;
    }
    return tool(tail);
  });
  const char* mk = "all: a.obj b.obj\na.obj: a.c\n\ttool cc a.obj\nb.obj: b.c\n\ttool cc b.obj\n";
  // b ends first, failing; once a is done it runs again, and only its second output shows.
  fakeorderby([](const std::vector<fakelaunch>& running) { return running.size() - 1; });
  outcome par = build(mk, {}, withjobs("4"));
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(par.out, SIGNON + MEMORY + "\ttool cc a.obj\r\nout a.obj\n" +
                         "\ttool cc b.obj\r\ntry b\nout b.obj\n");
  EXPECT_EQ(par.status, 0);

  // A second failure counts, once.
  runs = 0;
  fakeanswer("tool.exe", [&](const std::string& tail) {
    if (tail.find("b.obj") != std::string::npos) {
      ++runs;
      return 4;
    }
    return tool(tail);
  });
  outcome twice = build(mk, {}, withjobs("4"));
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(twice.out, SIGNON + MEMORY + "\ttool cc a.obj\r\nout a.obj\n" +
                           "\ttool cc b.obj\r\n\r\n** error 4 ** deleting b.obj\r\n");
  EXPECT_EQ(twice.status, 1);

  // A later block that fails meanwhile does not stop the re-run of an earlier one: up to the
  // failure, the output is the sequential run's.
  fakeanswer("tool.exe", [&](const std::string& tail) {
    std::string target = tail.substr(tail.rfind(' ') + 1);
    if (target == "b.obj" && !fakeexists("a.obj")) return 1;
    return tool(tail);
  });
  const char* three =
      "all: a.obj b.obj c.obj\na.obj: a.c\n\ttool cc a.obj\n"
      "b.obj: b.c\n\ttool cc b.obj\nc.obj: c.c\n\ttool cc one.obj\n\ttool bad c.obj\n";
  fakeorderby(nullptr);
  outcome seq = build(three);
  fakeorderby([](const std::vector<fakelaunch>& running) { return running.size() - 1; });
  EXPECT_EQ(build(three, {}, withjobs("4")), seq);

  // A later command of a block is never run again.
  fakeanswer("tool.exe", [&](const std::string& tail) {
    if (tail.find("b.obj") == std::string::npos) return tool(tail);
    ++runs;
    return 4;
  });
  runs = 0;
  outcome later = build(
      "all: a.obj b.obj\na.obj: a.c\n\ttool cc a.obj\n"
      "b.obj: b.c\n\ttool cc one.obj\n\ttool cc b.obj\n",
      {}, withjobs("4"));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(later.status, 1);
}

TEST_F(parallel, KeepingGoingMakesWhatDoesNotDependOnAFailure) {
  const char* mk =
      "all: prog.exe other\n"
      "prog.exe: a.obj b.obj\n\ttool link prog.exe\n"
      "other: c.obj\n\ttool cc other\n"
      "a.obj: a.c\n\ttool cc a.obj\n"
      "b.obj: b.c\n\ttool bad b.obj\n"
      "c.obj: c.c\n\ttool cc c.obj\n";
  std::vector<std::string> keep = {"PATH=", "COMSPEC=doscmd", "DOSMAKE_KEEPGOING=1"};
  outcome seq = build(mk, {}, keep);
  EXPECT_EQ(seq.out, SIGNON + MEMORY +
                         "\ttool cc a.obj\r\nout a.obj\n"
                         "\ttool bad b.obj\r\nout b.obj\n\r\n** error 3 ** deleting b.obj\r\n"
                         "\ttool cc c.obj\r\nout c.obj\n"
                         "\ttool cc other\r\nout other\n"
                         "'prog.exe' not made because of an earlier failure\r\n"
                         "'all' not made because of an earlier failure\r\n");
  EXPECT_EQ(seq.status, 1);
  EXPECT_TRUE(fakeexists("other"));
  EXPECT_FALSE(fakeexists("prog.exe"));
  // In a parallel build, whatever the finish order, the same bytes: nothing stops early.
  for (unsigned seed = 0; seed < 20; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 pick(seed);
    fakeorderby([&](const std::vector<fakelaunch>& running) { return pick() % running.size(); });
    std::vector<std::string> env = keep;
    env.push_back("DOSMAKE_JOBS=4");
    EXPECT_EQ(build(mk, {}, env), seq);
  }
  fakeorderby(nullptr);
  // The inline files of the commands a failure passes over keep their names, which a parallel
  // build chose when it queued the block.
  const char* names =
      "DOSMAKE_EXTENSIONS = 1\nall: a.obj b.obj\n"
      "a.obj: a.c\n\ttool bad a.obj\n\ttool cc &&! a.obj\nline\n!\n"
      "b.obj: b.c\n\ttool cc &&! b.obj\nline\n!\n";
  outcome named = build(names, {}, keep);
  EXPECT_NE(named.out.find("tool cc dm000001.tmp b.obj"), std::string::npos) << named.out;
  std::vector<std::string> named8 = keep;
  named8.push_back("DOSMAKE_JOBS=8");
  EXPECT_EQ(build(names, {}, named8), named);
  // -k under the extended dialect; a bad option in the base dialect.
  std::vector<std::string> ext = {"PATH=", "COMSPEC=doscmd", "DOSMAKE_EXTENSIONS=1"};
  EXPECT_EQ(build(mk, {"-k"}, ext).out, seq.out);
  EXPECT_NE(build(mk, {"-k"}).out.find("Incorrect command line argument: -k"), std::string::npos);
  // Without it, the run ends at the failure.
  EXPECT_EQ(build(mk).out.find("other"), std::string::npos);
}

TEST_F(parallel, AStatusLineOnATerminal) {
  fakeorderby(nullptr);
  outcome plain = build(FLAT, {}, withjobs("4"));
  fakecolumns(24);
  fakeorderby([](const std::vector<fakelaunch>& running) { return running.size() - 1; });
  outcome shown = build(FLAT, {}, withjobs("4"));
  // Drawn only after a line end, written over with blanks before more output, cut to the width,
  // and gone at the end.
  std::string text = shown.out;
  EXPECT_NE(text.find("\rmade "), std::string::npos);
  // Each drawing follows a line end and is cut to the width; each is written over with as many
  // blanks before more output.
  std::smatch m;
  std::regex drawing("\r(made [^\r\n]*)\r( *)\r");
  for (std::string rest = text; std::regex_search(rest, m, drawing); rest = m.suffix()) {
    EXPECT_LT(m[1].length(), 24);
    EXPECT_EQ(m[1].length(), m[2].length());
    EXPECT_EQ(m.position(0) == 0 ? '\n' : rest[static_cast<size_t>(m.position(0)) - 1], '\n');
  }
  text = std::regex_replace(text, drawing, "");
  EXPECT_EQ(text, plain.out);
  // Off by DOSMAKE_PROGRESS=0, and in a sequential build.
  std::vector<std::string> off = withjobs("4");
  off.push_back("DOSMAKE_PROGRESS=0");
  EXPECT_EQ(build(FLAT, {}, off).out, plain.out);
  fakeorderby(nullptr);
  EXPECT_EQ(build(FLAT).out.find("made "), std::string::npos);
  fakecolumns(0);
}

TEST_F(parallel, GroupingTargetsDoNotHoldBackTheJobsOfTheirSiblings) {
  // A link that finds an object missing fails: it must wait for every job below it.
  fakeanswer("tool.exe", [](const std::string& tail) {
    if (tail.compare(0, 4, "link") == 0)
      for (const char* o : {"a.obj", "b.obj", "c.obj", "d.obj"})
        if (!fakeexists(o)) return 5;
    return tool(tail);
  });
  const struct {
    const char* makefile;
    size_t most;  // programs running at once, at most, when the first to start ends first
  } cases[] = {
      // c.obj and d.obj start while a.obj and b.obj of the first group still run.
      {".c.obj:\n\ttool cc $*.obj\nall: g1 g2\ng1: a.obj b.obj\ng2: c.obj d.obj\n", 4},
      // Groups within a group.
      {".c.obj:\n\ttool cc $*.obj\nall: g\ng: g1 g2\ng1: a.obj b.obj\ng2: c.obj d.obj\n", 4},
      // A group reached again through another group, and a link above them.
      {".c.obj:\n\ttool cc $*.obj\nprog.exe: g1 g2\n\ttool link prog.exe\n"
       "g1: a.obj b.obj\ng2: g1 c.obj d.obj\n",
       4},
      // A target with commands still waits for its dependencies before it is judged: c.obj and
      // d.obj start beside its command, not beside a.obj and b.obj.
      {".c.obj:\n\ttool cc $*.obj\nall: other g2\n"
       "other: a.obj b.obj\n\ttool cc other\ng2: c.obj d.obj\n",
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.makefile);
    fakeorderby(nullptr);
    outcome seq = build(c.makefile);
    EXPECT_EQ(seq.status, 0);
    size_t most = 0;
    fakeorderby([&](const std::vector<fakelaunch>& running) {
      most = std::max(most, running.size());
      return size_t{0};
    });
    EXPECT_EQ(build(c.makefile, {}, withjobs("4")), seq);
    EXPECT_EQ(most, c.most);
    for (unsigned seed = 0; seed < 10; ++seed) {
      SCOPED_TRACE(seed);
      std::mt19937 pick(seed);
      fakeorderby([&](const std::vector<fakelaunch>& running) { return pick() % running.size(); });
      EXPECT_EQ(build(c.makefile, {}, withjobs("4")), seq);
    }
  }
  fakeorderby(nullptr);
}

TEST_F(parallel, AProgramTheMakeStartsItselfRunsBesideOthers) {
  // The interpreter would run the batch file for the word "tool", which may change its
  // directory; the make starts tool.exe itself, which cannot change the make's.
  fakewrite("bin\\tool.bat", "cd ..\r\n");
  std::vector<std::string> env = {"PATH=bin", "COMSPEC=doscmd"};
  fakeorderby(nullptr);
  outcome seq = build(FLAT, {}, env);
  EXPECT_EQ(seq.status, 0);
  size_t most = 0;
  fakeorderby([&](const std::vector<fakelaunch>& running) {
    most = std::max(most, running.size());
    return size_t{0};
  });
  env.push_back("DOSMAKE_JOBS=4");
  EXPECT_EQ(build(FLAT, {}, env), seq);
  EXPECT_EQ(most, 4u);
  fakeorderby(nullptr);
}

TEST_F(parallel, ProgramsWritingToAReaderThatHasGoneAreTold) {
  // As each would be alone: every program that writes once the reader has gone.
  fakegone(true);
  outcome r = build(FLAT, {}, withjobs("4"));
  fakegone(false);
  EXPECT_EQ(fakepiped().size(), 5u);
  // One that writes nothing is not.
  fakeanswer("tool.exe", [](const std::string& tail) {
    fakewrite(tail.substr(tail.rfind(' ') + 1), "made");
    return 0;
  });
  size_t before = fakepiped().size();
  fakegone(true);
  build(FLAT, {}, withjobs("4"));
  fakegone(false);
  EXPECT_EQ(fakepiped().size(), before);
}

TEST_F(parallel, ASignalEndsTheRunWithTheTargetsItsJobsChangedDeleted) {
  for (int sig : {2, 15, 1}) {  // SIGINT, SIGTERM, SIGHUP
    SCOPED_TRACE(sig);
    // With a, b and c running, the signal comes as b ends: b had written its target, c had
    // not, a had ended before.
    int ended = 0;
    fakeorderby([&](const std::vector<fakelaunch>& running) {
      if (++ended == 2) fakesignal(sig);
      return size_t{0};
    });
    fakeanswer("tool.exe", [&](const std::string& tail) {
      std::string target = tail.substr(tail.rfind(' ') + 1);
      fakeprint(1, "out " + target + "\n");
      if (target == "b.obj") fakewrite(target, "half");
      if (ended < 2 && target != "b.obj") fakewrite(target, "made");
      return ended >= 2 ? 0x100 : 0;
    });
    outcome r = build(FLAT, {}, withjobs("3"));
    fakesignal(0);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(fakeexists("a.obj"));
    EXPECT_FALSE(fakeexists("b.obj"));
    EXPECT_FALSE(fakeexists("prog.exe"));
    // The units held are written out; no error line, no message.
    EXPECT_EQ(r.out.find("** error"), std::string::npos);
    std::string start = SIGNON + MEMORY + "\ttool cc a.obj\r\nout a.obj\n\ttool cc b.obj\r\n";
    EXPECT_EQ(r.out.substr(0, start.size()), start);
  }
}

}  // namespace
}  // namespace dosmake
