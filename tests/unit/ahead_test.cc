// Status queries made ahead: filetime answers with them exactly as it answers by itself, and
// stops taking them once something may have changed a file.
#include "platform/ahead.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/namehost.h"
#ifndef _WIN32
#include "platform/names_posix.h"
#endif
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
  for (const std::string& n : names) aheadname(n.c_str());
  aheadsettle();
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(filetime(names[i].c_str()), want[i]) << names[i];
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
  // Given as a file record's name, asked for by that string, and as a guess that no record
  // keeps, which is copied: the string given is gone, and the query by another string of the
  // same text takes the answer.
  for (bool guess : {false, true}) {
    SCOPED_TRACE(guess ? "guessed" : "named");
    tuned t;
    std::vector<std::string> given = names;
    for (size_t i = 0; i < names.size(); ++i) {
      if (guess) {
        aheadguess(given[i].c_str());
        given[i].assign(given[i].size(), '?');
      } else {
        aheadname(names[i].c_str());
      }
    }
    aheadsettle();
    // Changed since it was asked for (by no doing of the make): the answer made ahead stands.
    settime("UPPER.C", 1000000100);
    for (size_t i = 0; i < names.size(); ++i)
      EXPECT_EQ(filetime(names[i].c_str()), want[i]) << names[i];
    settime("UPPER.C", 1000000000);
  }
  ASSERT_TRUE(cd(here));
}

TEST(Ahead, TakenUntilSomethingMayHaveChangedAFile) {
  tempdir d;
  const std::string name = d.make("a.c", 1000000000);
  filesreset();
  const uint32_t before = filetime(name.c_str());
  tuned t;
  aheadname(name.c_str());
  aheadsettle();
  settime(name, 1000000100);
  const uint32_t after = packclock(1000000100);
  ASSERT_NE(after, before);
  // The answer was taken ahead: nothing the make did since could have changed the file. It is
  // the answer for that very name only: the string given, or the same text in another string
  // asked for beside it (the walk's order); the same file named otherwise is asked for again.
  EXPECT_EQ(filetime(name.c_str()), before);
  const std::string copy = name;
  EXPECT_EQ(filetime(copy.c_str()), before);
  const std::string other = d.path + "/./a.c";
  EXPECT_EQ(filetime(other.c_str()), after);
  // After a launch (or a deletion, a file made, another current directory) the make asks again,
  // and names given later are not queried ahead.
  namecachedrop();
  EXPECT_EQ(filetime(name.c_str()), after);
  aheadname(name.c_str());
  aheadsettle();
  settime(name, 1000000200);
  EXPECT_EQ(filetime(name.c_str()), packclock(1000000200));
}

