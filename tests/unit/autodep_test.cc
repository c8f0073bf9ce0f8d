// The object-file check's record reader, on real files in a scratch directory, read through the
// host's reads. The judgement of the recorded files is tested on the fake host.
#include "engine/autodep.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "objwriter.h"
#include "platform/files.h"
#include "scratch.h"

namespace dosmake {
namespace {

using namespace objwriter;

constexpr std::time_t T0 = 1000000000;  // 2001-09-09, an even second in every time zone

// A scratch directory that is the current directory while a test runs, since recorded names
// are relative to it.
class ObjectFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = newtempdir("dosmake-autodep");
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

  // The stream is a temporary that closes at the end of its statement. The time is set after that,
  // as a later flush would put the present time back. Binary mode keeps record bytes such as 0x0a
  // unchanged on every host.
  static void write(const std::string& name, const std::string& content, std::time_t mtime = T0) {
    std::filesystem::path p(name);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(name, std::ios::binary) << content;
    settime(name, mtime);
  }
  // The qualified call reaches the namespace's function; a plain settime here would name this
  // member and call itself. A failed assertion leaves only this helper, and the calling test goes
  // on.
  static void settime(const std::string& name, std::time_t mtime) {
    ASSERT_TRUE(dosmake::settime(name, mtime)) << name;
  }

 private:
  std::string dir_;
  std::filesystem::path old_;
};

// --- readrecord ---

TEST_F(ObjectFile, ReadrecordReadsHeaderAndCommentsIntoTheBuffer) {
  std::string obj = header("m.c") + comment(0x00, "note") + record(0x8c, "x");
  write("a.obj", obj);
  int h = fileopen("a.obj");
  ASSERT_GE(h, 0);
  unsigned char buf[RECBUFSIZE];
  ASSERT_EQ(readrecord(h, buf), 0x80);
  // The 8 bytes are the type, two of length, the name's length byte, three of name and the
  // checksum. The comment below takes 10: three of head, two for attribute and class, four of text
  // and the checksum.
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
  // The length counts the checksum, so 1 is a record with nothing else in it. 124 to 127 lie
  // around the 125 bytes the buffer takes after the three of the head, and 65535 is the largest
  // length two bytes can hold.
  for (unsigned length : {1u, 124u, 125u, 126u, 127u, 300u, 65535u}) {
    SCOPED_TRACE(length);
    std::string contents;
    // The pattern repeats only after 256 bytes, so a read that starts a few bytes off fails the
    // comparison. One byte less than the length is made, since record adds the checksum.
    for (unsigned i = 0; i + 1 < length; i++) contents += static_cast<char>(i * 7 + 1);
    std::string obj = header() + record(0x88, contents) + comment(0x00, "after");
    write("a.obj", obj);
    int h = fileopen("a.obj");
    ASSERT_GE(h, 0);
    unsigned char buf[RECBUFSIZE];
    ASSERT_EQ(readrecord(h, buf), 0x80);
    ASSERT_EQ(readrecord(h, buf), 0x88);
    // For length 126 the buffer holds 125 bytes and one, the checksum, must be skipped; for 124
    // everything is held and nothing is skipped.
    size_t held = length < 125 ? length : 125;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3 + held),
              record(0x88, contents).substr(0, 3 + held));
    ASSERT_EQ(readrecord(h, buf), 0x88);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 11), comment(0x00, "after"));
    fileclose(h);
  }
}

// The long record states 200 bytes but has 124, one fewer than the buffer would take, so even the
// held part is incomplete. Short input and an unknown type get the same answer, and a caller
// cannot tell them apart.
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

}  // namespace
}  // namespace dosmake
