// The source names of implicit rules: cut to 8.3 as the base dialect forms them, or whole, from a
// target's name, its <dir> or a path rule's directory.
#include "engine/locate.h"

#include <gtest/gtest.h>

#include <string>

#include "base/diag.h"
#include "macros/expand.h"

namespace dosmake {

namespace {

TEST(Sourcename, FormsTheNameCutOrWhole) {
  extnode* c = defineextension(newstr("c"));
  const struct {
    const char* target;
    const char* dir;      // the target's <dir>
    const char* ruledir;  // a path rule's directory, or null
    bool whole;
    const char* source;
  } cases[] = {
      {"obj\\main.obj", "", nullptr, false, "obj\\main.c"},
      {"main.obj", "src\\", nullptr, false, "src\\main.c"},
      {"main.obj", "c:", nullptr, false, "c:\\main.c"},
      {"d:statetable.obj", "", nullptr, false, "d:statetab.c"},
      {"d:statetable.obj", "", nullptr, true, "d:statetable.c"},
      {"x\\lexicalanalyser.obj", "", nullptr, true, "x\\lexicalanalyser.c"},
      {"lexicalanalyser.obj", "src/", nullptr, true, "src/lexicalanalyser.c"},
      {"main.obj", "c:", nullptr, true, "c:\\main.c"},
      // A path rule: its directory, whole, and the target's base name; nothing of the target's
      // own directory or <dir>.
      {"obj\\statetable.obj", "inc\\", "..\\sources", false, "..\\sources\\statetab.c"},
      {"obj\\statetable.obj", "inc\\", "..\\sources", true, "..\\sources\\statetable.c"},
      {"main.obj", "", "src/", true, "src/main.c"},
      {"main.obj", "", "a:", true, "a:main.c"},
      {"main.obj", "", "", false, "main.c"},
  };
  for (const auto& k : cases) {
    rulenode r{nullptr, c, nullptr, k.ruledir};
    EXPECT_TRUE(sourcename(k.target, k.dir, &r, k.whole)) << k.target;
    EXPECT_STREQ(namebuf, k.source) << k.target << " " << k.whole;
  }
}

TEST(Sourcename, ANameBeyondTheBufferNamesNoFile) {
  extnode* c = defineextension(newstr("c"));
  std::string deep(505, 'd');
  std::string target = deep + "\\main.obj";
  rulenode plain{nullptr, c, nullptr, nullptr};
  rulenode path{nullptr, c, nullptr, newstr(deep.c_str())};
  EXPECT_FALSE(sourcename(target.c_str(), "", &plain, true));
  EXPECT_STREQ(namebuf, "");
  // Cut, the name is what the base dialect makes of its first 80 characters.
  EXPECT_TRUE(sourcename(target.c_str(), "", &plain, false));
  EXPECT_STREQ(namebuf, "dddddddd.c");
  // A path rule's directory is never cut.
  for (bool whole : {false, true}) EXPECT_FALSE(sourcename("main.obj", "", &path, whole)) << whole;
  std::string fits(500, 'd');
  EXPECT_TRUE(sourcename((fits + "\\main.obj").c_str(), "", &plain, true));
  EXPECT_EQ(std::string(namebuf), fits + "\\main.c");
}

}  // namespace
}  // namespace dosmake