TEST(Ahead, AChangeMadeBeforeTheWalkIsSeen) {
  // Another process changes files after they were named and before the walk starts: the walk
  // takes each file as it is then. A change after the walk started is a race, as it was with
  // the make's own queries: the answer made ahead may stand.
  tempdir d;
  const std::string here = std::filesystem::current_path().string();
  ASSERT_TRUE(cd(d.path));
  for (const char* dir : {"sub", "moved", "other", "SUBUP"}) newdir(dir);
  for (const char* n : {"touched.c", "written.c", "removed.c", "kept.c", "late.c", "UP.C", "TWIN.C",
                        "sub/s.c", "moved/m.c", "other/t.c", "other/h.c", "SUBUP/U.C"})
    d.make(n, 1000000000);
  std::filesystem::create_symlink("other/t.c", d.path + "/link.c");
  std::filesystem::create_hard_link(d.path + "/other/h.c", d.path + "/hard.c");
  const std::vector<std::string> names = {
      "touched.c", "written.c", "removed.c", "renamed.c", "kept.c", "late.c", "up.c",
      "twin.c",    "sub\\s.c",  "moved/m.c", "made/n.c",  "link.c", "hard.c", "subup/u.c"};
  tuned t;
  for (const std::string& n : names) aheadname(n.c_str());
  const uint32_t late = packclock(1000000000);
  settime("touched.c", 1000000100);
  std::ofstream("written.c", std::ios::app) << "more";
  gone("removed.c");
  d.make("new.c", 1000000100);
  std::filesystem::rename("new.c", "renamed.c");
  settime("UP.C", 1000000100);
  d.make("twin.c", 1000000100);  // the name as written wins over the one in capitals
  settime("sub/s.c", 1000000100);
  std::filesystem::rename("moved", "away");
  newdir("moved");
  d.make("moved/m.c", 1000000100);
  newdir("made");
  d.make("made/n.c", 1000000100);
  settime("other/t.c", 1000000100);  // through the link
  settime("other/h.c", 1000000100);  // through another name of the file
  settime("SUBUP/U.C", 1000000100);
  aheadwalk();
  aheadsettle();
  settime("late.c", 1000000100);
  std::vector<uint32_t> got;
  for (const std::string& n : names) got.push_back(filetime(n.c_str()));
  filesreset();
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == "late.c") {
      EXPECT_EQ(got[i], late);
      EXPECT_NE(filetime("late.c"), late);
    } else {
      EXPECT_EQ(got[i], filetime(names[i].c_str())) << names[i];
    }
  }
  ASSERT_TRUE(cd(here));
}

TEST(Ahead, ANameWhoseTextChangedIsAskedAgain) {
  // The workers ask for a copy of each name given: once the string given holds another name, the
  // answer for the copy is not its answer.
  tempdir d;
  d.make("a.c", 1000000000);
  d.make("b.c", 1000000100);
  std::string name = d.path + "/a.c";
  tuned t;
  aheadname(name.c_str());
  aheadsettle();
  name[name.size() - 3] = 'b';
  EXPECT_EQ(filetime(name.c_str()), packclock(1000000100));
}

TEST(Ahead, WithoutWorkersTheMakeAsksItself) {
  tempdir d;
  const std::string name = d.make("a.c", 1000000000);
  filesreset();
  const uint32_t before = filetime(name.c_str());
  aheadtune(1000, 2);  // fewer names than start the workers
  aheadstart();
  aheadname(name.c_str());
  settime(name, 1000000100);
  EXPECT_NE(filetime(name.c_str()), before);
  filesreset();
  aheadtune(1024, 4);
}

// What the mapping gives each name, and its time.
std::vector<std::string> mapped(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& n : names) {
    uint32_t t = filetime(n.c_str());
    char host[1024];
    EXPECT_TRUE(hostname(n.c_str(), host, sizeof host));
    out.push_back(std::string(host) + " " + std::to_string(t));
  }
  return out;
}

// A tree in capitals named in lower case, large enough to start the workers, with case twins.
struct capitaltree {
  tempdir d;
  std::string here = std::filesystem::current_path().string();
  std::vector<std::string> names;
  capitaltree() {
    EXPECT_TRUE(cd(d.path));
    for (int i = 0; i < 2100; ++i) {
      d.make("X_" + std::to_string(i) + ".OBJ", 1000000000 + i);
      names.push_back("x_" + std::to_string(i) + ".obj");
    }
    d.make("TWIN.C", 1000000000);
    d.make("Twin.c", 1000000002);
    d.make("twin.C", 1000000004);
    d.make("Mix.c", 1000000006);
    for (const char* n : {"twin.c", "tWIN.c", "mix.c", "foo.c", "none.c", "x_7.obj"})
      names.push_back(n);
  }
  ~capitaltree() {
    filesreset();
    aheadtune(1024, 4);
    EXPECT_TRUE(cd(here));
  }
  // Names every file ahead with the run's settings, and has the listing read ahead: the
  // workers have found the names in capitals.
  void ahead(bool notify = true, bool late = false) {
    filesreset();
    namenotify(notify);
    namewatchlate(late);
    aheadtune(1024, 4);
    aheadstart();
    for (const std::string& n : names) aheadname(n.c_str());
    aheadsettle();
    static const char more[] = "more.c";
    aheadname(more);
  }
  // What a run of its own gives, from nothing cached.
  std::vector<std::string> fresh() {
    filesreset();
    std::vector<std::string> want = mapped(names);
    filesreset();
    return want;
  }
  // Commands change the directory: a file made in capitals, a twin removed, an entry renamed,
  // a lower-case twin made.
  void change() {
    d.make("FOO.C", 1000000010);
    gone("TWIN.C");
    std::filesystem::rename(d.path + "/X_5.OBJ", d.path + "/X_5.OB2");
    d.make("x_7.obj", 1000000012);
  }
};

