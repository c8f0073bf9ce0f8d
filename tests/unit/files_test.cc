// DOS names on the host: case-insensitive resolution, the listing cache, timestamps, existence.
#include "platform/files.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "objwriter.h"
#include "platform/ahead.h"
#include "platform/clock.h"
#include "platform/dosfs.h"
#include "platform/launch.h"
#include "platform/namehost.h"
#include "platform/temps.h"
#ifdef _WIN32
#include "platform/winname.h"
#else
#include "platform/names_posix.h"
#endif
#include "scratch.h"

namespace dosmake {
namespace {

struct tempdir {
  std::string path;
  tempdir() { path = newtempdir("dosmake-files"); }
  ~tempdir() { std::filesystem::remove_all(path); }
  std::string make(const std::string& name, time_t mtime = 1000000000) const {
    std::string full = path + "/" + name;
    std::ofstream(full, std::ios::binary) << "x";
    settime(full, mtime);
    return full;
  }
  void dir(const std::string& name) const { newdir(path + "/" + name); }
};

#ifndef _WIN32
// The name mapping: a POSIX host's, whose names are case-sensitive.
std::string mapped(const std::string& dos) {
  char out[4096];
  EXPECT_TRUE(hostname(dos.c_str(), out, sizeof out));
  return out;
}

TEST(Hostname, ResolvesCaseAndBackslashes) {
  tempdir d;
  d.dir("Src");
  d.make("Src/Main.C");
  d.make("Src/main.c");
  d.make("Src/MAIN.H");
  d.make("Src/Main.h");
  std::string p = d.path;
  // Found in the listings, and by the spellings of each name's letter case.
  for (long probes : {0l, 1l << 20}) {
    filesreset();
    nameprobes(probes);
    EXPECT_EQ(mapped(p + "\\src\\main.c"), p + "/Src/main.c");  // an exact entry wins
    EXPECT_EQ(mapped(p + "/SRC/MAIN.C"), p + "/Src/Main.C");    // else the first in byte order
    EXPECT_EQ(mapped(p + "/src/main.h"), p + "/Src/MAIN.H");
    EXPECT_EQ(mapped(p + "/src/none/x.c"), p + "/Src/none/x.c");  // the rest is kept as written
    EXPECT_EQ(mapped("c:x.c"), "c:x.c");
  }
  filesreset();
  char small[4];
  EXPECT_FALSE(hostname((p + "/src").c_str(), small, sizeof small));
}
#endif

// No listing answers after a directory changed, whether the host keeps listings or not.

TEST(Hostname, ListingsAreNotUsedAfterTheDirectoryChanged) {
  tempdir d;
  std::string p = d.path;
  EXPECT_EQ(filetime((p + "/NEW.TXT").c_str()), 0u);  // caches the listing without new.txt
  d.make("New.txt");
  fileremove((p + "/nothing").c_str());  // a deletion drops the cached listings
  EXPECT_NE(filetime((p + "/NEW.TXT").c_str()), 0u);
  fileremove((p + "/NEW.TXT").c_str());
  EXPECT_FALSE(fileexists((p + "/new.txt").c_str()));
}

TEST(Hostname, ASettledListingIsCheckedAgainstItsDirectory) {
  // A directory last changed long ago: its listing is kept across a launch or deletion as long
  // as the directory's time stays, and read again once something changes it.
  tempdir d;
  std::string p = d.path, sub = p + "/sub";
  d.dir("sub");
  d.make("sub/Old.txt");
  settime(sub, 1000000000);
  namecachedrop();
  EXPECT_NE(filetime((sub + "/OLD.TXT").c_str()), 0u);
  EXPECT_EQ(filetime((sub + "/NEW.TXT").c_str()), 0u);
  d.make("sub/New.txt");
  namecachedrop();
  EXPECT_NE(filetime((sub + "/NEW.TXT").c_str()), 0u);
  EXPECT_NE(filetime((sub + "/OLD.TXT").c_str()), 0u);
}

#ifndef _WIN32
// Names resolved after the directories changed under the cached listings, with change
// notification keeping them and with re-reading by the directory's time.
class Namechange : public scratchtest {
 protected:
  void TearDown() override {
    namenotify(true);
    nameprobes(-1);
    namewatchlate(false);
    scratchtest::TearDown();
  }
};

void makefile(const std::string& name) {
  std::ofstream(name) << "x";
}

struct namestep {
  std::function<void()> change;  // what a command did, before the cache is told
  std::vector<std::pair<std::string, std::string>> want;  // DOS name, host name
};

struct namerow {
  const char* what;
  std::vector<std::string> files;  // made first; "dir/" makes a directory
  std::vector<namestep> steps;     // the first step's change is empty: it fills the cache
  bool watchedonly = false;        // re-reading by time cannot see this change
};

TEST_F(Namechange, MappingHoldsAfterEveryChange) {
  const time_t held = std::time(nullptr);  // a directory time kept still, within the second
  namerow rows[] = {
      {"a command makes FOO.C; the makefile names foo.c",
       {"a"},
       {{nullptr, {{"foo.c", "foo.c"}}}, {[] { makefile("FOO.C"); }, {{"foo.c", "FOO.C"}}}}},
      {"a deleted entry no longer answers; its case twin does",
       {"OLD.C", "Old.c"},
       {{nullptr, {{"old.c", "OLD.C"}}},
        {[] { unlink("OLD.C"); }, {{"old.c", "Old.c"}}},
        {[] { unlink("Old.c"); }, {{"old.c", "old.c"}}}}},
      {"a renamed entry answers under its new name only",
       {"A.C"},
       {{nullptr, {{"a.c", "A.C"}, {"b.c", "b.c"}}},
        {[] { rename("A.C", "B.C"); }, {{"a.c", "a.c"}, {"b.c", "B.C"}}},
        {[] { rename("B.C", "b.C"); }, {{"b.c", "b.C"}, {"B.c", "b.C"}}}}},
      {"a case twin made later comes first in byte order; an exact name still wins",
       {"Twin.c"},
       {{nullptr, {{"twin.c", "Twin.c"}}},
        {[] { makefile("TWIN.C"); }, {{"twin.c", "TWIN.C"}, {"Twin.c", "Twin.c"}}},
        {[] { rename("TWIN.C", "twin.C"); },
         {{"twin.c", "Twin.c"}, {"TWIN.c", "Twin.c"}, {"twin.C", "twin.C"}}}}},
      {"a directory changed twice within one second",
       {"d/"},
       {{nullptr, {{"d/x.c", "d/x.c"}}},
        {[=] {
           makefile("d/X.C");
           settime("d", held);
         },
         {{"d/x.c", "d/X.C"}, {"d/y.c", "d/y.c"}}},
        {[=] {
           makefile("d/Y.C");
           settime("d", held);
         },
         {{"d/x.c", "d/X.C"}, {"d/y.c", "d/Y.C"}}}}},
      {"a directory replaced by another of the same name",
       {"sub/A.C"},
       {{nullptr, {{"sub/a.c", "sub/A.C"}}},
        {[] {
           rename("sub", "old");
           mkdir("sub", 0755);
           makefile("sub/B.C");
         },
         {{"sub/a.c", "sub/a.c"}, {"SUB/b.c", "sub/B.C"}}},
        {[] {
           unlink("sub/B.C");
           rmdir("sub");
           mkdir("sub", 0755);
           makefile("sub/a.C");
         },
         {{"sub/a.c", "sub/a.C"}, {"sub/b.c", "sub/b.c"}}}}},
      {"a directory whose time was put back after the change",
       {"old/"},
       {{nullptr, {{"old/n.c", "old/n.c"}}},
        {[] {
           makefile("old/N.C");
           settime("old", 1000000000);
         },
         {{"old/n.c", "old/N.C"}}}},
       true},
  };
  // Names looked for by the spellings of their letter case, with no reading (a limit no row
  // reaches), with readings alone, and with a reading once the first few names spent the limit;
  // notified from the first reading or (as the command interpreter is) from the second.
  const struct {
    bool notify;
    long probes;
    const char* how;
    bool late = false;
  } ways[] = {{true, 1l << 20, ", looked for by spelling"},
              {true, 0, ", notified"},
              {false, 0, ", read again"},
              {true, 40, ", looked for, then notified"},
              {false, 40, ", looked for, then read again"},
              {true, 0, ", notified from the second reading", true},
              {true, 40, ", looked for, then notified from the second reading", true}};
  for (const auto& w : ways) {
    for (const namerow& r : rows) {
      if (r.watchedonly && !w.notify) continue;
      SCOPED_TRACE(std::string(r.what) + w.how);
      if (&r == rows) filesreset();  // each way starts with no listing
      namenotify(w.notify);
      nameprobes(w.probes);
      namewatchlate(w.late);
      ASSERT_EQ(std::system("rm -rf ./*"), 0);
      for (const std::string& f : r.files) {
        if (f.back() == '/') {
          mkdir(f.c_str(), 0755);
        } else {
          write(f, "x");
        }
      }
      // A directory that has not changed for long counts as settled when first read.
      settime(".", 1000000000);
      for (const std::string& f : r.files)
        if (f.back() == '/') settime(f, 1000000000);
      namecachedrop();
      for (const namestep& s : r.steps) {
        if (s.change) s.change();
        namecachedrop();
        for (const auto& [dos, host] : s.want) EXPECT_EQ(mapped(dos), host) << dos;
      }
    }
  }
}

TEST_F(Namechange, ANameInCapitalsComesFirstInByteOrder) {
  // The name in capitals is the first of the spellings that equal a name ignoring case: once the
  // name as written has no entry, the capitals answer, whether a listing is read or not, and
  // whether the query was made ahead or by the make itself. A link that leads nowhere is an
  // entry all the same.
  const time_t caps = 1000000000, small = 1000000100, mixed = 1000000200;
  const struct {
    const char* what;
    std::vector<std::pair<const char*, time_t>> files;  // time 0: a link that leads nowhere
    time_t first;                                       // the time of s1.c (0: no file)
    std::vector<std::pair<const char*, time_t>> made;   // by a command, afterwards
    time_t then;
  } rows[] = {
      {"capitals alone", {{"S1.C", caps}}, caps, {}, caps},
      {"a link named exactly so wins over the capitals", {{"s1.c", 0}, {"S1.C", caps}}, 0, {}, 0},
      {"capitals that lead nowhere win over a mixed spelling",
       {{"S1.C", 0}, {"S1.c", mixed}},
       0,
       {},
       0},
      {"a command makes the exact twin", {{"S1.C", caps}}, caps, {{"s1.c", small}}, small},
      {"a mixed twin made later comes after the capitals",
       {{"S1.C", caps}},
       caps,
       {{"S1.c", mixed}},
       caps},
  };
  for (long probes : {-1l, 0l})
    for (bool ahead : {false, true})
      for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.what) + (probes ? "" : ", listed") + (ahead ? ", ahead" : ""));
        filesreset();
        nameprobes(probes);
        ASSERT_EQ(std::system("rm -rf ./*"), 0);
        for (const auto& [name, t] : r.files) {
          if (t) {
            write(name, "x");
            settime(name, t);
          } else {
            ASSERT_EQ(symlink("nowhere", name), 0);
          }
        }
        // Enough names found in capitals only to have the listing read ahead as well.
        std::vector<std::string> others;
        for (int i = 0; i < 80; ++i) {
          others.push_back("o" + std::to_string(i) + ".obj");
          write("O" + std::to_string(i) + ".OBJ", "x");
        }
        if (ahead) {
          aheadtune(1, 2);
          aheadstart();
          for (const std::string& o : others) aheadname(o.c_str());
          aheadname("s1.c");
          aheadsettle();
        }
        EXPECT_EQ(filetime("s1.c"), r.first ? packclock(r.first) : 0u);
        for (const std::string& o : others) EXPECT_NE(filetime(o.c_str()), 0u) << o;
        for (const auto& [name, t] : r.made) {
          write(name, "x");
          settime(name, t);
        }
        namecachedrop();
        EXPECT_EQ(filetime("s1.c"), r.then ? packclock(r.then) : 0u);
        EXPECT_EQ(filetime("s1.c"), r.then ? packclock(r.then) : 0u);
        filesreset();
        aheadtune(1024, 4);
      }
}

