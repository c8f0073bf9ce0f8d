// The folded index of a directory's names: look-ups as written and ignoring case, under change.
#include "platform/nameindex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace dosmake {
namespace {

std::string fold(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// What the mapping asks of a listing, answered from sorted sets of the names by folded name.
std::string expected(const std::map<std::string, std::set<std::string>>& names,
                     const std::string& name) {
  auto it = names.find(fold(name));
  if (it == names.end()) return "(none)";
  if (it->second.count(name)) return name;
  return *it->second.begin();  // the first in byte order
}

std::string got(const nameindex& x, const std::string& name) {
  const char* s = namematch(&x, name.data(), name.size());
  return s ? s : "(none)";
}

TEST(Nameindex, ExactWinsElseFirstInByteOrder) {
  nameindex x;
  for (const char* n : {"Main.C", "main.c", "MAIN.H", "Main.h", "a", "\xc4.c", "\xe4.c"})
    nameadd(&x, n, std::strlen(n));
  struct {
    const char* name;
    const char* want;
  } rows[] = {
      {"main.c", "main.c"}, {"MAIN.C", "Main.C"}, {"main.h", "MAIN.H"}, {"Main.h", "Main.h"},
      {"A", "a"},           {"b", "(none)"},      {"main", "(none)"},   {"main.c.", "(none)"},
      {"\xe4.C", "\xe4.c"},  // bytes beyond ASCII keep their case
      {"", "(none)"},
  };
  for (auto& r : rows) EXPECT_EQ(got(x, r.name), r.want) << r.name;
  std::vector<std::string> sorted;
  for (const char* s : namesorted(&x)) sorted.push_back(s);
  EXPECT_EQ(sorted, (std::vector<std::string>{"MAIN.H", "Main.C", "Main.h", "a", "main.c", "\xc4.c",
                                              "\xe4.c"}));
}

// Random additions and removals among names that differ mostly in case, checked after every
// step against sorted sets: many names share probe runs, removals move slots back,
// and the table grows and gives back the text of removed names on the way.
TEST(Nameindex, AgreesWithTheScanUnderChange) {
  std::mt19937 rng(1226);
  std::vector<std::string> pool;
  for (int i = 0; i < 1500; ++i) {
    std::string n = "name" + std::to_string(i % 500) + ".c";
    for (char& c : n)
      if (rng() % 2) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    pool.push_back(n);
  }
  nameindex x;
  std::set<std::string> model;
  std::map<std::string, std::set<std::string>> byfold;
  for (int step = 0; step < 30000; ++step) {
    const std::string& n = pool[rng() % pool.size()];
    // Mostly additions early, mostly removals late: the index fills up and drains again.
    bool add = rng() % 100 < (step < 15000 ? 70u : 25u);
    if (add) {
      nameadd(&x, n.data(), n.size());
      model.insert(n);
      byfold[fold(n)].insert(n);
    } else {
      namedrop(&x, n.data(), n.size());
      model.erase(n);
      auto it = byfold.find(fold(n));
      if (it != byfold.end() && it->second.erase(n) && it->second.empty()) byfold.erase(it);
    }
    ASSERT_EQ(x.count, model.size()) << step;
    const std::string& probe = pool[rng() % pool.size()];
    ASSERT_EQ(got(x, probe), expected(byfold, probe)) << step << " " << probe;
  }
  std::vector<std::string> sorted;
  for (const char* s : namesorted(&x)) sorted.push_back(s);
  EXPECT_EQ(sorted, std::vector<std::string>(model.begin(), model.end()));
  for (const std::string& n : pool) EXPECT_EQ(got(x, n), expected(byfold, n)) << n;
  nameclear(&x);
  EXPECT_EQ(got(x, pool[0]), "(none)");
}

}  // namespace
}  // namespace dosmake
