// The words of a makefile line: directory suffixes on target and dependency words.
#include "reader/lineword.h"

#include <gtest/gtest.h>

#include <string>

namespace dosmake {
namespace {

TEST(Splitdir, Suffixes) {
  struct {
    std::string word, name, dir;
  } rows[] = {
      {"x.c<src>", "x.c", "src\\"},
      {"x.c<c:>", "x.c", "c:"},
      {"x.c<src/>", "x.c", "src/"},
      {"x.c<src\\>", "x.c", "src\\"},
      {"a.obj<>", "a.obj", "\\"},
      {"a<b>c", "a<b>c", ""},
      {"x>", "x>", ""},
      {"", "", ""},
      {"a<b<c>", "a<b", "c\\"},
      {"<d>", "", "d\\"},
  };
  for (auto& r : rows) {
    std::string buf = r.word;
    char* dir = splitdir(buf.data());
    EXPECT_EQ(std::string(buf.c_str()), r.name) << r.word;
    EXPECT_EQ(std::string(dir), r.dir) << r.word;
  }
}

}  // namespace
}  // namespace dosmake
