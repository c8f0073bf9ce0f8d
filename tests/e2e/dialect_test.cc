// End-to-end tests of the extended dialect: the switch DOSMAKE_EXTENSIONS and its trace, and each
// feature beside the base dialect's answer for the same makefile with the switch off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

const std::string ON = "DOSMAKE_EXTENSIONS = 1\n";

struct row {
  const char* what;
  std::string makefile;
  std::vector<std::string> args;
  std::string out;  // everything after the sign-on line, exact bytes
  int status = 0;
  std::vector<file> files = {};
  std::vector<std::string> env = {};
  std::vector<std::string> present = {};
  std::vector<std::string> absent = {};
};

void check(const std::vector<row>& rows) {
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    sandbox box(r.files);
    box.write("makefile", r.makefile);
    result got = box.run(r.args, r.env);
    EXPECT_EQ(got.out, SIGNON + r.out);
    EXPECT_EQ(got.status, r.status);
    for (const std::string& name : r.present) EXPECT_TRUE(box.exists(name)) << name;
    for (const std::string& name : r.absent) EXPECT_FALSE(box.exists(name)) << name;
  }
}

// The output of a run that read cleanly and made nothing, after the trace lines given.
std::string clean(const std::string& trace) {
  return crlf(trace) + memline();
}

TEST(Switch, StatesAndTrace) {
  check({
      {"-D without a value turns it on",
       "",
       {"-=", "-DDOSMAKE_EXTENSIONS"},
       clean("define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\nprocess(makefile)\n")},
      {"values that leave it off: \"0\", blanks around \"0\", empty, blanks only",
       "",
       {"-=", "-DDOSMAKE_EXTENSIONS=0", "-DDOSMAKE_EXTENSIONS= 0 ", "-DDOSMAKE_EXTENSIONS=\t0",
        "-DDOSMAKE_EXTENSIONS=", "-DDOSMAKE_EXTENSIONS=  "},
       clean("define(DOSMAKE_EXTENSIONS, 0)\n"
             "define(DOSMAKE_EXTENSIONS,  0 )\nundefine(DOSMAKE_EXTENSIONS)\n"
             "define(DOSMAKE_EXTENSIONS, \t0)\nundefine(DOSMAKE_EXTENSIONS)\n"
             "define(DOSMAKE_EXTENSIONS, )\nundefine(DOSMAKE_EXTENSIONS)\n"
             "define(DOSMAKE_EXTENSIONS,   )\nundefine(DOSMAKE_EXTENSIONS)\n"
             "process(makefile)\n")},
      {"any other value turns it on; a replacement that keeps the state is not traced",
       "",
       {"-=", "-DDOSMAKE_EXTENSIONS=0x", "-DDOSMAKE_EXTENSIONS= yes ", "-DDOSMAKE_EXTENSIONS=00"},
       clean("define(DOSMAKE_EXTENSIONS, 0x)\nsetdialect(1)\n"
             "define(DOSMAKE_EXTENSIONS,  yes )\nundefine(DOSMAKE_EXTENSIONS)\n"
             "define(DOSMAKE_EXTENSIONS, 00)\nundefine(DOSMAKE_EXTENSIONS)\n"
             "process(makefile)\n")},
      {"a replacement is one definition: the change follows its removal line",
       "",
       {"-=", "-DDOSMAKE_EXTENSIONS", "-DDOSMAKE_EXTENSIONS=0", "-DDOSMAKE_EXTENSIONS=1"},
       clean("define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\n"
             "define(DOSMAKE_EXTENSIONS, 0)\nundefine(DOSMAKE_EXTENSIONS)\nsetdialect(0)\n"
             "define(DOSMAKE_EXTENSIONS, 1)\nundefine(DOSMAKE_EXTENSIONS)\nsetdialect(1)\n"
             "process(makefile)\n")},
      {"-U cancels an earlier -D; a -U of nothing changes nothing; a later -D counts again",
       "",
       {"-=", "-DDOSMAKE_EXTENSIONS", "-UDOSMAKE_EXTENSIONS", "-UDOSMAKE_EXTENSIONS",
        "-DDOSMAKE_EXTENSIONS=on"},
       clean("define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\n"
             "undefine(DOSMAKE_EXTENSIONS)\nsetdialect(0)\n"
             "undefine(DOSMAKE_EXTENSIONS)\n"
             "define(DOSMAKE_EXTENSIONS, on)\nsetdialect(1)\n"
             "process(makefile)\n")},
      {"the environment turns it on untraced; -U cancels it",
       "",
       {"-=", "-UDOSMAKE_EXTENSIONS"},
       clean("undefine(DOSMAKE_EXTENSIONS)\nsetdialect(0)\nprocess(makefile)\n"),
       0,
       {},
       {"DOSMAKE_EXTENSIONS=1"}},
      {"the name counts whole and in its case",
       "",
       {"-=", "-Ddosmake_extensions", "-DDOSMAKE_EXTENSIONSX", "-DDOSMAKE_EXTENSION"},
       clean("define(dosmake_extensions, 1)\ndefine(DOSMAKE_EXTENSIONSX, 1)\n"
             "define(DOSMAKE_EXTENSION, 1)\nprocess(makefile)\n")},
      {"definition lines and !undef in the makefile",
       ON + "!undef DOSMAKE_EXTENSIONS\nDOSMAKE_EXTENSIONS = 0 \nDOSMAKE_EXTENSIONS = 1\n",
       {"-="},
       clean("process(makefile)\n"
             "interprule: DOSMAKE_EXTENSIONS = 1\ndefine(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\n"
             "control()\nparsecntrl()\nundefine(DOSMAKE_EXTENSIONS)\nsetdialect(0)\n"
             "interprule: DOSMAKE_EXTENSIONS = 0 \ndefine(DOSMAKE_EXTENSIONS, 0 )\n"
             "interprule: DOSMAKE_EXTENSIONS = 1\ndefine(DOSMAKE_EXTENSIONS, 1)\n"
             "undefine(DOSMAKE_EXTENSIONS)\nsetdialect(1)\n")},
      {"builtins.mak may set it, and the makefile sees it set",
       "!if $d(DOSMAKE_EXTENSIONS)\nX = on\n!endif\n",
       {"-="},
       clean("process(builtins.mak)\n"
             "interprule: DOSMAKE_EXTENSIONS=yes\ndefine(DOSMAKE_EXTENSIONS, yes)\nsetdialect(1)\n"
             "process(makefile)\ncontrol()\nparsecntrl()\nisdef(DOSMAKE_EXTENSIONS)\n"
             "#if buffer = 1\nterm = 1 Lex = 0\nexpr x = 1 Lex = 0\n"
             "interprule: X = on\ndefine(X, on)\ncontrol()\nparsecntrl()\n"),
       0,
       {{"builtins.mak", "DOSMAKE_EXTENSIONS=yes\n"}}},
  });
}

}  // namespace
}  // namespace e2e
