// Unit tests of the object-file dependency check: the record reader and the judgement of the
// recorded files, on real files in a scratch directory.
#include "engine/autodep.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/times.h"
#include "objwriter.h"
#include "platform/files.h"
#include "scratch.h"

namespace dosmake {
namespace {

using namespace objwriter;

constexpr std::time_t T0 = 1000000000;  // 2001-09-09, an even second in every time zone
constexpr std::time_t T1 = T0 + 1000;
constexpr std::time_t T2 = T0 + 2000;

// A scratch directory that is the current directory while a test runs, since recorded names
// are relative to it.
class ObjectFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = newtempdir("dosmake-autodep");
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    write("probe", "");
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

  static void write(const std::string& name, const std::string& content, std::time_t mtime = T0) {
    std::filesystem::path p(name);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(name, std::ios::binary) << content;
    settime(name, mtime);
  }
  static void settime(const std::string& name, std::time_t mtime) {
    ASSERT_TRUE(dosmake::settime(name, mtime)) << name;
  }

 private:
  std::string dir_;
  std::filesystem::path old_;
};

// The handle the next open gets: it moves up when a handle was left open.
int nexthandle() {
  int h = fileopen("probe");
  EXPECT_GE(h, 0);
  fileclose(h);
  return h;
}

// --- readrecord ---

TEST_F(ObjectFile, ReadrecordReadsHeaderAndCommentsIntoTheBuffer) {
  std::string obj = header("m.c") + comment(0x00, "note") + record(0x8c, "x");
  write("a.obj", obj);
  int h = fileopen("a.obj");
  ASSERT_GE(h, 0);
  unsigned char buf[RECBUFSIZE];
  ASSERT_EQ(readrecord(h, buf), 0x80);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 8), header("m.c"));
  ASSERT_EQ(readrecord(h, buf), 0x88);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 10), comment(0x00, "note"));
  // A record of a type the check does not know is no usable record.
  EXPECT_EQ(readrecord(h, buf), 0);
  fileclose(h);
}

// Records around the size of the buffer: whatever their length, the next record is read from
// where it starts, and the buffer holds the first 125 bytes of contents.
TEST_F(ObjectFile, ReadrecordSkipsTheTailOfLongRecords) {
  for (unsigned length : {1u, 124u, 125u, 126u, 127u, 300u, 65535u}) {
    SCOPED_TRACE(length);
    std::string contents;
    for (unsigned i = 0; i + 1 < length; i++) contents += static_cast<char>(i * 7 + 1);
    std::string obj = header() + record(0x88, contents) + comment(0x00, "after");
    write("a.obj", obj);
    int h = fileopen("a.obj");
    ASSERT_GE(h, 0);
    unsigned char buf[RECBUFSIZE];
    ASSERT_EQ(readrecord(h, buf), 0x80);
    ASSERT_EQ(readrecord(h, buf), 0x88);
    size_t held = length < 125 ? length : 125;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3 + held),
              record(0x88, contents).substr(0, 3 + held));
    ASSERT_EQ(readrecord(h, buf), 0x88);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 11), comment(0x00, "after"));
    fileclose(h);
  }
}

