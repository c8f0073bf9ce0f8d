// Status queries made ahead: filetime answers with them exactly as it answers by itself, and
// stops taking them once something may have changed a file.
#include "platform/ahead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "scratch.h"

namespace dosmake {
namespace {

// A Windows host queries nothing ahead: every answer there is the make's own.
#ifndef _WIN32

struct tempdir {
  std::string path;
  tempdir() { path = newtempdir("dosmake-ahead"); }
  ~tempdir() { std::filesystem::remove_all(path); }
  std::string make(const std::string& name, long long mtime) const {
    std::string full = path + "/" + name;
    std::ofstream(full) << "x";
    settime(full, mtime);
    return full;
  }
};

// The workers start at the first name, and go back to the run's settings afterwards.
struct tuned {
  tuned() {
    filesreset();
    aheadtune(1, 2);
    aheadstart();
  }
  ~tuned() {
    filesreset();
    aheadtune(1024, 4);
  }
};

TEST(Ahead, AnswersAsTheQueryOfItsOwn) {
  tempdir d;
  newdir(d.path + "/Sub");
  d.make("plain.c", 1000000000);
  d.make("UPPER.C", 1000000002);
  d.make("Sub/X.OBJ", 1000000004);
  d.make("old.c", -1000);        // before the epoch
  d.make("late.c", 6000000000);  // beyond what an answer holds
  const std::string p = d.path;
  const std::vector<std::string> names = {
      p + "/plain.c",  p + "/upper.c", p + "\\sub\\x.obj", p + "/SUB/x.obj", p + "/Sub",
      p + "/none.obj", p + "/old.c",   p + "/late.c",      p + "/none/x.c",
  };
  std::vector<uint32_t> want;
  filesreset();
  for (const std::string& n : names) want.push_back(filetime(n.c_str()));
  EXPECT_NE(want[0], 0u);
  EXPECT_NE(want[1], 0u);  // found by its letter case
  EXPECT_NE(want[2], 0u);
  EXPECT_EQ(want[4], 0u);  // a directory has no time
  EXPECT_EQ(want[5], 0u);

  tuned t;
  std::vector<uint32_t> tickets;
  for (const std::string& n : names) tickets.push_back(aheadname(n.c_str()));
  aheadsettle();
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_NE(tickets[i], 0u) << names[i];
    EXPECT_EQ(filetime(names[i].c_str(), tickets[i]), want[i]) << names[i];
  }
}

TEST(Ahead, NamesInCapitalsOnDisk) {
  // A tree copied from DOS media, named in lower case: the names as written have no entry, and
  // the names in capitals are asked for ahead as well.
  tempdir d;
  const std::string here = std::filesystem::current_path().string();
  ASSERT_TRUE(cd(d.path));
  newdir("SUB");
  newdir("Low");
  d.make("UPPER.C", 1000000000);
  d.make("SUB/X.OBJ", 1000000002);
  d.make("Mixed.c", 1000000004);
  d.make("TWIN.C", 1000000006);
  d.make("Twin.c", 1000000008);
  d.make("Low/X.OBJ", 1000000010);
  d.make("LOW.C", 1000000012);
  const std::vector<std::string> names = {"upper.c", "sub\\x.obj", "mixed.c", "twin.c",
                                          "tWin.c",  "low/x.obj",  "low.c",   "none.c"};
  std::vector<uint32_t> want;
  filesreset();
  for (const std::string& n : names) want.push_back(filetime(n.c_str()));
  for (size_t i = 0; i + 1 < names.size(); ++i) EXPECT_NE(want[i], 0u) << names[i];
  {
    tuned t;
    std::vector<uint32_t> tickets;
    for (const std::string& n : names) tickets.push_back(aheadname(n.c_str()));
    aheadsettle();
    // Changed since it was asked for (by no doing of the make): the answer made ahead stands.
    settime("UPPER.C", 1000000100);
    for (size_t i = 0; i < names.size(); ++i)
      EXPECT_EQ(filetime(names[i].c_str(), tickets[i]), want[i]) << names[i];
    EXPECT_NE(filetime("upper.c"), want[0]);
  }
  ASSERT_TRUE(cd(here));
}

TEST(Ahead, TakenUntilSomethingMayHaveChangedAFile) {
  tempdir d;
  const std::string name = d.make("a.c", 1000000000);
  filesreset();
  const uint32_t before = filetime(name.c_str());
  tuned t;
  uint32_t ticket = aheadname(name.c_str());
  aheadsettle();
  settime(name, 1000000100);
  const uint32_t after = filetime(name.c_str());
  ASSERT_NE(after, before);
  // The answer was taken ahead: nothing the make did since could have changed the file. It is
  // the answer for that very string only.
  EXPECT_EQ(filetime(name.c_str(), ticket), before);
  const std::string copy = name;
  EXPECT_EQ(filetime(copy.c_str(), ticket), after);
  // After a launch (or a deletion, a file made, another current directory) the make asks again,
  // and names given later are not queried ahead.
  namecachedrop();
  EXPECT_EQ(filetime(name.c_str(), ticket), after);
  EXPECT_EQ(aheadname(name.c_str()), 0u);
}

TEST(Ahead, WithoutWorkersTheMakeAsksItself) {
  tempdir d;
  const std::string name = d.make("a.c", 1000000000);
  filesreset();
  const uint32_t before = filetime(name.c_str());
  aheadtune(1000, 2);  // fewer names than start the workers
  aheadstart();
  uint32_t ticket = aheadname(name.c_str());
  EXPECT_NE(ticket, 0u);
  settime(name, 1000000100);
  EXPECT_NE(filetime(name.c_str(), ticket), before);
  filesreset();
  aheadtune(1024, 4);
}

#endif

}  // namespace
}  // namespace dosmake
