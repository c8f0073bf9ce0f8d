// The object-file check on the fake host: the judgement of every file an object file records,
// the records beside a host object, every cut of an object file, and an object file newer than
// its source made again when a file it records has changed since, as the clock tells.
#include "engine/autodep.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../unit/objwriter.h"
#include "engine/times.h"
#include "fakehost.h"
#include "fakerun.h"

namespace dosmake {
namespace {

using namespace objwriter;

// main.obj is written 100 seconds after main.c, so the rule in the makefile alone finds it up to
// date in every case; a launch of cc can come only from the times recorded inside the object.
TEST(objcheck, ARecordedFileChangedSinceTheCompileMakesTheObjectAgain) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    // Runs once the object is on the disk. It is a plain function pointer, so the lambdas can
    // capture nothing and reach the fake disk through its global functions.
    void (*change)();
    // Whether cc has to run. A header moved back a day is older than the object and still counts,
    // as the recorded time must be matched, not merely be the later one.
    bool made;
  } cases[] = {
      {"nothing changed", {"-a"}, [] {}, false},
      {"header rewritten", {"-a"}, [] { fakewrite("defs.h", "new"); }, true},
      {"header gone", {"-a"}, [] { fakeremove("defs.h"); }, true},
      {"header moved back in time", {"-a"}, [] { faketime("defs.h", fakenow() - 86400); }, true},
      {"without -a", {}, [] { fakewrite("defs.h", "new"); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the clock back to its start and empties the disk and the list of launches, so it has to
    // come before the files of the case are written.
    fakereset();
    fakewrite("makefile", "main.obj: main.c\n\tcc main.c\n");
    // The program must be on the disk: the fake host gives -1 and notes no launch for one it can't
    // find. With no answer set for it, cc ends with 0 and writes nothing.
    fakewrite("cc.exe");
    fakewrite("main.c");
    fakewrite("defs.h");
    // Taken before the clock moves on, so that it is the very time of main.c and defs.h, which the
    // records then hold in packed form.
    long long compiled = fakenow();
    fakeadvance(100);
    fakewrite("main.obj", header() + depend(fakepacked(compiled), "main.c") +
                              depend(fakepacked(compiled), "defs.h") + endmarker());
    // A header rewritten after this bears a time 200 seconds past the recorded one, well beyond
    // the two seconds that a packed time can't tell apart.
    fakeadvance(100);
    c.change();
    fakeadvance(100);
    std::vector<std::string> args = c.args;
    args.push_back("main.obj");
    fakerun r = runmake(args);
    std::vector<fakelaunch> none, cc{{"cc.exe", "main.c"}};
    // The whole list is compared, so a second run of cc fails the case as well as a missing one.
    EXPECT_EQ(r.launches, c.made ? cc : none);
    EXPECT_EQ(r.status, 0);
  }
}

// A host object holds no records; the compiler stand-ins leave them beside it in main.dep, and
// those decide as the object file's own would.
TEST(objcheck, TheRecordsBesideAHostObjectDecideAsItsOwn) {
  // The literal is split because a hex escape takes in every hex digit that follows, and the E
  // would be read as part of \x7f. With the 57 zero bytes the object is 64 bytes long.
  const std::string host = std::string(
                               "\x7f"
                               "ELF\x02\x01\x01",
                               7) +
                           std::string(57, '\0');
  const struct {
    const char* name;
    // Lines put ahead of the rule. The .autodepend case passes no -a, so there the directive alone
    // has to switch the check on.
    std::string makefile;
    std::vector<std::string> args;
    std::string obj;
    bool dep;  // main.dep holds the records of the compile
    void (*change)();
    bool made;
  } cases[] = {
      {"nothing changed", "", {"-a"}, host, true, [] {}, false},
      {"header rewritten", "", {"-a"}, host, true, [] { fakewrite("defs.h", "new"); }, true},
      {"header gone", "", {"-a"}, host, true, [] { fakeremove("defs.h"); }, true},
      {"no records beside it", "", {"-a"}, host, false, [] { fakewrite("defs.h", "new"); }, false},
      {"without -a", "", {}, host, true, [] { fakewrite("defs.h", "new"); }, false},
      {".autodepend",
       "DOSMAKE_EXTENSIONS = 1\n.autodepend\n",
       {},
       host,
       true,
       [] { fakewrite("defs.h", "new"); },
       true},
      // An object file of the DOS kind is judged by its own records alone.
      {"object file with records of its own",
       "",
       {"-a"},
       header() + endmarker(),
       true,
       [] { fakewrite("defs.h", "new"); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fakereset();
    fakewrite("makefile", c.makefile + "main.obj: main.c\n\tcc main.c\n");
    fakewrite("cc.exe");
    fakewrite("main.c");
    fakewrite("defs.h");
    long long compiled = fakenow();
    fakeadvance(100);
    fakewrite("main.obj", c.obj);
    // The records bear the time of the compile, not that of main.dep itself. Without them the host
    // object has nothing to be judged by, and a rewritten header goes unnoticed.
    if (c.dep)
      fakewrite("main.dep", header() + depend(fakepacked(compiled), "main.c") +
                                depend(fakepacked(compiled), "defs.h") + endmarker());
    fakeadvance(100);
    c.change();
    fakeadvance(100);
    std::vector<std::string> args = c.args;
    args.push_back("main.obj");
    fakerun r = runmake(args);
    std::vector<fakelaunch> none, cc{{"cc.exe", "main.c"}};
    EXPECT_EQ(r.launches, c.made ? cc : none);
    EXPECT_EQ(r.status, 0);
  }
}

// No target is asked for, so the run starts at a, the first rule; the chain is followed from there
// until it comes back to a name already on it, which is printed a second time to close the loop.
TEST(objcheck, ACycleEndsTheRunNamingIt) {
  fakewrite("makefile", "a: b\n\tx\nb: c\n\ty\nc: a\n\tz\n");
  fakerun r = runmake();
  EXPECT_EQ(r.out, SIGNON + MEMORY + "Fatal: Dependency cycle: a -> b -> c -> a\r\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.launches, std::vector<fakelaunch>{});
}

// Times on the fake clock: the start, an even second, and two later ones.
const long long T0 = fakenow();
// An even second matters here: T1 lies 16 minutes 40 seconds past midnight, and packed time counts
// in steps of two seconds, so T1 + 1 packs to the same value while T0 and T2 do not.
const long long T1 = T0 + 1000;
const long long T2 = T0 + 2000;

// Puts a file on the fake disk last written at mtime.
void write(const std::string& name, const std::string& content, long long mtime) {
  // The order matters: fakewrite stamps the file with the current clock, and faketime does nothing
  // for a file that isn't there yet.
  fakewrite(name, content);
  faketime(name, mtime);
}

struct disk {
  std::string name;
  // In seconds of the fake clock, not packed as in the records.
  long long mtime;
};

struct row {
  const char* what;
  // The bytes of main.obj; when empty, no such file is written at all.
  std::string obj;
  std::vector<disk> files;
  // TIMEREBUILD when a record no longer holds, 0 when all those read still do or when there was
  // nothing to read.
  uint32_t expect;
};

// An object has to begin with this record to be read: the row that starts with a comment record
// instead expects 0 although its inc.h is missing.
std::string hdr() {
  return header("main.c");
}
const uint32_t S0 = fakepacked(T0);
const uint32_t S1 = fakepacked(T1);

TEST(objcheck, AutodependComparesEveryRecordedFile) {
  std::string same = depend(S1, "main.c") + depend(S1, "inc.h");
  std::vector<disk> both = {{"main.c", T1}, {"inc.h", T1}};
  // Both files are put on the disk with the recorded time, so the rebuild expected for 80
  // characters comes from the length of the name alone.
  std::string name79(79, 'n'), name80(80, 'n');
  std::string tail = endmarker() + record(0x8c, "extdef");
  // Many rows leave inc.h off the disk as a probe: TIMEREBUILD then shows that its entry was
  // reached, and 0 that the scan ended before it. In the raw entries the length is counted by
  // hand: 12 is 2 leading bytes, 4 of time, 1 of name length and the 5 of inc.h, with none left
  // for a checksum; 9 has room for only 2 of the 5 characters promised.
  const row rows[] = {
      {"all recorded files match", hdr() + same + tail, both, 0},
      {"touched within the same two seconds",
       hdr() + same + tail,
       {{"main.c", T1}, {"inc.h", T1 + 1}},
       0},
      {"recorded file newer", hdr() + same + tail, {{"main.c", T1}, {"inc.h", T2}}, TIMEREBUILD},
      {"recorded file older", hdr() + same + tail, {{"main.c", T1}, {"inc.h", T0}}, TIMEREBUILD},
      {"recorded file gone", hdr() + same + tail, {{"main.c", T1}}, TIMEREBUILD},
      {"first recorded file changed",
       hdr() + same + tail,
       {{"main.c", T2}, {"inc.h", T1}},
       TIMEREBUILD},
      {"recorded name with a directory",
       hdr() + depend(S1, "sub\\inc.h") + tail,
       {{"sub/inc.h", T1}},
       0},
      {"recorded directory is no file",
       hdr() + depend(S1, "sub") + tail,
       {{"sub/x", T1}},
       TIMEREBUILD},
      {"no object file", "", {}, 0},
      {"not an object file", comment(0x00, "x") + depend(S1, "inc.h") + tail, {}, 0},
      {"text file", "main.obj: main.c\r\n", {}, 0},
      {"header only", hdr(), {}, 0},
      {"no dependency entries", hdr() + comment(0x00, "compiler") + record(0x8c, "x"), {}, 0},
      {"entries after the end marker are not read",
       hdr() + endmarker() + depend(S1, "inc.h"),
       {},
       0},
      {"end marker told by the low byte of its length",
       hdr() + rawrecord(0x88, 0x0103, std::string("\0\xe9", 2) + std::string(0x102, 'z')) +
           depend(S1, "inc.h"),
       {},
       0},
      {"entries after another record type are not read",
       hdr() + record(0x8c, "x") + depend(S1, "inc.h"),
       {},
       0},
      {"comments of other classes are passed over",
       hdr() + comment(0x00, "compiler") + comment(0xe8, "xx") + depend(S1, "inc.h") + tail,
       {},
       TIMEREBUILD},
      {"comment without a class byte is passed over",
       hdr() + rawrecord(0x88, 1, "c") + rawrecord(0x88, 0, "") + depend(S1, "inc.h") + tail,
       {},
       TIMEREBUILD},
      // A reader that read the long comment's tail as records would meet the end marker in it.
      {"long comment skipped to the next record",
       hdr() + comment(0x00, std::string(123, 'c') + endmarker() + std::string(40, 'c')) +
           depend(S1, "inc.h") + tail,
       {},
       TIMEREBUILD},
      {"entry too short for its name ends the scan",
       hdr() +
           rawrecord(
               0x88, 9,
               std::string("\0\xe9", 2) + word(S1 & 0xffff) + word(S1 >> 16) + "\x05" + "in") +
           depend(S1, "inc.h") + tail,
       {},
       0},
      {"entry without its checksum is still read",
       hdr() +
           rawrecord(
               0x88, 12,
               std::string("\0\xe9", 2) + word(S1 & 0xffff) + word(S1 >> 16) + "\x05" + "inc.h") +
           tail,
       {{"inc.h", T2}},
       TIMEREBUILD},
      {"entry without its name length ends the scan",
       hdr() + rawrecord(0x88, 7, std::string("\0\xe9", 2) + word(S1 & 0xffff) + word(S1 >> 16)) +
           depend(S1, "inc.h") + tail,
       {},
       0},
      {"cut short within an entry",
       hdr() + depend(S1, "main.c") + depend(S1, "inc.h").substr(0, 12),
       {{"main.c", T1}},
       0},
      {"name of 79 characters", hdr() + depend(S1, name79) + tail, {{name79, T1}}, 0},
      {"name of 80 characters forces the rebuild",
       hdr() + depend(S1, name80) + tail,
       {{name80, T1}},
       TIMEREBUILD},
      {"name beyond the part of a long record that is read",
       hdr() + depend(S1, std::string(200, 'n')) + tail,
       {},
       TIMEREBUILD},
      {"longest name", hdr() + depend(S1, std::string(255, 'n')) + tail, {}, TIMEREBUILD},
      {"zero time recorded for a missing file",
       hdr() + depend(0, "gone.h") + tail,
       {},
       TIMEREBUILD},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    fakereset();
    for (const disk& d : r.files) write(d.name, "", d.mtime);
    // At T2 the object is no older than any file in the rows, so its own age never explains a
    // rebuild.
    if (!r.obj.empty()) write("main.obj", r.obj, T2);
    EXPECT_EQ(autodepend("main.obj"), r.expect);
    // The scan can end at many points, and each way out has to close the object file.
    EXPECT_EQ(fakeopenfiles(), 0) << "object file left open";
  }
}

// A host object file holds no records of its own; the compiler stand-ins write them to BASE.dep
// beside it, which is read the same way, with names as long as a record can hold.
TEST(objcheck, AutodependReadsTheRecordsBesideAHostObject) {
  const std::string host = std::string(
                               "\x7f"
                               "ELF\x02\x01\x01",
                               7) +
                           std::string(57, '\0');
  // 206 characters, a length that forces a rebuild when it stands in an object file's own records;
  // read from main.dep it has to be compared like any other name, hence one row that matches and
  // one that doesn't.
  const std::string deep = "sub/" + std::string(200, 'n') + ".h";
  std::string same = hdr() + depend(S1, "main.c") + depend(S1, "inc.h") + endmarker();
  std::vector<disk> both = {{"main.c", T1}, {"inc.h", T1}};
  const struct {
    const char* what;
    // An empty dep means that no main.dep is written, whereas an empty obj still gives a main.obj
    // of no bytes.
    std::string obj, dep;
    std::vector<disk> files;
    uint32_t expect;
    // The default lets the other rows leave this out. The name is given with a backslash and the
    // files are written with a slash; the fake disk folds the two into one.
    const char* objname = "main.obj";
  } rows[] = {
      {"recorded files match", host, same, both, 0},
      {"recorded file newer", host, same, {{"main.c", T1}, {"inc.h", T2}}, TIMEREBUILD},
      {"recorded file gone", host, same, {{"main.c", T1}}, TIMEREBUILD},
      {"no records beside it", host, "", {{"main.c", T1}}, 0},
      {"records that are no object records",
       host,
       "main.o: main.c inc.h\n" + depend(S1, "inc.h"),
       {},
       0},
      {"empty object file", "", same, {{"main.c", T1}, {"inc.h", T0}}, TIMEREBUILD},
      {"host path longer than a DOS name",
       host,
       hdr() + depend(S1, deep) + endmarker(),
       {{deep, T1}},
       0},
      {"host path longer than a DOS name, changed",
       host,
       hdr() + depend(S1, deep) + endmarker(),
       {{deep, T2}},
       TIMEREBUILD},
      {"beside an object in a directory",
       host,
       same,
       {{"main.c", T1}, {"inc.h", T2}},
       TIMEREBUILD,
       "obj\\main.obj"},
      // An object file of the DOS kind speaks for itself, whatever lies beside it.
      {"object file with records", hdr() + endmarker(), same, {{"inc.h", T2}}, 0},
      {"object file without entries", hdr() + comment(0, "compiler"), same, {{"inc.h", T2}}, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    fakereset();
    // Only the first letter is looked at, which is enough to tell obj\main.obj from main.obj; a
    // row with another directory needs more than this.
    std::string dir = r.objname[0] == 'o' ? "obj/" : "";
    for (const disk& d : r.files) write(d.name, "", d.mtime);
    write(dir + "main.obj", r.obj, T2);
    if (!r.dep.empty()) write(dir + "main.dep", r.dep, T2);
    EXPECT_EQ(autodepend(r.objname), r.expect);
    EXPECT_EQ(fakeopenfiles(), 0) << "file left open";
  }
}

// Every prefix of a valid object file, cut at each byte: the reader must neither read past what
// it holds nor see the changed last entry unless that entry's record is whole.
TEST(objcheck, AutodependSurvivesEveryTruncation) {
  // main.c is recorded with the time it has on the disk and inc.h with an earlier one, so the last
  // entry alone can call for a rebuild.
  std::string obj = hdr() + comment(0x00, "compiler") + comment(0xa1, std::string(190, 'l')) +
                    depend(S1, "main.c") + depend(S0, "inc.h");
  // Has to be taken before the end marker is added: it is the shortest cut that holds the entry
  // for inc.h entire.
  size_t whole = obj.size();
  obj += endmarker() + record(0x8c, "extdef") + record(0xa0, std::string(300, 'd'));
  write("main.c", "", T1);
  write("inc.h", "", T1);
  // Runs from the empty file up to and including the uncut one. No main.dep is ever written, so
  // the shortest cuts find no records beside the object either.
  for (size_t cut = 0; cut <= obj.size(); cut++) {
    SCOPED_TRACE(cut);
    write("main.obj", obj.substr(0, cut), T2);
    // One byte short of whole still gives 0; from there on the answer stays TIMEREBUILD, whether
    // the end marker and the records after it are there, cut or missing.
    EXPECT_EQ(autodepend("main.obj"), cut >= whole ? TIMEREBUILD : 0u);
    EXPECT_EQ(fakeopenfiles(), 0);
  }
}

}  // namespace
}  // namespace dosmake