TEST_F(ObjectFile, ReadrecordAnswersZeroForShortOrForeignRecords) {
  struct row {
    const char* what;
    std::string bytes;
  } rows[] = {
      {"empty file", ""},
      {"two bytes of header", std::string("\x80\x05", 2)},
      {"contents cut short", rawrecord(0x80, 10, "abc")},
      {"long record cut within its first 125 bytes", rawrecord(0x88, 200, std::string(124, 'x'))},
      {"unknown type", record(0x8c, "abc")},
      {"text file", "all: x\r\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    write("a.obj", r.bytes);
    int h = fileopen("a.obj");
    ASSERT_GE(h, 0);
    unsigned char buf[RECBUFSIZE];
    EXPECT_EQ(readrecord(h, buf), 0);
    fileclose(h);
  }
}

// --- autodepend ---

struct disk {
  std::string name;
  std::time_t mtime;
};

struct row {
  const char* what;
  std::string obj;
  std::vector<disk> files;
  uint32_t expect;
};

std::string hdr() {
  return header("main.c");
}
const uint32_t S0 = dostime(T0);
const uint32_t S1 = dostime(T1);

TEST_F(ObjectFile, AutodependComparesEveryRecordedFile) {
  std::string same = depend(S1, "main.c") + depend(S1, "inc.h");
  std::vector<disk> both = {{"main.c", T1}, {"inc.h", T1}};
  std::string name79(79, 'n'), name80(80, 'n');
  std::string tail = endmarker() + record(0x8c, "extdef");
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
    std::filesystem::remove_all("sub");
    for (const char* n : {"main.c", "inc.h", "main.obj"}) std::filesystem::remove(n);
    for (const disk& d : r.files) write(d.name, "", d.mtime);
    if (!r.obj.empty()) write("main.obj", r.obj, T2);
    int before = nexthandle();
    EXPECT_EQ(autodepend("main.obj"), r.expect);
    EXPECT_EQ(nexthandle(), before) << "object file left open";
    for (const disk& d : r.files) std::filesystem::remove(d.name);
  }
}

// A host object file holds no records of its own; the compiler stand-ins write them to BASE.dep
// beside it, which is read the same way, with names as long as a record can hold.
TEST_F(ObjectFile, AutodependReadsTheRecordsBesideAHostObject) {
  const std::string host = std::string(
                               "\x7f"
                               "ELF\x02\x01\x01",
                               7) +
                           std::string(57, '\0');
  const std::string deep = "sub/" + std::string(200, 'n') + ".h";
  std::string same = hdr() + depend(S1, "main.c") + depend(S1, "inc.h") + endmarker();
  std::vector<disk> both = {{"main.c", T1}, {"inc.h", T1}};
  const struct {
    const char* what;
    std::string obj, dep;
    std::vector<disk> files;
    uint32_t expect;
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
    std::filesystem::remove_all("sub");
    std::filesystem::remove_all("obj");
    std::string dir = r.objname[0] == 'o' ? "obj/" : "";
    for (const disk& d : r.files) write(d.name, "", d.mtime);
    write(dir + "main.obj", r.obj, T2);
    std::filesystem::remove(dir + "main.dep");
    if (!r.dep.empty()) write(dir + "main.dep", r.dep, T2);
    int before = nexthandle();
    EXPECT_EQ(autodepend(r.objname), r.expect);
    EXPECT_EQ(nexthandle(), before) << "file left open";
    for (const disk& d : r.files) std::filesystem::remove(d.name);
    std::filesystem::remove("main.obj");
    std::filesystem::remove("main.dep");
  }
}

// Every prefix of a valid object file, cut at each byte: the reader must neither read past what
// it holds nor see the changed last entry unless that entry's record is whole.
TEST_F(ObjectFile, AutodependSurvivesEveryTruncation) {
  std::string obj = hdr() + comment(0x00, "compiler") + comment(0xa1, std::string(190, 'l')) +
                    depend(S1, "main.c") + depend(S0, "inc.h");
  size_t whole = obj.size();
  obj += endmarker() + record(0x8c, "extdef") + record(0xa0, std::string(300, 'd'));
  write("main.c", "", T1);
  write("inc.h", "", T1);
  // A cut object file sends the check to main.dep, which is missing: the first name missing in
  // a directory starts the change notification of its listing, which keeps a handle of its own.
  EXPECT_EQ(fileopen("main.dep"), -1);
  int before = nexthandle();
  for (size_t cut = 0; cut <= obj.size(); cut++) {
    SCOPED_TRACE(cut);
    write("main.obj", obj.substr(0, cut), T2);
    EXPECT_EQ(autodepend("main.obj"), cut >= whole ? TIMEREBUILD : 0u);
    EXPECT_EQ(nexthandle(), before);
  }
}

}  // namespace
}  // namespace dosmake
