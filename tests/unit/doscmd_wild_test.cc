// DOS wildcards of the command interpreter: matching, rename patterns, device names.
#include <gtest/gtest.h>

#include <string>

#include "platform/dosfs.h"

namespace dosmake {
namespace {

TEST(Wildmatch, FieldsMatchSeparately) {
  struct {
    const char* pattern;
    const char* name;
    bool match;
  } rows[] = {
      {"*.*", "main.c", true},
      {"*.*", "makefile", true},  // an empty extension is matched by '*'
      {"*.c", "main.c", true},
      {"*.c", "MAIN.C", true},  // letter case does not count
      {"*.c", "main.cc", false},
      {"*.c", "main", false},
      {"*", "makefile", true},
      {"*", "main.c", false},  // no '.' in the pattern: no extension in the name
      {"m*", "main", true},
      {"m*x", "main", true},  // what follows '*' in its field is ignored
      {"a?c.c", "abc.c", true},
      {"a?c.c", "ac.c", false},  // '?' takes a character where the name has one
      {"ab?.c", "ab.c", true},   // and matches nothing past the end of the field
      {"ab??.c", "ab.c", true},
      {"a?.c", "abc.c", false},
      {"*.?", "x.c", true},
      {"*.?", "x", true},
      {"*.?", "x.cc", false},
      {"*.gz", "pack.tar.gz", true},  // the extension is what follows the last '.'
      {"pack.*", "pack.tar.gz", false},
      {"main.c", "Main.C", true},
      {"main.c", "main.o", false},
  };
  for (auto& r : rows)
    EXPECT_EQ(wildmatch(r.pattern, r.name), r.match) << r.pattern << " " << r.name;
}

TEST(Wildrename, PatternsTakeFromTheOldName) {
  struct {
    const char* name;
    const char* pattern;
    const char* out;
  } rows[] = {
      {"notes.txt", "*.bak", "notes.bak"},
      {"apple.c", "b*.c", "bpple.c"},
      {"ab.c", "?x.*", "ax.c"},
      {"a.c", "???.obj", "a.obj"},  // a '?' past the end of the old field gives nothing
      {"main.c", "*", "main"},      // no extension in the pattern: none in the name
      {"main", "*.c", "main.c"},
      {"main.c", "new.h", "new.h"},
      {"x.tar.gz", "*.tgz", "x.tar.tgz"},
  };
  for (auto& r : rows) {
    char out[64];
    ASSERT_TRUE(wildrename(r.name, r.pattern, out, sizeof out)) << r.name;
    EXPECT_EQ(std::string(out), r.out) << r.name << " " << r.pattern;
  }
  char small[4];
  EXPECT_FALSE(wildrename("abcdef", "*", small, sizeof small));
}

TEST(Devicename, NulAndCon) {
  EXPECT_EQ(devicename("nul"), nuldevice);
  EXPECT_EQ(devicename("NUL"), nuldevice);
  EXPECT_EQ(devicename("nul:"), nuldevice);
  EXPECT_EQ(devicename("nul.txt"), nuldevice);
  EXPECT_EQ(devicename("sub\\nul"), nuldevice);
  EXPECT_EQ(devicename("CON"), condevice);
  EXPECT_EQ(devicename("null"), notdevice);
  EXPECT_EQ(devicename("nul\\x"), notdevice);
  EXPECT_EQ(devicename("console"), notdevice);
  EXPECT_EQ(devicename(""), notdevice);
}

TEST(Devicename, Ports) {
  for (const char* name : {"prn", "AUX", "lpt1", "LPT3", "com1", "Com4", "lpt2:", "sub\\com3.txt"})
    EXPECT_EQ(devicename(name), portdevice) << name;
  for (const char* name : {"lpt0", "lpt4", "com0", "com5", "lpt", "com", "prn1", "lpt12", "aux\\x"})
    EXPECT_EQ(devicename(name), notdevice) << name;
}

}  // namespace
}  // namespace dosmake
