// Batching on the fake host: which sources a batched compile is handed, run after run, as the
// clock moves on and sources change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakehost.h"
#include "fakerun.h"

namespace dosmake {
namespace {

// A compiler that writes an object file for each source it is given.
int compiler(const std::string& tail) {
  for (size_t at = 0; (at = tail.find(".c", at)) != std::string::npos; at += 2) {
    size_t start = tail.rfind(' ', at) + 1;
    fakewrite(tail.substr(start, at - start) + ".obj", "object");
  }
  return 0;
}

TEST(batch, HandsTheCompilerOnlyTheSourcesThatChanged) {
  fakewrite("makefile",
            "DOSMAKE_EXTENSIONS = 1\n.c.obj:\n\tcc -c{ $<}\n"
            "all.lib: a.obj b.obj c.obj\n\tlib $**\n");
  fakewrite("cc.exe");
  fakewrite("lib.exe");
  fakeanswer("cc.exe", compiler);
  fakeanswer("lib.exe", [](const std::string&) {
    fakewrite("all.lib", "library");
    return 0;
  });
  for (const char* f : {"a.c", "b.c", "c.c"}) fakewrite(f, f);
  const fakelaunch LIB{"lib.exe", "a.obj b.obj c.obj"};
  const struct {
    std::vector<std::string> written;
    std::vector<fakelaunch> launches;
  } runs[] = {
      {{}, {{"cc.exe", "-c a.c b.c c.c"}, LIB}},
      {{}, {}},
      {{"b.c"}, {{"cc.exe", "-c b.c"}, LIB}},
      {{"a.c", "c.c"}, {{"cc.exe", "-c a.c c.c"}, LIB}},
      {{"b.obj"}, {LIB}},
  };
  for (const auto& r : runs) {
    fakeadvance(60);
    for (const std::string& f : r.written) fakewrite(f, "changed");
    fakeadvance(60);
    fakerun got = runmake();
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.launches, r.launches);
  }
}

}  // namespace
}  // namespace dosmake