TEST(Ahead, AListingReadAheadIsTheMappingsOwnReading) {
  // With and without change notification, and with the watch started late: the listing read
  // ahead answers as the walk's own reading would, and after commands changed the directory as
  // well.
  for (bool notify : {true, false})
    for (bool late : {false, true}) {
      SCOPED_TRACE(std::string(notify ? "notified" : "not notified") + (late ? ", late" : ""));
      capitaltree t;
      std::vector<std::string> want = t.fresh();
      t.ahead(notify, late);
      EXPECT_EQ(mapped(t.names), want);
      // A command ran, then another.
      namecachedrop();
      t.change();
      namecachedrop();
      std::vector<std::string> got = mapped(t.names);
      EXPECT_EQ(got, t.fresh());
    }
}

TEST(Ahead, AListingReadAheadIsGivenUpAtTheFirstLaunch) {
  // The first command runs before any name needed the listing: what it changed is seen.
  capitaltree t;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round ? "asked for by name" : "asked for by the workers");
    if (round) {
      filesreset();
      namereadahead("");
    } else {
      t.ahead();
    }
    namecachedrop();
    t.change();
    std::vector<std::string> got = mapped(t.names);
    EXPECT_EQ(got, t.fresh());
    std::filesystem::rename(t.d.path + "/X_5.OB2", t.d.path + "/X_5.OBJ");
    gone(t.d.path + "/FOO.C");
    gone(t.d.path + "/x_7.obj");
    t.d.make("TWIN.C", 1000000000);
  }
}

TEST(Ahead, TheListingShownToTheWorkersAnswersAsTheMapping) {
  // Once the walk has started and the listing read ahead is taken, the workers ask for a name
  // whose entry there is its spelling in capitals in capitals alone. The answers stay the
  // mapping's: for names found in capitals only, in several spellings with or without the one
  // written, as links (one leading nowhere under the name as written), mixed, and missing in both.
  capitaltree t;
  t.d.make("TWO.C", 1000000020);
  t.d.make("two.c", 1000000022);
  t.d.make("LINK.C", 1000000024);
  std::filesystem::create_symlink("nowhere.c", t.d.path + "/link.c");
  std::filesystem::create_symlink("X_1.OBJ", t.d.path + "/LNK.C");
  for (const char* n : {"two.c", "TWO.c", "link.c", "lnk.c", "nowhere.c"}) t.names.push_back(n);
  const std::vector<std::string> want = t.fresh();
  aheadtune(1, 2);
  aheadstart();
  aheadname(t.names[0].c_str());
  namereadahead("");
  aheadsettle();
  std::vector<std::string> listed;
  ASSERT_TRUE(dirnames("", &listed));  // takes the listing read ahead
  ASSERT_NE(filetime(t.names[0].c_str()), 0u);
  // Given after the walk started, and asked for beside it.
  for (size_t i = 1; i < t.names.size(); ++i) aheadname(t.names[i].c_str());
  aheadsettle();
  EXPECT_TRUE(aheadviewused()) << "no name was answered through the listing shown";
  EXPECT_EQ(mapped(t.names), want);
}

#endif

}  // namespace
}  // namespace dosmake
