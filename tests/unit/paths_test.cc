// What reading records for finding files: search lists as written, and the order in which an
// extension's rules are tried.
#include "graph/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/diag.h"
#include "graph/graph.h"

namespace dosmake {
namespace {

std::vector<std::string> dirs(const char* ext) {
  std::vector<std::string> out;
  for (dirnode* d = searchlist(ext); d; d = d->next) out.push_back(d->name);
  return out;
}

TEST(Setpath, ListsAsWritten) {
  setpath("c", " src ;; ..\\Common\\ ;\t lib/ ");
  EXPECT_EQ(dirs("c"), (std::vector<std::string>{"src", "..\\Common\\", "lib/"}));
  EXPECT_EQ(dirs("C"), dirs("c"));  // a file's extension in any case
  EXPECT_EQ(dirs("h"), std::vector<std::string>{});
  setpath("c", "other");
  EXPECT_EQ(dirs("c"), std::vector<std::string>{"other"});
  setpath("h", "inc");
  setpath("c", " ; ");  // nothing listed: the list goes, the others stay
  EXPECT_EQ(dirs("c"), std::vector<std::string>{});
  EXPECT_EQ(dirs("h"), std::vector<std::string>{"inc"});
  EXPECT_EQ(searchlist(nullptr), nullptr);
}

TEST(Suffixes, OrderTheRulesOfAnExtension) {
  extnode* obj = defineextension(newstr("obj"));
  const char* defined[] = {"c", "asm", "cpp", "asm", "pas"};
  std::vector<rulenode*> rules;
  for (int i = 0; i < 5; i++)
    rules.push_back(
        defineedepend(obj, defineextension(newstr(defined[i])), i == 3 ? newstr("src") : nullptr));
  auto order = [&] {
    std::string out;
    for (rulenode* r = firstrule(obj); r; r = nextrule(obj, r))
      for (int i = 0; i < 5; i++)
        if (rules[i] == r) out += std::to_string(i);
    return out;
  };
  const struct {
    const char* list;
    const char* order;
  } cases[] = {
      {"", "01234"},     {".asm .c", "13024"}, {"PAS", "40123"}, {".cpp asm .cpp .for", "21304"},
      {".for", "01234"},
  };
  for (const auto& c : cases) {
    setsuffixes(c.list);
    EXPECT_EQ(order(), c.order) << c.list;
  }
}

}  // namespace
}  // namespace dosmake