TEST_F(Namechange, AFullQueueOfNewsMeansAFullReading) {
  // More changes than the notification queue holds (16384 by default): the news that is lost
  // must not leave names out.
  write("first.c", "x");
  EXPECT_EQ(mapped("FIRST.C"), "first.c");
  for (int i = 0; i < 20000; ++i)
    close(open(("n" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
  makefile("Last.C");
  namecachedrop();
  const std::pair<const char*, const char*> rows[] = {
      {"N0", "n0"}, {"N19999", "n19999"}, {"LAST.c", "Last.C"}, {"FIRST.C", "first.c"}};
  for (const auto& [dos, host] : rows) EXPECT_EQ(mapped(dos), host) << dos;
}

TEST_F(Namechange, AChildProcessLeavesTheNewsToItsParent) {
  // A process made by fork shares the queue of news: what the child reads, the parent would
  // never see.
  write("a", "x");
  EXPECT_EQ(mapped("FOO.C"), "FOO.C");
  fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    makefile("Foo.c");
    namecachedrop();
    _exit(mapped("FOO.C") == "Foo.c" ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  namecachedrop();
  EXPECT_EQ(mapped("FOO.C"), "Foo.c");
}
#endif

TEST(Fileremove, SaysWhetherTheFileWent) {
  tempdir d;
  std::string p = d.path;
  d.make("Gone.txt");
  d.dir("dir");
  EXPECT_TRUE(fileremove((p + "/GONE.TXT").c_str()));
  EXPECT_FALSE(fileremove((p + "/gone.txt").c_str()));
  EXPECT_FALSE(fileremove((p + "/dir").c_str()));
}

TEST(Dirnames, SortedWithoutDotEntries) {
  tempdir d;
  std::string p = d.path;
  d.make("b");
  d.make(".hidden");
  d.dir("Sub");
  d.make("Sub/x");
  std::vector<std::string> names;
  EXPECT_TRUE(dirnames(p.c_str(), &names));
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "Sub", "b"}));
  EXPECT_TRUE(dirnames((p + "\\SUB").c_str(), &names));  // a DOS name, mapped
  EXPECT_EQ(names, std::vector<std::string>{"x"});
  EXPECT_FALSE(dirnames((p + "/none").c_str(), &names));
  EXPECT_TRUE(names.empty());
}

TEST(Filetime, PackedAndClamped) {
  tempdir d;
  envset("TZ", "UTC");
  tzset();
  clockreset();
  struct {
    time_t mtime;
    uint32_t want;
  } rows[] = {
      {0, packtime(1980, 1, 1, 0, 0, 0)},
      {315532800, packtime(1980, 1, 1, 0, 0, 0)},
      {315532801, packtime(1980, 1, 1, 0, 0, 0)},
      {315532803, packtime(1980, 1, 1, 0, 0, 2)},
      {1000000000, packtime(2001, 9, 9, 1, 46, 40)},
      {4354819199, packtime(2107, 12, 31, 23, 59, 58)},
      {4354819200, packtime(2107, 12, 31, 23, 59, 58)},
      {6000000000, packtime(2107, 12, 31, 23, 59, 58)},
  };
  for (auto& r : rows) {
    std::string f = d.make("t", r.mtime);
    EXPECT_EQ(filetime(f.c_str()), r.want) << r.mtime;
  }
  EXPECT_EQ(packtime(2001, 9, 9, 1, 46, 40), 0x2b290dd4u);
  // Times beyond what the calendar can break down, as some file systems can hold them.
  EXPECT_EQ(packclock(100000000000000000LL), packtime(2107, 12, 31, 23, 59, 58));
  EXPECT_EQ(packclock(-100000000000000000LL), packtime(1980, 1, 1, 0, 0, 0));
  EXPECT_EQ(filetime(d.path.c_str()), 0u);  // a directory has no timestamp
  envset("TZ", nullptr);
  tzset();
  clockreset();
}

#ifndef _WIN32
TEST(Fileexists, NativeProgramsAnswerForExe) {
  tempdir d;
  std::string tool = d.make("tool");
  std::string data = d.make("data");
  chmod(tool.c_str(), 0755);
  EXPECT_TRUE(fileexists((d.path + "/tool.exe").c_str()));
  EXPECT_TRUE(fileexists((d.path + "/TOOL.EXE").c_str()));
  EXPECT_FALSE(fileexists((d.path + "/data.exe").c_str()));  // not executable
  EXPECT_FALSE(fileexists((d.path + "/tool.com").c_str()));
  EXPECT_TRUE(fileexists(d.path.c_str()));  // any existing file, directories included

  // The file started is the one the existence query found.
  char host[4096];
  ASSERT_TRUE(programhost((d.path + "/TOOL.EXE").c_str(), host, sizeof host));
  EXPECT_EQ(std::string(host), tool);
  std::string exe = d.make("both.exe");
  d.make("both");
  chmod((d.path + "/both").c_str(), 0755);
  ASSERT_TRUE(programhost((d.path + "/both.exe").c_str(), host, sizeof host));
  EXPECT_EQ(std::string(host), exe);  // a file of the name itself comes first
  ASSERT_TRUE(programhost((d.path + "/data.exe").c_str(), host, sizeof host));
  EXPECT_EQ(std::string(host), d.path + "/data.exe");  // nothing to start: the name as mapped
  EXPECT_FALSE(programhost((d.path + "/tool.exe").c_str(), host, 8));
}
#else
// On Windows the file's last-write time in the zone the process has: packed as local standard
// time (the clock's time, less any summer-time shift), clamped to what the packing holds; the
// clock's own time with the shift for the time another program records.
TEST(Filetime, PackedAsOnDos) {
  tempdir d;
  const struct {
    time_t mtime;
    uint32_t want, local;
  } rows[] = {
      {0, packtime(1980, 1, 1, 0, 0, 0), packtime(1980, 1, 1, 0, 0, 0)},
      {1000000000, objwriter::standardtime(1000000000), objwriter::dostime(1000000000)},
      {1751385600, objwriter::standardtime(1751385600), objwriter::dostime(1751385600)},
      {6000000000, packtime(2107, 12, 31, 23, 59, 58), packtime(2107, 12, 31, 23, 59, 58)},
  };
  for (const auto& r : rows) {
    std::string f = d.make("t", r.mtime);
    EXPECT_EQ(filetime(f.c_str()), r.want) << r.mtime;
    EXPECT_EQ(filelocaltime(f.c_str()), r.local) << r.mtime;
  }
  EXPECT_EQ(filetime(d.path.c_str()), 0u);  // a directory has no timestamp
  EXPECT_EQ(filetime((d.path + "/none").c_str()), 0u);
}

// The host resolves letter case, separators and drives itself: names go to it as written.
TEST(Hostname, NamesGoAsWritten) {
  tempdir d;
  d.dir("Src");
  d.make("Src/Main.C");
  for (std::string name : {d.path + "\\src\\MAIN.c", d.path + "/SRC/main.c", std::string("c:x.c"),
                           std::string("\\\\server\\share\\x"), std::string("nul")}) {
    char out[4096];
    ASSERT_TRUE(hostname(name.c_str(), out, sizeof out));
    EXPECT_EQ(out, name);
  }
  EXPECT_NE(filetime((d.path + "\\src\\MAIN.c").c_str()), 0u);
  char small[4];
  EXPECT_FALSE(hostname("src\\main.c", small, sizeof small));
}

// Programs are NAME.exe files, found as named: no other file answers for one.
TEST(Fileexists, ProgramsAreTheFilesNamed) {
  tempdir d;
  d.make("tool");
  std::string exe = d.make("prog.exe");
  const struct {
    const char* name;
    bool exists;
  } rows[] = {{"tool.exe", false}, {"tool", true},     {"PROG.EXE", true}, {"prog", false},
              {"nul", false},      {"con.txt", false}, {"", true}};
  for (const auto& r : rows)
    EXPECT_EQ(fileexists((d.path + "/" + r.name).c_str()), r.exists) << r.name;
  char host[4096];
  ASSERT_TRUE(programhost((d.path + "\\TOOL.EXE").c_str(), host, sizeof host));
  EXPECT_EQ(std::string(host), d.path + "\\TOOL.EXE");  // as written: the host finds it
  EXPECT_FALSE(programhost((d.path + "/tool.exe").c_str(), host, 8));
}
#endif

// COM5 to COM9 and LPT4 to LPT9 name plain files, as on DOS, though Windows takes them for
// devices of its own: makefiles and object files are read, times and states queried and targets
// deleted under such names. The ports DOS has stay devices.
using Portnames = scratchtest;

TEST_F(Portnames, PortsBeyondDosNamePlainFiles) {
  for (std::string name : {"com5", "LPT4.mak", "sub/com9.c", "lpt9.obj"}) {
    SCOPED_TRACE(name);
    write(name, "text\n");
    ASSERT_TRUE(settime(name, 1000000000));
    std::string dos = name;
    for (char& c : dos)
      if (c == '/') c = '\\';
    EXPECT_TRUE(fileexists(dos.c_str()));
    EXPECT_EQ(filetime(dos.c_str()), objwriter::standardtime(1000000000));
    EXPECT_EQ(filelocaltime(dos.c_str()), objwriter::dostime(1000000000));
    filestate st = filestat(dos.c_str());
    EXPECT_TRUE(st.exists);
    EXPECT_EQ(st.size, 5);
    int h = fileopen(dos.c_str());
    ASSERT_GE(h, 0);
    char buf[16];
    EXPECT_EQ(fileread(h, buf, sizeof buf), 5);
    fileclose(h);
    EXPECT_TRUE(fileremove(dos.c_str()));
    EXPECT_FALSE(present(name));
    EXPECT_FALSE(fileexists(dos.c_str()));
  }
  for (const char* device : {"com4", "lpt3.mak", "sub\\COM1", "nul.obj"}) {
    EXPECT_FALSE(fileexists(device)) << device;
    EXPECT_EQ(filetime(device), 0u) << device;
    EXPECT_LT(fileopen(device), 0) << device;
    EXPECT_FALSE(fileremove(device)) << device;
  }
}

// A name missing from a directory is told so from the directory's listing, once the host has
// found enough names missing there: the make's own writes keep the listing true, and a launch
// drops it, since the program may have made anything.
using Listings = scratchtest;

TEST_F(Listings, MissingMadeLaunchedAndRemoved) {
  nameprobes(0);  // the listing of a directory is read at its first name
  write("sub/old.c", "x");
  program("quiet");
  EXPECT_FALSE(fileexists("sub\\new.c"));
  EXPECT_EQ(filetime("sub\\new.c"), 0u);
  EXPECT_TRUE(fileexists("SUB\\OLD.C"));  // the entry's own spelling asked for
  EXPECT_NE(filetime("sub\\OLD.c"), 0u);
  int h = fileopen("Sub\\Old.C");
  ASSERT_GE(h, 0);
  char c;
  EXPECT_EQ(fileread(h, &c, 1), 1);
  fileclose(h);

  // Made by the run's own writes: an inline file, the interpreter's copy and redirection.
  int slot = tempcreate("sub\\made.tmp");
  ASSERT_GE(slot, 0);
  EXPECT_TRUE(fileexists("sub\\MADE.TMP"));
  EXPECT_TRUE(tempclose(slot));
  EXPECT_EQ(copyfile("sub\\old.c", "sub\\Copy.c", 0), copyok);
  EXPECT_NE(filetime("sub\\copy.c"), 0u);
  int saved = redirect(1, "sub\\out.txt", false);
  ASSERT_GE(saved, 0);
  EXPECT_TRUE(unredirect(1, saved));
  EXPECT_TRUE(fileexists("sub\\out.txt"));

  // Made behind the run's back: on Windows the listing read before says it is missing, until the
  // next launch.
  std::ofstream(literal("sub/back.c")) << "x";
#ifdef _WIN32
  EXPECT_FALSE(fileexists("sub\\back.c"));
#endif
  // Made by a program the run started.
  EXPECT_EQ(hostlaunch("quiet.exe", "sub\\bymk.c"), 0);
  EXPECT_TRUE(fileexists("sub\\bymk.c"));
  EXPECT_TRUE(fileexists("sub\\back.c"));

  // Removed: by the run and behind its back.
  tempremove(slot);
  EXPECT_FALSE(fileexists("sub\\made.tmp"));
  EXPECT_TRUE(fileremove("sub\\copy.c"));
  EXPECT_EQ(filetime("sub\\Copy.c"), 0u);
  gone("sub/old.c");
  EXPECT_FALSE(fileexists("sub\\old.c"));
  EXPECT_FALSE(fileexists("SUB\\OLD.C"));
}

#ifdef _WIN32
// The first ten names the host searches a directory for (missing ones here) are asked of it;
// the next reads the directory. Names that the host itself takes apart go to it even then: the
// trailing dots and blanks it drops, a '~' of a short name, letters beyond ASCII (which it folds by
// tables of its own); so do all names of a directory holding an entry named in such letters.
TEST_F(Listings, ReadAfterTenMissesAndNotForNamesTheHostTakesApart) {
  write("sub/old.c", "x");
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(fileexists(("sub\\n" + std::to_string(i)).c_str()));
  std::ofstream(literal("sub/back.c")) << "x";
  EXPECT_TRUE(fileexists("sub\\back.c"));  // found as written, with no search
  EXPECT_FALSE(fileexists("sub\\n9"));
  EXPECT_FALSE(fileexists("sub\\n10"));  // the eleventh reads the directory
  std::ofstream(literal("sub/late.c")) << "x";
  EXPECT_FALSE(fileexists("sub\\late.c"));
  std::ofstream(literal("sub/a long name.html")) << "x";
  char shortname[MAX_PATH];
  DWORD n = GetShortPathNameA("sub\\a long name.html", shortname, sizeof shortname);
  ASSERT_TRUE(n > 0 && n < sizeof shortname);
  ASSERT_NE(std::strchr(shortname, '~'), nullptr) << shortname;
  const struct {
    const char* name;
    bool exists;
  } rows[] = {{"sub/LATE.C", false},
              {"sub\\late.c.", true},
              {"sub\\late.c ", true},
              {"sub\\a long name.html", false},
              {shortname, true}};
  for (const auto& r : rows) EXPECT_EQ(fileexists(r.name), r.exists) << r.name;

  nameprobes(0);
  write("odd/\xe9t\xe9.c", "x");
  EXPECT_FALSE(fileexists("odd\\none.c"));
  std::ofstream(literal("odd/back.c")) << "x";
  EXPECT_TRUE(fileexists("odd\\back.c"));
  EXPECT_TRUE(fileexists("odd\\\xc9T\xc9.C"));
}
#endif

TEST(Filestat, SeesSizeAndFineTime) {
  tempdir d;
  std::string f = d.make("f");
  filestate a = filestat(f.c_str());
  EXPECT_TRUE(a.exists);
  EXPECT_EQ(a.size, 1);
  ASSERT_TRUE(settime(f, 1000000000, 500));
  EXPECT_NE(filestat(f.c_str()).mtimens, a.mtimens);
  EXPECT_FALSE(filestat((d.path + "/none").c_str()).exists);
}

}  // namespace
}  // namespace dosmake
