// The dependency graph: lower-casing, directories, extensions, rules and dependency links.
#include "graph/graph.h"

#include <gtest/gtest.h>

#include "base/diag.h"

namespace dosmake {
namespace {

// Checks the graph by building small pieces of it and comparing the record pointers that come
// back, so that finding an old record and making a new one can be told apart. No test clears the
// graph, so records made by one test may still be there in the next, and a new test needs names of
// its own. Names go through this helper because definefile lower-cases its argument in place,
// which a string literal does not allow.
char* s(const char* text) {
  return newstr(text);
}

TEST(Definefile, OneRecordPerNameIgnoringCase) {
  char* mixed = s("Main.OBJ");
  filenode* a = definefile(mixed, s(""));
  EXPECT_STREQ(mixed, "main.obj");  // the caller's string is lower-cased in place
  EXPECT_EQ(definefile(s("main.obj"), s("")), a);
  ASSERT_NE(a->ext, nullptr);
  EXPECT_STREQ(a->ext->name, "obj");
  EXPECT_EQ(a->time, 0u);
}

TEST(Definefile, Extensions) {
  EXPECT_EQ(definefile(s("noext"), s(""))->ext, nullptr);
  EXPECT_STREQ(definefile(s("prog."), s(""))->ext->name, "");
  // The extension starts after the last dot, even when a directory separator follows it.
  EXPECT_STREQ(definefile(s("..\\src\\main"), s(""))->ext->name, "\\src\\main");
  EXPECT_EQ(defineextension(s("OBJ")), defineextension(s("obj")));
}

TEST(Definefile, Directories) {
  filenode* x = definefile(s("x"), s(""));
  // A record without a directory takes the first one given; after that, an empty directory matches
  // it and a different one makes a second record.
  EXPECT_EQ(definefile(s("x"), s("src/")), x);
  EXPECT_STREQ(x->dir, "src/");
  EXPECT_EQ(definefile(s("x"), s("")), x);
  EXPECT_STREQ(x->dir, "src/");
  filenode* other = definefile(s("x"), s("b/"));
  EXPECT_NE(other, x);
  EXPECT_EQ(definefile(s("x"), s("")), x);  // the first of the two
  EXPECT_EQ(definefile(s("x"), s("B/")), other);
}

TEST(Adddepend, LinksEachFileOnceAndMayLinkItself) {
  filenode* t = definefile(s("target.exe"), s(""));
  adddepend(t, s("a.obj"), s(""));
  adddepend(t, s("b.obj"), s(""));
  adddepend(t, s("A.OBJ"), s(""));
  adddepend(t, s("target.exe"), s(""));
  const char* want[] = {"a.obj", "b.obj", "target.exe"};
  int n = 0;
  for (depnode* d = t->depends; d; d = d->next, ++n) EXPECT_STREQ(d->file->name, want[n]);
  EXPECT_EQ(n, 3);
}

TEST(Adddepend, SharedListsGrowForEveryTarget) {
  filenode* a = definefile(s("shared-a"), s(""));
  filenode* b = definefile(s("shared-b"), s(""));
  adddepend(b, s("d1"), s(""));
  // b needs its one link before this: copying a null head would share nothing. Links added through
  // either target then land behind d1, where the other finds them.
  a->depends = b->depends;  // as the targets of one rule line share one list
  adddepend(a, s("d2"), s(""));
  adddepend(b, s("d2"), s(""));
  int n = 0;
  for (depnode* d = b->depends; d; d = d->next) ++n;
  EXPECT_EQ(n, 2);
}

TEST(Defineedepend, OneRulePerPairInFirstPlace) {
  extnode* obj = defineextension(s("o2"));
  rulenode* c = defineedepend(obj, defineextension(s("c2")));
  rulenode* asmr = defineedepend(obj, defineextension(s("asm2")));
  c->commands = addcommand(nullptr, "first");
  EXPECT_EQ(defineedepend(obj, defineextension(s("C2"))), c);
  EXPECT_EQ(obj->rules, c);
  EXPECT_EQ(c->next, asmr);
}

TEST(Addcommand, LinksAfterPrevious) {
  cmdnode* a = addcommand(nullptr, "a");
  cmdnode* b = addcommand(a, "b");
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(b->next, nullptr);
  EXPECT_STREQ(b->text, "b");
}

}  // namespace
}  // namespace dosmake
