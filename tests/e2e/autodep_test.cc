// End-to-end tests of -a: object files rebuilt because a file they record has changed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../unit/objwriter.h"
#include "harness.h"

namespace e2e {
namespace {

using objwriter::depend;
using objwriter::dostime;
using objwriter::endmarker;
using objwriter::header;

// The run sees the same time zone as the test, so both pack a file time alike.
std::vector<std::string> tzenv() {
  // An unset TZ adds nothing to the run's environment, while a TZ set to an empty string is still
  // passed on, as "TZ=". The test for null keeps the two apart, because std::string cannot be
  // built from a null pointer.
  const char* tz = std::getenv("TZ");
  if (!tz) return {};
  return {std::string("TZ=") + tz};
}

// Gives lower-case digits without leading zeros or a prefix, so 0 becomes "0" and 0x0800 becomes
// "800". The values passed here have at most 32 bits, which is 8 digits and well inside the
// buffer.
std::string hex(unsigned long v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%lx", v);
  return buf;
}

// The trace line of a file whose time is looked up and found.
std::string age(const std::string& name, std::time_t t) {
  // The packed time holds the date in its upper 16 bits and the time of day in its lower 16, and
  // the trace prints the halves apart, each without padding: 0x5ae15800 reads "5ae1:5800".
  uint32_t s = objwriter::standardtime(t);
  return "age of " + name + " is " + hex(s >> 16) + ":" + hex(s & 0xffff) + "\n";
}

// An object file compiled from main.c (at T0) that included inc.h (at T1).
std::string object() {
  // The order of the records matters to the trace tests, which expect the age of main.c before
  // that of inc.h. Both times match the files on disk only when the test writes main.c at T0 and
  // inc.h at T1, so files(T1) is the tree in which nothing has changed.
  return header("main.c") + depend(dostime(T0), "main.c") + depend(dostime(T1), "inc.h") +
         endmarker();
}

// main.obj is the first target here, so the runs need not name it. The header is left out of the
// rule on purpose: if inc.h were listed, its time alone could cause a rebuild and the records
// would prove nothing.
const char* const EXPLICIT = "main.obj: main.c\n\tcc -c main.c\n";
// An implicit rule alone gives the make no target to start from, which is why the runs with this
// makefile name main.obj as an argument.
const char* const IMPLICIT = ".c.obj:\n\tcc -c $<\n";

// Comes after all trace lines about reading the makefile and before the first command, so a run
// that finds everything up to date and has no trace prints just this.
const std::string MEM = "\nAvailable memory N bytes\n\n";

// Builds the usual tree: main.c at T0 and the object at T2, so by their own times the object is up
// to date and a rebuild can come only from what it records. The argument inc is the time of inc.h,
// with 0 for no such file; obj replaces the object's content.
std::vector<file> files(std::time_t inc, const std::string& obj = object()) {
  std::vector<file> v = {{"main.c", "int main;\n", T0}, {"main.obj", obj, T2}};
  if (inc) v.push_back({"inc.h", "#define X\n", inc});
  return v;
}

// A record must equal the file's time, not merely be no older: inc.h is recorded at T1, and both
// T0 and T2 lead to a rebuild, as does a missing file. An object without records, or a file that
// is no object at all, falls back on the plain comparison of times and stays as it is.
TEST(Autodep, RecordedIncludeFileDecidesAnUpToDateObject) {
  const std::string rebuilt = MEM + "\tcc -c main.c\n";
  check({
      {.what = "explicit rule, all recorded files match",
       .makefile = EXPLICIT,
       .files = files(T1),
       .args = {"-a", "-n"},
       .env = tzenv(),
       .out = crlf(MEM),
       .unchanged = true},
      {.what = "explicit rule, include file newer",
       .makefile = EXPLICIT,
       .files = files(T2),
       .args = {"-a", "-n"},
       .env = tzenv(),
       .out = crlf(rebuilt),
       .unchanged = true},
      {.what = "explicit rule, include file older",
       .makefile = EXPLICIT,
       .files = files(T0),
       .args = {"-a", "-n"},
       .env = tzenv(),
       .out = crlf(rebuilt),
       .unchanged = true},
      {.what = "explicit rule, include file gone",
       .makefile = EXPLICIT,
       .files = files(0),
       .args = {"-a", "-n"},
       .env = tzenv(),
       .out = crlf(rebuilt),
       .unchanged = true},
      {.what = "implicit rule, all recorded files match",
       .makefile = IMPLICIT,
       .files = files(T1),
       .args = {"-a", "-n", "main.obj"},
       .env = tzenv(),
       .out = crlf(MEM),
       .unchanged = true},
      {.what = "implicit rule, include file newer",
       .makefile = IMPLICIT,
       .files = files(T3),
       .args = {"-a", "-n", "main.obj"},
       .env = tzenv(),
       .out = crlf(rebuilt),
       .unchanged = true},
      {.what = "implicit rule, include file older",
       .makefile = IMPLICIT,
       .files = files(T0),
       .args = {"-a", "-n", "main.obj"},
       .env = tzenv(),
       .out = crlf(rebuilt),
       .unchanged = true},
      {.what = "implicit rule, include file gone",
       .makefile = IMPLICIT,
       .files = files(0),
       .args = {"-a", "-n", "main.obj"},
       .env = tzenv(),
       .out = crlf(rebuilt),
       .unchanged = true},
      {.what = "recorded name with a directory, changed",
       .makefile = EXPLICIT,
       .files = {{"main.c", "", T0},
                 {"inc/defs.h", "", T2},
                 {"main.obj", header() + depend(dostime(T1), "inc\\defs.h") + endmarker(), T2}},
       .args = {"-a", "-n"},
       .env = tzenv(),
       .out = crlf(rebuilt),
       .unchanged = true},
      {.what = "recorded name with a directory, unchanged",
       .makefile = EXPLICIT,
       .files = {{"main.c", "", T0},
                 {"inc/defs.h", "", T1},
                 {"main.obj", header() + depend(dostime(T1), "inc\\defs.h") + endmarker(), T2}},
       .args = {"-a", "-n"},
       .env = tzenv(),
       .out = crlf(MEM),
       .unchanged = true},
      {.what = "object file without dependency entries",
       .makefile = EXPLICIT,
       .files = files(T2, header() + objwriter::comment(0, "compiler")),
       .args = {"-a", "-n"},
       .env = tzenv(),
       .out = crlf(MEM),
       .unchanged = true},
      {.what = "not an object file",
       .makefile = EXPLICIT,
       .files = files(T2, "main.obj is text\n"),
       .args = {"-a", "-n"},
       .env = tzenv(),
       .out = crlf(MEM),
       .unchanged = true},
  });
}

// The .o rows hold the very same records as object(), with inc.h at T3 instead of the recorded T1,
// yet nothing is rebuilt: the extension decides whether the records are read. The last row has the
// same tree under .obj, in capitals in the makefile only, and does rebuild.
TEST(Autodep, OnlyObjectFilesAndOnlyWithTheOption) {
  check({
      {.what = "without -a, explicit rule",
       .makefile = EXPLICIT,
       .files = files(T2),
       .args = {"-n"},
       .env = tzenv(),
       .out = crlf(MEM),
       .unchanged = true},
      {.what = "without -a, implicit rule",
       .makefile = IMPLICIT,
       .files = files(T2),
       .args = {"-n", "main.obj"},
       .env = tzenv(),
       .out = crlf(MEM),
       .unchanged = true},
      {.what = "another extension, explicit rule",
       .makefile = "main.o: main.c\n\tcc -c main.c\n",
       .files = {{"main.c", "", T0}, {"main.o", object(), T2}, {"inc.h", "", T3}},
       .args = {"-a", "-n"},
       .env = tzenv(),
       .out = crlf(MEM),
       .unchanged = true},
      {.what = "another extension, implicit rule",
       .makefile = ".c.o:\n\tcc -c $<\n",
       .files = {{"main.c", "", T0}, {"main.o", object(), T2}, {"inc.h", "", T3}},
       .args = {"-a", "-n", "main.o"},
       .env = tzenv(),
       .out = crlf(MEM),
       .unchanged = true},
      {.what = "extension in capitals is still obj",
       .makefile = "MAIN.OBJ: main.c\n\tcc -c main.c\n",
       .files = {{"main.c", "", T0}, {"main.obj", object(), T2}, {"inc.h", "", T3}},
       .args = {"-a", "-n"},
       .env = tzenv(),
       .out = crlf(MEM + "\tcc -c main.c\n"),
       .unchanged = true},
  });
}

// A host object file holds no records; the compiler stand-ins write them beside it, to
// main.dep, and the check reads them there.
TEST(Autodep, RecordsBesideAHostObjectDecide) {
  // The literal is split after \x7f because a hex escape takes every hex digit that follows, and
  // the E of ELF is one. With the 57 zero bytes the string has 64 bytes, the size of a 64-bit ELF
  // header.
  const std::string host = std::string(
                               "\x7f"
                               "ELF\x02\x01\x01",
                               7) +
                           std::string(57, '\0');
  // With dep false the tree has the host object alone, so even an inc.h at T3, newer than the
  // object, goes unnoticed. With dep true main.dep holds the records that object() would otherwise
  // put in main.obj itself.
  auto tree = [&](std::time_t inc, bool dep) {
    std::vector<file> v = files(inc, host);
    if (dep) v.push_back({"main.dep", object(), T2});
    return v;
  };
  const std::string rebuilt = MEM + "\tcc -c main.c\n";
  // In the trace row the age of main.c appears twice, first as the dependency in the makefile and
  // then as the first record. Reading main.dep itself leaves no line in the trace.
  check({
      {.what = "recorded files match",
       .makefile = EXPLICIT,
       .files = tree(T1, true),
       .args = {"-a", "-n"},
       .env = tzenv(),
       .out = crlf(MEM),
       .unchanged = true},
      {.what = "include file newer",
       .makefile = EXPLICIT,
       .files = tree(T3, true),
       .args = {"-a", "-n"},
       .env = tzenv(),
       .out = crlf(rebuilt),
       .unchanged = true},
      {.what = "include file gone, implicit rule",
       .makefile = IMPLICIT,
       .files = tree(0, true),
       .args = {"-a", "-n", "main.obj"},
       .env = tzenv(),
       .out = crlf(rebuilt),
       .unchanged = true},
      {.what = "no records beside it",
       .makefile = EXPLICIT,
       .files = tree(T3, false),
       .args = {"-a", "-n"},
       .env = tzenv(),
       .out = crlf(MEM),
       .unchanged = true},
      {.what = "trace shows each recorded file's age",
       .makefile = EXPLICIT,
       .files = tree(T3, true),
       .args = {"-=", "-a", "-n"},
       .env = tzenv(),
       .out = crlf("process(makefile)\n"
                   "interprule: main.obj: main.c\n"
                   "target = 'main.obj'\n"
                   "definefile(main.obj)\n"
                   "defineextension(obj)\n"
                   "definefile(main.c)\n"
                   "defineextension(c)\n"
                   "interpcmd: cc -c main.c\n"
                   "xcmd = 'cc -c main.c'\n" +
                   MEM + "make(main.obj)\n" + "make(main.c)\n" + age("main.c", T0) +
                   "main.c is newest\n" + age("main.obj", T2) + age("main.c", T0) +
                   age("inc.h", T3) + "\tcc -c main.c\n"),
       .unchanged = true},
  });
}

// Through the compiler stand-in: the records it leaves beside the host object it makes decide
// -a and .autodepend, where the makefile does not list the header.
TEST(Autodep, TheCompilerStandInsRecordsDecide) {
  // There is no main.obj at the start, so the first run must compile. These runs do without -n,
  // since the later steps need the object and the main.dep that a real compile leaves.
  sandbox box({{"main.c", "#include \"defs.h\"\nint main(void) { return X; }\n", T0},
               {"defs.h", "#define X 0\n", T0}});
  // A temporary directory of its own lets the last check see whether a compile left anything
  // behind.
  box.shell("mkdir .tmp");
  const char* path = std::getenv("PATH");
  std::vector<std::string> env = tzenv();
  // The tools directory comes first so that its doscc is found before any other program of that
  // name; the rest of PATH stays available for the programs that doscc itself needs.
  env.push_back("PATH=" + bindir() + "/../libexec/dosmake/tools:" + (path ? path : "/usr/bin"));
  env.push_back("TMPDIR=" + box.dir() + "/.tmp");
  const std::string makefile = "main.obj: main.c\n\tdoscc -c main.c\n";
  box.write("makefile", makefile);
  result r = box.run({"-a"}, env);
  EXPECT_EQ(r.out, SIGNON + crlf(MEM + "\tdoscc -c main.c\n"));
  EXPECT_EQ(r.status, 0);
  // Stops the test here if the records are missing, since each later expectation rests on them.
  ASSERT_TRUE(box.exists("main.dep"));
  r = box.run({"-a"}, env);
  EXPECT_EQ(r.out, SIGNON + crlf(MEM));
  // The header changes, and stays older than the object: only its record tells.
  box.write("defs.h", "#define X 1\n", T1);
  // Without -a the changed header goes unnoticed, as the makefile names only main.c. This also
  // leaves the old record of T0 in place for the next step.
  r = box.run({}, env);
  EXPECT_EQ(r.out, SIGNON + crlf(MEM));
  // The run after this has no arguments, so the .autodepend line alone must bring about the
  // rebuild: defs.h is recorded at T0 and now stands at T1.
  box.write("makefile", "DOSMAKE_EXTENSIONS = 1\n.autodepend\n" + makefile);
  r = box.run({}, env);
  EXPECT_EQ(r.out, SIGNON + crlf(MEM + "\tdoscc -c main.c\n"));
  EXPECT_EQ(r.status, 0);
  // The new compile recorded the header as it is now.
  r = box.run({"-a"}, env);
  EXPECT_EQ(r.out, SIGNON + crlf(MEM));
  // The option -A lists names that begin with a dot too, so a hidden leftover would also fail the
  // test.
  EXPECT_EQ(box.shell("ls -A .tmp"), "");
}

// A compiler records a file's time as the clock showed it, summer time included; the make packs
// standard time. Either form of the same time matches.
TEST(Autodep, ARecordedSummerTimeMatches) {
  // Without the zone data the C library cannot apply New York's summer time, and the hours in the
  // rows below would not fit.
  if (access("/usr/share/zoneinfo/America/New_York", R_OK) != 0)
    GTEST_SKIP() << "no time zone data for America/New_York";
  // This moment is 16:00 UTC. As a packed DOS date it is 45 years after 1980, month 7, day 1: 45
  // << 9 | 7 << 5 | 1 = 0x5ae1, the upper half of each row.
  const std::time_t july = 1751385600;  // 2025-07-01 12:00 summer time in New York
  // The lower half of a recorded time is hour << 11 | minute << 5 | seconds / 2, so 12:00 is
  // 0x6000 and adding 1 means two seconds. The 13:00 row shows that a difference of one hour is
  // accepted only towards standard time, not in the other direction.
  struct {
    uint32_t recorded;
    bool rebuilt;
  } rows[] = {
      {0x5ae1u << 16 | 12u << 11, false},  // 12:00, as the clock showed it
      {0x5ae1u << 16 | 11u << 11, false},  // 11:00, standard time
      {0x5ae1u << 16 | 13u << 11, true},
      {0x5ae1u << 16 | (12u << 11 | 1u), true},  // two seconds later
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(hex(r.recorded));
    // The object is a minute newer than both files, so their times alone never call for a rebuild,
    // and inc.h is its only record. Each row gets a fresh sandbox, so no row sees another's files.
    sandbox box({{"main.c", "", july},
                 {"inc.h", "", july},
                 {"main.obj", header() + depend(r.recorded, "inc.h") + endmarker(), july + 60},
                 {"makefile", EXPLICIT}});
    // The zone is fixed rather than taken from tzenv(), because the recorded values are written
    // out for New York.
    result res = box.run({"-a", "-n"}, {"TZ=America/New_York"});
    EXPECT_EQ(res.out, SIGNON + crlf(MEM + (r.rebuilt ? "\tcc -c main.c\n" : "")));
    EXPECT_EQ(res.status, 0);
  }
}

// With -= every recorded file that exists shows its time, up to the first one that differs;
// an object already older than its source is rebuilt without looking inside.
TEST(Autodep, TraceShowsTheAgeOfEachRecordedFile) {
  // The part of the trace that reading the EXPLICIT makefile produces, the same for each explicit
  // row because it depends on no file time.
  const std::string readexplicit =
      "process(makefile)\n"
      "interprule: main.obj: main.c\n"
      "target = 'main.obj'\n"
      "definefile(main.obj)\n"
      "defineextension(obj)\n"
      "definefile(main.c)\n"
      "defineextension(c)\n"
      "interpcmd: cc -c main.c\n"
      "xcmd = 'cc -c main.c'\n" +
      MEM;
  // Adds the steps up to the look at the object's own time; src is the time of main.c. The lines
  // for the records, if any are read, come after it.
  auto explicitstart = [&](std::time_t src) {
    return readexplicit + "make(main.obj)\n" + "make(main.c)\n" + age("main.c", src) +
           "main.c is newest\n" + age("main.obj", T2);
  };
  // The rule is written .c.obj, but the target's extension is defined first. The file main.obj is
  // defined only after the memory line, since it comes from the command line and not from the
  // makefile.
  const std::string readimplicit =
      "process(makefile)\n"
      "interprule: .c.obj:\n"
      "defineextension(obj)\n"
      "defineextension(c)\n"
      "defineedepend(obj, c)\n"
      "interpcmd: cc -c $<\n"
      "xcmd = 'cc -c $<'\n" +
      MEM + "definefile(main.obj)\n" + "defineextension(obj)\n";
  // The "aging" line shows the object's time, then the source's, each as one undivided hex number,
  // unlike the halves with a colon that age() gives.
  const std::string aging = "make(main.obj)\n" + age("main.c", T0) + age("main.obj", T2) +
                            "aging main.obj " + hex(objwriter::standardtime(T2)) + " ? " +
                            hex(objwriter::standardtime(T0)) + "\n";
  // The missing gone.h stands between two files that match. Its row therefore expects an age for
  // main.c, none for gone.h, and none for inc.h either, because the scan has ended by then.
  std::string three = header() + depend(dostime(T0), "main.c") + depend(dostime(T1), "gone.h") +
                      depend(dostime(T1), "inc.h") + endmarker();
  // A rebuild through the implicit rule prints "rebuilding main.obj" before the command, while the
  // explicit rows go straight to the command. The row without -a ends at the object's own age,
  // which shows that no record is looked up there.
  check({
      {.what = "explicit rule, all match",
       .makefile = EXPLICIT,
       .files = files(T1),
       .args = {"-=", "-a", "-n"},
       .env = tzenv(),
       .out = crlf(explicitstart(T0) + age("main.c", T0) + age("inc.h", T1)),
       .unchanged = true},
      {.what = "explicit rule, include file changed",
       .makefile = EXPLICIT,
       .files = files(T3),
       .args = {"-=", "-a", "-n"},
       .env = tzenv(),
       .out = crlf(explicitstart(T0) + age("main.c", T0) + age("inc.h", T3) + "\tcc -c main.c\n"),
       .unchanged = true},
      {.what = "explicit rule, a missing file has no age and ends the scan",
       .makefile = EXPLICIT,
       .files = files(T1, three),
       .args = {"-=", "-a", "-n"},
       .env = tzenv(),
       .out = crlf(explicitstart(T0) + age("main.c", T0) + "\tcc -c main.c\n"),
       .unchanged = true},
      {.what = "explicit rule, object older than its source",
       .makefile = EXPLICIT,
       .files = {{"main.c", "", T3}, {"main.obj", object(), T2}, {"inc.h", "", T1}},
       .args = {"-=", "-a", "-n"},
       .env = tzenv(),
       .out = crlf(explicitstart(T3) + "\tcc -c main.c\n"),
       .unchanged = true},
      {.what = "explicit rule, without -a",
       .makefile = EXPLICIT,
       .files = files(T3),
       .args = {"-=", "-n"},
       .env = tzenv(),
       .out = crlf(explicitstart(T0)),
       .unchanged = true},
      {.what = "implicit rule, all match",
       .makefile = IMPLICIT,
       .files = files(T1),
       .args = {"-=", "-a", "-n", "main.obj"},
       .env = tzenv(),
       .out = crlf(readimplicit + aging + age("main.c", T0) + age("inc.h", T1)),
       .unchanged = true},
      {.what = "implicit rule, include file changed",
       .makefile = IMPLICIT,
       .files = files(T0),
       .args = {"-=", "-a", "-n", "main.obj"},
       .env = tzenv(),
       .out = crlf(readimplicit + aging + age("main.c", T0) + age("inc.h", T0) +
                   "rebuilding main.obj\n" + "\tcc -c main.c\n"),
       .unchanged = true},
  });
}

}  // namespace
}  // namespace e2e
