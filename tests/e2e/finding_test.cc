// End-to-end tests of finding files in the extended dialect: search lists (.path.EXT), path
// rules ({dir}.c.obj:), the order of the rule search (.suffixes) and long names, each beside the
// base dialect's answer for the same makefile; trees built for real with the host's cc.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

const std::string ON = "DOSMAKE_EXTENSIONS = 1\n";

// Helper programs found in the current directory as NAME.exe.
const std::vector<file> tools = {
    {"say", "#!/bin/sh\necho \"$*\"\n", T0, true},
    // Writes the file it is given, then fails.
    {"spoil", "#!/bin/sh\necho half > \"$1\"\nexit 1\n", T0, true},
};

struct row {
  const char* what;
  std::string makefile;
  std::vector<std::string> args;
  std::string out;  // everything after the sign-on line, exact bytes
  int status = 0;
  std::vector<file> files = {};
  std::vector<std::string> present = {};
  std::vector<std::string> absent = {};
};

void check(const std::vector<row>& rows) {
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    sandbox box(tools);
    for (const file& f : r.files) box.write(f);
    box.write("makefile", r.makefile);
    result got = box.run(r.args);
    EXPECT_EQ(got.out, SIGNON + r.out);
    EXPECT_EQ(got.status, r.status);
    for (const std::string& name : r.present) EXPECT_TRUE(box.exists(name)) << name;
    for (const std::string& name : r.absent) EXPECT_FALSE(box.exists(name)) << name;
  }
}

// The output of a run that read cleanly, then made what follows.
std::string made(const std::string& text) {
  return memline() + crlf(text);
}

// A reading error reported at a line of the makefile, then the end of the run with the count.
std::string readfault(int line, int count = 1) {
  return "Error makefile " + std::to_string(line) + ": Command syntax error\r\n" + memline() +
         "*** " + std::to_string(count) + " errors in compile ***\r\n";
}

// The packed DOS time of a file time, as the trace shows it: date word and time word.
std::string packed(std::time_t t, const char* sep) {
  struct tm tm;
  localtime_r(&t, &tm);
  unsigned date = ((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday;
  unsigned time = (tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2);
  char buf[32];
  if (*sep)
    std::snprintf(buf, sizeof buf, "%x%s%x", date, sep, time);
  else
    std::snprintf(buf, sizeof buf, "%x", (date << 16) | time);
  return buf;
}

const std::string SEARCH = ".path.c = src\n.path.obj = obj;lib\n"
                           ".c.obj:\n\tsay cc -c $<\n"
                           "app.exe: main.obj\n\tsay ld $*\n"
                           "main.obj: defs.h\n";

TEST(Search, ListsLocateFilesAndSources) {
  check({
      {"a source is found along its list; a file made nowhere yet is expected in the first "
       "directory",
       ON + SEARCH,
       {"-n"},
       made("\tsay cc -c src\\main.c\n\tsay ld app\n"),
       0,
       {{"src/main.c", ""}, {"defs.h", ""}}},
      {"the trace: each candidate is asked, one locate line follows the search",
       ON + ".path.c = src;common\n.c.obj:\n\tsay $<\n",
       {"-n", "-=", "main.obj"},
       crlf("process(makefile)\ninterprule: DOSMAKE_EXTENSIONS = 1\n"
            "define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\n"
            "interprule: .path.c = src;common\ndotdirective(.path.c)\n"
            "interprule: .c.obj:\ndefineextension(obj)\ndefineextension(c)\n"
            "defineedepend(obj, c)\ninterpcmd: say $<\nxcmd = 'say $<'\n") +
           made("definefile(main.obj)\ndefineextension(obj)\nmake(main.obj)\n"
                "age of common\\main.c is " + packed(T1, ":") +
                "\nlocate(main.c) = common\\main.c\n"
                "aging main.obj 0 ? " + packed(T1, "") +
                "\nrebuilding main.obj\n\tsay common\\main.c\n"),
       0,
       {{"common/main.c", "", T1}}},
      {"a file found in the second directory is up to date there",
       ON + SEARCH,
       {"-n"},
       made("\tsay ld app\n"),
       0,
       {{"src/main.c", "", T0}, {"defs.h", "", T0}, {"lib/main.obj", "", T1}, {"app.exe", "", T0}}},
      {"a file under its own name is not searched for",
       ON + SEARCH,
       {"-n"},
       made("\tsay cc -c src\\main.c\n\tsay ld app\n"),
       0,
       {{"src/main.c", "", T2}, {"defs.h", "", T0}, {"main.obj", "", T1}, {"lib/main.obj", "", T3}}},
      {"a name with a directory is taken as it is",
       ON + SEARCH,
       {"-n", "sub\\main.obj"},
       memline() + "Fatal: 'sub\\main.obj' does not exist - don't know how to make it\r\n",
       1,
       {{"src/main.c", ""}, {"defs.h", ""}}},
      {"an explicit rule's macros and the name deleted on failure are the located name",
       ON + ".path.obj = obj/\nmain.obj: main.c\n\tspoil $<\n",
       {},
       made("\tspoil obj/main.obj\n\n** error 1 ** deleting obj/main.obj\n"),
       1,
       {{"main.c", ""}, {"obj/.keep", ""}},
       {"obj/.keep"},
       {"obj/main.obj", "main.obj"}},
      {"a later list replaces an earlier one; an empty value removes it",
       ON + ".path.c = src\n.path.c = lib ; ;\n.path.h = inc\n.path.h =\n"
            ".c.obj:\n\tsay $<\nmain.obj: defs.h\n",
       {"-n"},
       memline() + "Fatal: 'defs.h' does not exist - don't know how to make it\r\n",
       1,
       {{"src/main.c", ""}, {"lib/main.c", ""}, {"inc/defs.h", ""}}},
      {"the word and the extension in any case; .path.c: without = is a rule from .path",
       ON + ".PATH.C = src\n.Path.Obj=obj\n.path.c:\n\tsay from path $<\n"
            ".c.obj:\n\tsay $<\n",
       {"-n", "main.obj", "x.c"},
       made("\tsay src\\main.c\n\tsay from path x.path\n"),
       0,
       {{"src/main.c", ""}, {"x.path", ""}}},
      {"switched off, the list is a faulty rule header",
       SEARCH,
       {"-n"},
       "Error makefile 2: Command syntax error\r\n" + readfault(3, 2),
       1,
       {{"src/main.c", ""}, {"defs.h", ""}}},
  });
}

}  // namespace
}  // namespace e2e
