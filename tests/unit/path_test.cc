// Path components: splitting with the part limits, and merging.
#include "base/path.h"

#include <gtest/gtest.h>

#include <string>

namespace dosmake {
namespace {

// The name is cut to 80 characters before it is split, so 88 letters and ".c" leave no extension
// at all. Each part is then cut on its own: 8 characters of base, the dot and 3 of extension, 65
// of directory. Hence 70 d's and a slash lose the slash too, and "archive.tar.z", split at its
// last dot, keeps the base "archive.".
TEST(Splitpath, Parts) {
  struct {
    std::string name, drive, dir, base, ext;
  } rows[] = {
      {"c:/src/prog.obj", "c:", "/src/", "prog", ".obj"},
      {"  prog.c", "", "", "prog", ".c"},
      {"longfilename.text", "", "", "longfile", ".tex"},
      {"prog", "", "", "prog", ""},
      {"prog.", "", "", "prog", "."},
      {"dir.d/file", "", "dir.d/", "file", ""},
      {"archive.tar.z", "", "", "archive.", ".z"},
      {"c:", "c:", "", "", ""},
      {"c:prog.c", "c:", "", "prog", ".c"},
      {"src\\sub\\x.c", "", "src\\sub\\", "x", ".c"},
      {"obj\\main.obj", "", "obj\\", "main", ".obj"},
      {"*.c", "", "", "*", ".c"},
      {std::string(88, 'a') + ".c", "", "", "aaaaaaaa", ""},
      {std::string(70, 'd') + "/x.c", "", std::string(65, 'd'), "x", ".c"},
      {"", "", "", "", ""},
  };
  for (auto& r : rows) {
    char drive[DRIVESIZE], dir[DIRSIZE], base[BASESIZE], ext[EXTSIZE];
    splitpath(r.name.c_str(), drive, dir, base, ext);
    // The expected side is a std::string, so the text is compared and not the array's address.
    EXPECT_EQ(drive, r.drive) << r.name;
    EXPECT_EQ(dir, r.dir) << r.name;
    EXPECT_EQ(base, r.base) << r.name;
    EXPECT_EQ(ext, r.ext) << r.name;
  }
}

TEST(Splitlong, CutsNoPart) {
  struct {
    std::string name, drive, dir, base, ext;
  } rows[] = {
      {"statetable.c", "", "", "statetable", ".c"},
      {"c:/source.files/parser.text", "c:", "/source.files/", "parser", ".text"},
      {"  archive.tar.gz", "", "", "archive.tar", ".gz"},
      {"x:y", "x:", "", "y", ""},
      {std::string(200, 'd') + "\\" + std::string(100, 'b') + ".impl", "",
       std::string(200, 'd') + "\\", std::string(100, 'b'), ".impl"},
      // Beyond the 511 characters that the name buffer holds, a name is cut.
      {std::string(600, 'a') + ".c", "", "", std::string(511, 'a'), ""},
  };
  for (auto& r : rows) {
    // One part may take up almost the whole name, as the base of 511 characters does in the last
    // row, so all four get the full size.
    char drive[LONGSIZE], dir[LONGSIZE], base[LONGSIZE], ext[LONGSIZE];
    splitlong(r.name.c_str(), drive, dir, base, ext);
    EXPECT_EQ(drive, r.drive) << r.name;
    EXPECT_EQ(dir, r.dir) << r.name;
    EXPECT_EQ(base, r.base) << r.name;
    EXPECT_EQ(ext, r.ext) << r.name;
  }
}

// A null destination drops its part: "a/" and ".c" go nowhere and don't end up in the base.
TEST(Splitpath, AbsentDestinations) {
  char base[BASESIZE];
  splitpath("a/b.c", nullptr, nullptr, base, nullptr);
  EXPECT_STREQ(base, "b");
}

// A backslash is added only after a directory that ends in no slash of either kind, and a colon
// only after a bare drive letter. Without a directory, "c:" and "x" join directly.
TEST(Mergepath, Joins) {
  char out[PATHSIZE];
  mergepath(out, nullptr, "src", "prog", ".c");
  EXPECT_STREQ(out, "src\\prog.c");
  mergepath(out, "", "src/", "prog", ".c");
  EXPECT_STREQ(out, "src/prog.c");
  mergepath(out, "c:", nullptr, "x", nullptr);
  EXPECT_STREQ(out, "c:x");
  mergepath(out, "c", "\\d\\", nullptr, nullptr);
  EXPECT_STREQ(out, "c:\\d\\");
}

// This holds only for names within the part limits: "longfilename.text" would come back as
// "longfile.tex". The lone dot of "c:y." survives because it is kept as the extension.
TEST(Mergepath, GivesUsualNamesBack) {
  for (const char* name : {"c:/src/prog.obj", "prog.c", "a\\b\\c.d", "x", "c:y.", "dir/"}) {
    char drive[DRIVESIZE], dir[DIRSIZE], base[BASESIZE], ext[EXTSIZE], out[PATHSIZE];
    splitpath(name, drive, dir, base, ext);
    mergepath(out, drive, dir, base, ext);
    EXPECT_STREQ(out, name);
  }
}

}  // namespace
}  // namespace dosmake
