// The DOS tool stand-ins, role by role: each row a command line and the files of the current
// directory, against the exact host argument vectors (the launch replaced by a recorder), the
// messages, the status and the files left. The librarian's rows and the dependency records run
// the host's own ar and cc.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "dostool/build.h"
#include "dostool/names.h"
#include "dostool/roles.h"
#include "dostool/run.h"
#include "dostool/settings.h"
#include "dostool/shadow.h"
#include "objwriter.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/namehost.h"
#include "platform/tools.h"
#include "scratch.h"

namespace dosmake {
namespace {

using strings = std::vector<std::string>;

// The host commands a row ran, each joined by blanks, the directory of the run's own files
// written as $T.
strings runs;
strings made;  // the files the recorder made, removed after each row
int failwith;  // the status the recorded compile or link answers

std::string joined(const strings& argv) {
  static const std::regex held("/[^ ]*/dostool-[A-Za-z0-9]{6}");
  std::string text;
  for (const std::string& w : argv) text += (text.empty() ? "" : " ") + w;
  return std::regex_replace(text, held, "$T");
}

// Records the command and makes what it promises: the file after -o, a map, a dependency list.
int recorder(const strings& argv, const char* outfile) {
  runs.push_back(joined(argv));
  if (failwith) return failwith;
  for (size_t i = 0; i + 1 < argv.size(); ++i) {
    if (argv[i] != "-o" && argv[i] != "-MF") continue;
    std::ofstream(argv[i + 1]) << "made\n";
    made.push_back(argv[i + 1]);
  }
  for (const std::string& w : argv) {
    if (w.compare(0, 9, "-Wl,-Map=") != 0) continue;
    std::ofstream(w.substr(9)) << "map\n";
    made.push_back(w.substr(9));
  }
  namecachedrop();
  return 0;
}

// Records the command and runs it on the host.
int passing(const strings& argv, const char* outfile) {
  runs.push_back(joined(argv));
  return dostool::realrun(argv, outfile);
}

struct row {
  std::function<int(const strings&)> tool;
  strings args;
  std::vector<std::pair<std::string, std::string>> files;
  strings ran;
  std::string out = "";
  int status = 0;
  strings present = {};
  strings absent = {};
};

const std::string OLDC =
    "-fcommon -Wno-error=implicit-function-declaration -Wno-error=implicit-int "
    "-Wno-error=int-conversion -Wno-error=incompatible-pointer-types";

class Dostool : public scratchtest {
 protected:
  void SetUp() override {
    scratchtest::SetUp();
    const char* path = std::getenv("PATH");
    setenvlist({std::string("PATH=") + (path ? path : "")});
    dostool::dostoolreset();
    dostool::setrunner(recorder);
    runs.clear();
    failwith = 0;
    concapture(&out);
  }
  void TearDown() override {
    concapture(nullptr);
    toolsweep();
    dostool::dostoolreset();
    scratchtest::TearDown();
  }
  void check(row r) {
    // "/ABS" stands for the test's directory, for rows about absolute paths.
    auto abs = [this](std::string& t) {
      for (size_t at; (at = t.find("/ABS")) != std::string::npos;) t.replace(at, 4, dir);
    };
    for (std::string& a : r.args) abs(a);
    for (auto& f : r.files) abs(f.first);
    for (std::string& x : r.ran) abs(x);
    SCOPED_TRACE(testing::PrintToString(r.args));
    for (const auto& [name, text] : r.files) write(name, text);
    runs.clear();
    out.clear();
    int status = r.tool(r.args);
    EXPECT_EQ(runs, r.ran);
    EXPECT_EQ(out, r.out);
    EXPECT_EQ(status, r.status);
    for (const std::string& name : r.present) EXPECT_TRUE(dosmake::present(name)) << name;
    for (const std::string& name : r.absent) EXPECT_FALSE(dosmake::present(name)) << name;
    for (const auto& [name, text] : r.files) gone(name);
    for (const std::string& name : r.present) gone(name);
    for (const std::string& name : made) gone(name);
    made.clear();
    namecachedrop();
  }
  std::string out;
};

const auto cc = dostool::doscc;
const auto ccb = dostool::dosccb;
const auto link = dostool::doslink;

std::string compile(const std::string& src, const std::string& obj, const std::string& opts,
                    int n = 0, const char* tool = "cc -c -x c") {
  bool cxx = std::string(tool).find("c++") != std::string::npos;
  return std::string(tool) + " " + src + " -o " + obj + (opts.empty() ? "" : " " + opts) + " " +
         (cxx ? std::string("-fcommon") : OLDC) + " -MD -MF $T/d" + std::to_string(n);
}

TEST_F(Dostool, FamilyAOptions) {
  newdir("INC");
  newdir("OBJ");
  const std::pair<std::string, std::string> mainc = {"main.c", "int main(void) { return 0; }\n"};
  const row rows[] = {
      // Model, warnings and DOS directories dropped; defines as written, quotes kept.
      {cc,
       {"-c", "-ml", "-O2", "-w-pro", "-Iinc;c:\\dev\\include", "-DX=\"0.96\"", "-UY", "main.c"},
       {mainc},
       {compile("main.c", "main.obj", "-O2 -IINC -DX=\"0.96\" -UY")},
       "",
       0,
       {"main.obj"}},
      // One optimisation option, where the first stood; -Od last turns it off.
      {cc,
       {"-c", "-G", "-O", "-Z", "-d", "main.c"},
       {mainc},
       {compile("main.c", "main.obj", "-O2")}},
      {cc, {"-c", "-O2", "-Od", "main.c"}, {mainc}, {compile("main.c", "main.obj", "-O0")}},
      {cc, {"-c", "-Od", "-Ox", "main.c"}, {mainc}, {compile("main.c", "main.obj", "-O2")}},
      // Debug once, unsigned char and its off form.
      {cc,
       {"-c", "-v", "-y", "-K", "-K-", "main.c"},
       {mainc},
       {compile("main.c", "main.obj", "-g -funsigned-char -fsigned-char")}},
      // Every source C++; an upper-case .C is C; .cpp is C++.
      {cc,
       {"-c", "-P", "main.c"},
       {mainc},
       {compile("main.c", "main.obj", "", 0, "c++ -c -x c++")}},
      {cc, {"-c", "MAIN.C"}, {{"MAIN.C", "int x;\n"}}, {compile("MAIN.C", "MAIN.obj", "")}},
      {cc,
       {"-c", "x.cpp"},
       {{"x.cpp", "int x;\n"}},
       {compile("x.cpp", "x.obj", "", 0, "c++ -c -x c++")}},
      // A word without an extension is NAME.c; another extension is compiled as C.
      {cc, {"-c", "main"}, {mainc}, {compile("main.c", "main.obj", "")}},
      {cc, {"-c", "x.src"}, {{"x.src", "int x;\n"}}, {compile("x.src", "x.obj", "")}},
      // Wildcards expanded as the DOS compilers did, in byte order, letter case ignored.
      {cc,
       {"-c", "src\\*.c"},
       {{"SRC/B.C", ""}, {"SRC/a.c", ""}, {"SRC/x.h", ""}},
       {compile("SRC/B.C", "B.obj", ""), compile("SRC/a.c", "a.obj", "", 1)}},
      {cc, {"-c", "*.cpp"}, {mainc}, {}, "Fatal: Unable to open file '*.cpp'\r\n", 1},
      // Object names: -o joined and apart, .obj added; -n a directory.
      {cc, {"-oobj\\x", "-c", "main.c"}, {mainc}, {compile("main.c", "OBJ/x.obj", "")}},
      {cc, {"-c", "main.c", "-o", "out.obj"}, {mainc}, {compile("main.c", "out.obj", "")}},
      {cc, {"-c", "-oobj\\", "main.c"}, {mainc}, {compile("main.c", "OBJ/main.obj", "")}},
      {cc, {"-nobj", "-c", "main.c"}, {mainc}, {compile("main.c", "OBJ/main.obj", "")}},
      // Assembly output: BASE.asm, no dependency records, no link.
      {cc, {"-S", "main.c"}, {mainc}, {"cc -S -x c main.c -o main.asm " + OLDC}},
      // Multithreaded; the other Windows targets dropped.
      {cc,
       {"-c", "-tWM", "-tWC", "-W", "main.c"},
       {mainc},
       {compile("main.c", "main.obj", "-pthread")}},
      // CPU, floating point, alignment, stack, precompiled headers, segments: dropped.
      {cc,
       {"-c", "-3", "-f287", "-a-", "-k-", "-N", "-X-", "-q", "-H=x.sym", "-zCTEXT", "main.c"},
       {mainc},
       {compile("main.c", "main.obj", "")}},
      // A response file read in place: CR LF lines, quotes, a Ctrl-Z ending the text.
      // Quotes that begin a word group and go; quotes inside a word stay, as the make keeps them.
      {cc,
       {"@opts.rsp", "main.c"},
       {mainc, {"opts.rsp", "-c\r\n-DX=\"a b\" -ml \"-DY=c d\" -DV=\"0.96\"\r\n\x1a-junk"}},
       {compile("main.c", "main.obj", "-DX=\"a b\" -DY=c d -DV=\"0.96\"")}},
  };
  for (const row& r : rows) check(r);
}

TEST_F(Dostool, FamilyALinks) {
  newdir("LIBS");
  newdir("OUT.D");
  const std::pair<std::string, std::string> mainc = {"main.c", "int main(void) { return 0; }\n"};
  const std::pair<std::string, std::string> util = {"util.obj", "host object\n"};
  const std::string ld = "c++ -o ";
  const row rows[] = {
      // Objects first in the order written, then the libraries in a group, then -lm; runtime
      // names that no file answers are dropped.
      {cc,
       {"-eprog", "main.c", "util.obj", "mylib.lib", "cs.lib", "c0s.obj"},
       {mainc, util, {"MYLIB.LIB", "!<arch>\n"}},
       {compile("main.c", "main.obj", ""),
        ld + "~prog.exe main.obj util.obj -Wl,--start-group MYLIB.LIB -Wl,--end-group -lm"},
       "",
       0,
       {"prog.exe", "main.obj"},
       {"~prog.exe"}},
      // The exe after the first file; .exe added to the last component only; a map.
      {cc, {"util.obj"}, {util}, {ld + "~util.exe util.obj -lm"}, "", 0, {"util.exe"}},
      {cc,
       {"-eout.d\\prog", "-M", "util.obj"},
       {util},
       {ld + "OUT.D/~prog.exe util.obj -lm -Wl,-Map=OUT.D/prog.map"},
       "",
       0,
       {"OUT.D/prog.exe", "OUT.D/prog.map"}},
      // -lm and -ls are maps, -lx dropped, -lt a .com program; -tDc too.
      {cc,
       {"-lm", "-lx", "util.obj"},
       {util},
       {ld + "~util.exe util.obj -lm -Wl,-Map=util.map"},
       "",
       0,
       {"util.exe", "util.map"}},
      {cc, {"-tDc", "util.obj"}, {util}, {ld + "~util.com util.obj -lm"}, "", 0, {"util.com"}},
      // An -o naming an exe on a linking line.
      {cc,
       {"-o", "prog.exe", "util.obj"},
       {util},
       {ld + "~prog.exe util.obj -lm"},
       "",
       0,
       {"prog.exe"}},
      // Libraries along -L and LIB, found in another letter case; -L to the host as well.
      {cc,
       {"-Llibs", "util.obj", "foo.lib"},
       {util, {"LIBS/FOO.LIB", "!<arch>\n"}},
       {ld + "~util.exe util.obj -Wl,--start-group LIBS/FOO.LIB -Wl,--end-group -lm -LLIBS"},
       "",
       0,
       {"util.exe"}},
      // The default exe of a link whose first object is a runtime name is named after it.
      {cc, {"c0l.obj", "util.obj"}, {util}, {ld + "~c0l.exe util.obj -lm"}, "", 0, {"c0l.exe"}},
  };
  for (const row& r : rows) check(r);
  dostool::config.lib = "c:\\dev\\lib;libs";
  check({cc,
         {"util.obj", "Foo"},
         {util, {"LIBS/FOO.LIB", "!<arch>\n"}},
         {},
         "Fatal: Unable to open file 'Foo.obj'\r\n",
         1});
  check({cc,
         {"util.obj", "Foo.lib"},
         {util, {"LIBS/FOO.LIB", "!<arch>\n"}},
         {ld + "~util.exe util.obj -Wl,--start-group LIBS/FOO.LIB -Wl,--end-group -lm"},
         "",
         0,
         {"util.exe"}});
  // A library named with a directory is looked for only there.
  check({cc,
         {"-Llibs", "util.obj", "sub\\foo.lib"},
         {util, {"LIBS/FOO.LIB", "!<arch>\n"}},
         {},
         "Fatal: Unable to open file 'sub\\foo.lib'\r\n",
         1});
  // With no C++ driver on the host, the link falls back to the C compiler.
  dostool::config.cxx = {"no-such-c++-driver"};
  check({cc, {"util.obj"}, {util}, {"cc -o ~util.exe util.obj -lm"}, "", 0, {"util.exe"}});
  dostool::config.cxx = {"c++"};
  // Host options of the settings come after every translated one.
  dostool::config.cflags = {"-UX", "-DHOST"};
  dostool::config.ldflags = {"-static"};
  check({cc,
         {"-DX", "main.c"},
         {mainc},
         {compile("main.c", "main.obj", "-DX") + " -UX -DHOST",
          ld + "~main.exe main.obj -lm -static"},
         "",
         0,
         {"main.exe", "main.obj"}});
}

TEST_F(Dostool, CompilerRefusals) {
  const std::pair<std::string, std::string> mainc = {"main.c", "int main(void) { return 0; }\n"};
  const row rows[] = {
      {cc,
       {"-tWD", "main.c"},
       {mainc},
       {},
       "Fatal: Option not supported on this host: -tWD (a DLL)\r\n",
       1},
      {cc,
       {"-c", "-B", "main.c"},
       {mainc},
       {},
       "Fatal: Option not supported on this host: -B (compile through assembly)\r\n",
       1},
      {cc,
       {"-lcurses", "main.c"},
       {mainc},
       {},
       "Fatal: Unknown option: -lcurses (DOSTOOL_IGNORE=-lcurses drops it)\r\n",
       1},
      {cc,
       {"-Rr", "main.c"},
       {mainc},
       {},
       "Fatal: Unknown option: -Rr (DOSTOOL_IGNORE=-Rr drops it)\r\n",
       1},
      {ccb,
       {"/LD", "main.c"},
       {mainc},
       {},
       "Fatal: Option not supported on this host: /LD (a DLL)\r\n",
       1},
      {link,
       {"main.obj,prog", "/Twd"},
       {{"main.obj", "x"}},
       {},
       "Fatal: Option not supported on this host: /Twd (a DLL)\r\n",
       1},
      {link,
       {"/dll", "main.obj"},
       {{"main.obj", "x"}},
       {},
       "Fatal: Option not supported on this host: /dll (a DLL)\r\n",
       1},
      {cc, {"-c", "nosuch.c"}, {}, {}, "Fatal: Unable to open file 'nosuch.c'\r\n", 1},
      // Nothing to compile or link.
      {cc, {"-ml"}, {}, {}, "Fatal: No file names given\r\n", 1},
      {link, {"/x", ",prog,,;"}, {}, {}, "Fatal: No file names given\r\n", 1},
      {cc,
       {"main.obj", "foo.lib"},
       {{"main.obj", "x"}},
       {},
       "Fatal: Unable to open file 'foo.lib'\r\n",
       1},
      {cc, {"@nosuch.rsp"}, {}, {}, "Fatal: Unable to open file 'nosuch.rsp'\r\n", 1},
      {cc,
       {"main.c", "old.obj"},
       {mainc, {"old.obj", "\x80\x07"}},
       {},
       "Fatal: 'old.obj' is a DOS object file: delete it and build again\r\n",
       1},
      {cc,
       {"-c", "msdos\\crc_i86.asm"},
       {},
       {},
       "Fatal: 16-bit DOS assembly cannot be built on this host: msdos\\crc_i86.asm\r\n",
       1},
      {cc,
       {"-c", "-ofirst", "a.c", "b.c"},
       {{"a.c", ""}, {"b.c", ""}},
       {},
       "Fatal: One object name for several sources: first\r\n",
       1},
      {dostool::dosasm,
       {"/mx", "/zi", "msdos\\crc_i86.asm,crc.obj;"},
       {},
       {},
       "Fatal: 16-bit DOS assembly cannot be built on this host: msdos\\crc_i86.asm\r\n",
       1},
  };
  for (const row& r : rows) check(r);
  // The other refusals of the tables, each with what it is.
  const std::pair<std::string, std::string> more[] = {
      {"-tWDE", "a DLL"},
      {"-WD", "a DLL"},
      {"-WDE", "a DLL"},
      {"-Etasm", "an assembler"},
  };
  for (const auto& [word, what] : more)
    check({cc,
           {word, "main.c"},
           {mainc},
           {},
           "Fatal: Option not supported on this host: " + word + " (" + what + ")\r\n",
           1});
  for (const char* word : {"/E", "/EP", "/P"})
    check({ccb,
           {word, "main.c"},
           {mainc},
           {},
           std::string("Fatal: Option not supported on this host: ") + word +
               " (preprocessor output: not in this version)\r\n",
           1});
  for (const char* word : {"/Tpd", "/implib:x.lib", "/Gi"})
    check({link,
           {word, "main.obj"},
           {{"main.obj", "x"}},
           {},
           std::string("Fatal: Option not supported on this host: ") + word + " (a DLL)\r\n",
           1});
  dostool::config.ignore = {"-R*"};
  check({cc,
         {"-c", "-Rr", "main.c"},
         {mainc},
         {compile("main.c", "main.obj", "")},
         "",
         0,
         {"main.obj"}});
}

// Family A's default options: NAME.cfg of the started name in the current directory, then the
// files DOSTOOL_CFG lists, as if their words came first.
TEST_F(Dostool, DefaultOptionFiles) {
  const std::pair<std::string, std::string> mainc = {"main.c", "int main(void) { return 0; }\n"};
  dostool::config.started = "xcc";
  check({cc,
         {"-c", "main.c"},
         {mainc, {"XCC.CFG", "-ml -DCFG\r\n"}},
         {compile("main.c", "main.obj", "-DCFG")}});
  dostool::config.cfg = {"more.cfg"};
  check({cc,
         {"-c", "main.c"},
         {mainc, {"XCC.CFG", "-DONE"}, {"more.cfg", "-DTWO"}},
         {compile("main.c", "main.obj", "-DONE -DTWO")}});
  check({cc, {"-c", "main.c"}, {mainc}, {}, "Fatal: Unable to open file 'more.cfg'\r\n", 1});
  // Family B reads none.
  dostool::config.cfg.clear();
  check(
      {ccb, {"/c", "main.c"}, {mainc, {"xcc.cfg", "-DONE"}}, {compile("main.c", "main.obj", "")}});
}

// An assembler taking -D, -I and -o, where one is named, takes the line's defines and directories.
TEST_F(Dostool, AssemblerNamed) {
  dostool::config.asmcmd = {"hostasm", "-f", "elf64"};
  newdir("INC");
  check({dostool::dosasm,
         {"/mx", "/dFAST", "/iinc", "crc", ",out;"},
         {{"crc.asm", ""}},
         {"hostasm -f elf64 -DFAST -IINC/ -o out.obj crc.asm"},
         "",
         0,
         {"out.obj"}});
  check({dostool::dosasm, {"nosuch;"}, {}, {}, "Fatal: Unable to open file 'nosuch.asm'\r\n", 1});
}

TEST_F(Dostool, HostFailures) {
  const std::pair<std::string, std::string> mainc = {"main.c", "int main(void) { return 0; }\n"};
  // A failed compile returns the host's status and leaves no object; a failed link no exe.
  write("main.obj", "old\n");
  write("main.dep", "old\n");
  failwith = 3;
  check({cc,
         {"main.c"},
         {mainc},
         {compile("main.c", "main.obj", "")},
         "",
         3,
         {},
         {"main.obj", "main.dep", "main.exe"}});
  check({dostool::doslink,
         {"a.obj,prog;"},
         {{"a.obj", "x"}},
         {"c++ -o ~prog.exe a.obj -lm"},
         "",
         3,
         {},
         {"prog.exe", "~prog.exe"}});
  // A real link with an unresolved symbol: the host's status, no exe, no output under its
  // temporary name.
  failwith = 0;
  dostool::setrunner(passing);
  write("main.c", "int missing(void);\nint main(void) { return missing(); }\n");
  EXPECT_EQ(dostool::doscc({"main.c"}), 1);
  namecachedrop();
  EXPECT_TRUE(dosmake::present("main.obj"));
  EXPECT_FALSE(dosmake::present("main.exe"));
  EXPECT_FALSE(dosmake::present("~main.exe"));
  // A host tool that cannot be started.
  dostool::setrunner(nullptr);
  dostool::config.cc = {"no-such-compiler-here"};
  check({cc,
         {"-c", "main.c"},
         {mainc},
         {},
         "Fatal: Unable to execute 'no-such-compiler-here'\r\n",
         1,
         {},
         {"main.obj"}});
}

TEST_F(Dostool, FamilyBOptions) {
  newdir("INC");
  newdir("OBJ");
  const std::pair<std::string, std::string> mainc = {"main.c", "int main(void) { return 0; }\n"};
  const std::pair<std::string, std::string> util = {"util.obj", "host object\n"};
  const std::string ld = "c++ -o ";
  const row rows[] = {
      {ccb,
       {"/c", "/AL", "/W3", "/nologo", "/Ox", "/Zi", "/J", "/DX", "/D", "Y=2", "/I", "inc", "-Gs",
        "main.c"},
       {mainc},
       {compile("main.c", "main.obj", "-O2 -g -funsigned-char -DX -DY=2 -IINC")}},
      {ccb,
       {"/c", "/Od", "/Zp1", "/MT", "main.c"},
       {mainc},
       {compile("main.c", "main.obj", "-O0 -pthread")}},
      // /Fo: a name, a directory ending in '\'; -o apart names the object with /c.
      {ccb, {"/c", "/FoOBJ\\", "main.c"}, {mainc}, {compile("main.c", "OBJ/main.obj", "")}},
      {ccb, {"/c", "/Foobj\\x.obj", "main.c"}, {mainc}, {compile("main.c", "OBJ/x.obj", "")}},
      {ccb, {"-c", "main.c", "-o", "m.obj"}, {mainc}, {compile("main.c", "m.obj", "")}},
      // The language of one file, of all.
      {ccb,
       {"/c", "/Tp", "main.c"},
       {mainc},
       {compile("main.c", "main.obj", "", 0, "c++ -c -x c++")}},
      {ccb,
       {"/c", "/TP", "main.c"},
       {mainc},
       {compile("main.c", "main.obj", "", 0, "c++ -c -x c++")}},
      {ccb, {"/Zs", "main.c"}, {mainc}, {"cc -c -x c main.c -fsyntax-only " + OLDC}},
      // -o apart on a linking line names the exe, .exe added; /Fe apart; /link's words.
      {ccb,
       {"-o", "prog", "util.obj"},
       {util},
       {ld + "~prog.exe util.obj -lm"},
       "",
       0,
       {"prog.exe"}},
      {ccb,
       {"/Fe", "prog", "util.obj", "/link", "/NOE", "/STACK:4096", "mylib.lib"},
       {util, {"mylib.lib", "!<arch>\n"}},
       {ld + "~prog.exe util.obj -Wl,--start-group mylib.lib -Wl,--end-group -lm"},
       "",
       0,
       {"prog.exe"}},
  };
  for (const row& r : rows) check(r);
}

TEST_F(Dostool, LinkerFields) {
  newdir("LIB");
  const std::string ld = "c++ -o ";
  const std::pair<std::string, std::string> a = {"a.obj", "x"}, b = {"b.obj", "x"};
  const std::pair<std::string, std::string> mylib = {"LIB/MYLIB.LIB", "!<arch>\n"};
  const row rows[] = {
      // Objects, exe, map, libraries; runtime names dropped; a library field adds .lib.
      {link,
       {"/x", "/c", "c0s", "a", "b,prog,prog.map,lib\\mylib", "cs;"},
       {a, b, mylib},
       {ld + "~prog.exe a.obj b.obj -Wl,--start-group LIB/MYLIB.LIB -Wl,--end-group -lm "
             "-Wl,-Map=prog.map"},
       "",
       0,
       {"prog.exe", "prog.map"}},
      // Empty fields take their defaults: the first object's name, no map.
      {link, {"a+b,,,"}, {a, b}, {ld + "~a.exe a.obj b.obj -lm"}, "", 0, {"a.exe"}, {"a.map"}},
      {link, {"a,prog,nul;"}, {a}, {ld + "~prog.exe a.obj -lm"}, "", 0, {"prog.exe"}},
      // Map options; glued options; a library directory; a name with an option glued on.
      {link,
       {"/m/noi/e/st:0x1500", "/Llib;c:\\dev\\lib", "a", "setargv.obj/NOE,prog,,mylib"},
       {a, mylib},
       {ld + "~prog.exe a.obj -Wl,--start-group LIB/MYLIB.LIB -Wl,--end-group -lm "
             "-Wl,-Map=prog.map -LLIB"},
       "",
       0,
       {"prog.exe", "prog.map"}},
      // Family B's long options, abbreviated and glued; an empty exe field.
      {link,
       {"/noi/e/st:0x1500/noe/far/packc", "/NOD:SLIBCE", "/INF", "a,,,lib\\mylib;"},
       {a, mylib},
       {ld + "~a.exe a.obj -Wl,--start-group LIB/MYLIB.LIB -Wl,--end-group -lm"},
       "",
       0,
       {"a.exe"}},
      // Without commas every name is an object, .lib names libraries.
      {link,
       {"a.obj", "lib\\mylib.lib"},
       {a, mylib},
       {ld + "~a.exe a.obj -Wl,--start-group LIB/MYLIB.LIB -Wl,--end-group -lm"},
       "",
       0,
       {"a.exe"}},
      // Family B's 32-bit form; a .def dropped.
      {link,
       {"/out:prog.exe", "a.obj", "prog.def"},
       {a},
       {ld + "~prog.exe a.obj -lm"},
       "",
       0,
       {"prog.exe"}},
      // A response file with one field per line, '+' continuing a field, a last line ending in
      // '+' carrying on into the next words.
      {link,
       {"@link.rsp", "b"},
       {a, b, mylib, {"link.rsp", "c0s a+\r\nb\r\nprog\r\n\r\nlib\\mylib cs\r\n"}},
       {ld + "~prog.exe a.obj b.obj -Wl,--start-group LIB/MYLIB.LIB -Wl,--end-group -lm"},
       "",
       0,
       {"prog.exe"}},
      // An empty line after a '+' line ends the field.
      {link,
       {"@two.rsp"},
       {a, {"two.rsp", "a+\r\n\r\nprog\r\n"}},
       {ld + "~prog.exe a.obj -lm"},
       "",
       0,
       {"prog.exe"}},
      {link,
       {"@objs.rsp", "b,prog;"},
       {a, b, {"objs.rsp", "a +\n"}},
       {ld + "~prog.exe a.obj b.obj -lm"},
       "",
       0,
       {"prog.exe"}},
      // A word that starts with '/', is no option and names a file is a file.
      {link,
       {"/ABS/a.obj,prog;"},
       {{"/ABS/a.obj", "x"}},
       {ld + "~prog.exe /ABS/a.obj -lm"},
       "",
       0,
       {"prog.exe"}},
      {link,
       {"a,prog", "/Q/Zz"},
       {a},
       {},
       "Fatal: Unknown option: /Q/Zz (DOSTOOL_IGNORE=/Q/Zz drops it)\r\n",
       1},
      {link, {"a,prog,,nosuch;"}, {a}, {}, "Fatal: Unable to open file 'nosuch.lib'\r\n", 1},
  };
  for (const row& r : rows) check(r);
}

// The librarian on real ar archives: the members each command leaves.
class Doslib : public Dostool {
 protected:
  void SetUp() override {
    Dostool::SetUp();
    dostool::setrunner(passing);
    write("a.c", "int a(void) { return 1; }\n");
    shell("cc -c a.c -o a.obj && cp a.obj B.OBJ && cp a.obj c.obj");
    namecachedrop();
  }
  std::string members(const std::string& lib) { return shell("ar t " + lib); }
  static std::string shell(const std::string& cmd) {
    std::string text;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    pclose(p);
    return text;
  }
  void lib(const strings& args, const std::string& wantout, int status = 0) {
    SCOPED_TRACE(testing::PrintToString(args));
    out.clear();
    EXPECT_EQ(dostool::doslib(args), status);
    EXPECT_EQ(out, wantout);
    namecachedrop();
  }
};

TEST_F(Doslib, Commands) {
  // A library made with -+ from nothing; members lower-cased.
  lib({"mylib", "-+a.obj", "-+B.OBJ"}, "");
  EXPECT_EQ(members("mylib.lib"), "a.obj\nb.obj\n");
  // Adding one that is there: the warning, nothing changed; an operator alone; ++ is +.
  lib({"mylib.lib", "+", "a", "++c"}, "Warning: 'a' already in mylib.lib, not changed\r\n");
  EXPECT_EQ(members("mylib.lib"), "a.obj\nb.obj\nc.obj\n");
  // Removing, replacing (case and extension ignored).
  lib({"mylib", "-b", "-+A.OBJ"}, "");
  EXPECT_EQ(members("mylib.lib"), "c.obj\na.obj\n");
  // Removing one not there fails, and the library stays as it was.
  lib({"mylib", "-c", "-nosuch"}, "Error: 'nosuch' not found in library\r\n", 1);
  EXPECT_EQ(members("mylib.lib"), "c.obj\na.obj\n");
  EXPECT_FALSE(dosmake::present("~mylib.lib"));
  // Extracting, extracting and removing.
  gone("c.obj");
  lib({"mylib", "*c", "-*a"}, "");
  EXPECT_TRUE(dosmake::present("c.obj"));
  EXPECT_TRUE(dosmake::present("a.obj"));
  EXPECT_EQ(members("mylib.lib"), "c.obj\n");
  // Another library's members added; options after the name; a missing object.
  lib({"other", "+a", "+b"}, "");
  lib({"mylib", "/C", "/E", "/P:32", "+other.lib"}, "");
  EXPECT_EQ(members("mylib.lib"), "c.obj\na.obj\nb.obj\n");
  lib({"mylib", "+nosuch"}, "Fatal: Unable to open file 'nosuch.obj'\r\n", 1);
  lib({"mylib", "+x.txt"}, "Fatal: Unable to open file 'x.txt'\r\n", 1);
  lib({"mylib", "x.txt"}, "Fatal: 'x.txt' is no object or library\r\n", 1);
  lib({"mylib", "/Q"}, "Fatal: Unknown option: /Q (DOSTOOL_IGNORE=/Q drops it)\r\n", 1);
  // Commands glued into one word, and without their extension.
  lib({"glued", "+a+B.OBJ+c"}, "");
  EXPECT_EQ(members("glued.lib"), "a.obj\nb.obj\nc.obj\n");
  // Family B's /out: before the commands, a bare name adding.
  lib({"/nologo", "/out:fresh.lib", "a.obj", "c.obj"}, "");
  EXPECT_EQ(members("fresh.lib"), "a.obj\nc.obj\n");
}

TEST_F(Doslib, ResponseFilesAndLists) {
  // '&' continues; a line without it ends the commands; the list file.
  write("lib.rsp", "+a.obj &\r\n+B.OBJ &\r\n+c.obj, mylist\r\n");
  lib({"mylib", "@lib.rsp"}, "");
  EXPECT_EQ(members("mylib.lib"), "a.obj\nb.obj\nc.obj\n");
  EXPECT_TRUE(dosmake::present("mylist.lst"));
  write("late.rsp", "-+a.obj\r\n-+c.obj\r\n");
  lib({"mylib", "@late.rsp"}, "Fatal: Text after the last command: -+c.obj\r\n", 1);
  write("nul.rsp", "-+a.obj ,nul;\r\n");
  gone("mylist.lst");
  lib({"mylib", "@nul.rsp"}, "");
  EXPECT_FALSE(dosmake::present("mylist.lst"));
  EXPECT_FALSE(dosmake::present("nul.lst"));
}

TEST_F(Dostool, ListsSymbols) {
  dostool::setrunner(passing);
  write("f.c", "int visible(void) { return 1; }\nstatic int hidden;\n");
  ASSERT_EQ(dostool::doscc({"-c", "f.c"}), 0);
  namecachedrop();
  ASSERT_EQ(dostool::doslib({"mylib", "+f", ",", "f"}), 0);
  EXPECT_EQ(readall("f.lst"), "f.obj\r\n\tvisible\r\n");
}

// The records a compile writes beside its object: those a DOS compiler wrote into it.
TEST_F(Dostool, DependencyRecords) {
  dostool::setrunner(passing);
  write("INC/DEFS.H", "#define N 1\n");
  write("SRC/MAIN.C", "#include \"defs.h\"\nint main(void) { return N - 1; }\n");
  newdir("OBJ");
  ASSERT_EQ(dostool::doscc({"-c", "-Iinc", "-oobj\\main.obj", "src\\main.c"}), 0) << out;
  namecachedrop();
  std::string dep = readall("OBJ/main.dep");
  std::string head =
      objwriter::header("src\\main.c") + objwriter::depend(filetime("SRC/MAIN.C"), "SRC/MAIN.C");
  EXPECT_EQ(dep.substr(0, head.size()), head);
  std::string defs = objwriter::depend(filetime("INC/DEFS.H"), "INC/DEFS.H");
  EXPECT_NE(dep.find(defs), std::string::npos);
  std::string end = objwriter::endmarker();
  EXPECT_EQ(dep.substr(dep.size() - end.size()), end);
  // The shadow's forwarding header is no file of the compile's.
  EXPECT_EQ(dep.find("dostool-"), std::string::npos);
}

// The forwarding headers the shadow makes: only where the DOS answer is not the host's.
TEST_F(Dostool, IncludeShadow) {
  write("zlib/ZLIB.H", "#include \"zconf.h\"\n");
  write("zlib/zconf.h", "\n");
  write("SRC/ZUTIL.H", "\n");
  write("SRC/exact.h", "\n");
  write("SRC/main.c",
        "#include \"zutil.h\"\n#include \"exact.h\"\n#include \"..\\zlib\\zlib.h\"\n"
        "#  include <sys\\types.h>\n#include <stdio.h>\n#include CONFIG_H\n");
  newdir("shadow");
  std::string here = std::filesystem::current_path().string();
  strings opts = dostool::shadowfor("SRC/main.c", {}, "shadow/s");
  EXPECT_EQ(opts, (strings{"-iquote", "shadow/s/q", "-I", "shadow/s/a"}));
  EXPECT_EQ(readall("shadow/s/q/zutil.h"), "#include \"" + here + "/SRC/ZUTIL.H\"\n");
  EXPECT_EQ(readall("shadow/s/q/..\\zlib\\zlib.h"),
            "#include \"" + here + "/SRC/../zlib/ZLIB.H\"\n");
  EXPECT_EQ(readall("shadow/s/a/sys\\types.h"), "#include <sys/types.h>\n");
  EXPECT_FALSE(present("shadow/s/q/exact.h"));
  EXPECT_FALSE(present("shadow/s/q/zconf.h"));
  EXPECT_FALSE(present("shadow/s/a/stdio.h"));
  toolsweep();
  // A tree whose spellings match gets no shadow; an -I directory is searched for angled names.
  EXPECT_EQ(dostool::shadowfor("SRC/exact.h", {}, "shadow/t"), strings{});
  EXPECT_FALSE(present("shadow/t"));
  // A spelling with '/' that climbs: its entry stands as far above the directory handed over.
  write("SRC/up.c", "#include \"../zlib/Zlib.h\"\n#include \"./sub/../ZUTIL.h\"\n");
  EXPECT_EQ(dostool::shadowfor("SRC/up.c", {}, "shadow/v"), (strings{"-iquote", "shadow/v/q/_"}));
  EXPECT_EQ(readall("shadow/v/q/zlib/Zlib.h"), "#include \"" + here + "/SRC/../zlib/ZLIB.H\"\n");
  EXPECT_FALSE(present("shadow/v/q/_/ZUTIL.h"));
  // A header found only along INCLUDE, which the host compiler does not read, gets an entry.
  write("DOSINC/defs.h", "\n");
  write("uses.c", "#include \"defs.h\"\n#include <defs.h>\n");
  dostool::config.include = "c:\\dev\\include;dosinc";
  EXPECT_EQ(dostool::shadowfor("uses.c", {}, "shadow/w"), (strings{"-iquote", "shadow/w/q"}));
  EXPECT_EQ(readall("shadow/w/q/defs.h"), "#include \"" + here + "/DOSINC/defs.h\"\n");
  dostool::config.include.clear();
  write("inc.c", "#include <zlib.h>\n");
  EXPECT_EQ(dostool::shadowfor("inc.c", {"zlib"}, "shadow/u"), (strings{"-I", "shadow/u/a"}));
  EXPECT_EQ(readall("shadow/u/a/zlib.h"), "#include \"" + here + "/zlib/ZLIB.H\"\n");
}

TEST_F(Dostool, RoleResolution) {
  EXPECT_EQ(dostool::rolenamed("doscc"), dostool::role::cc);
  EXPECT_EQ(dostool::rolenamed("/x/DOSCC-B.EXE"), dostool::role::ccb);
  EXPECT_EQ(dostool::rolenamed("doslink.com"), dostool::role::link);
  EXPECT_EQ(dostool::rolenamed("dostool"), dostool::role::admin);
  EXPECT_EQ(dostool::rolenamed("xcc"), dostool::role::none);
  // Links followed one by one: the first whose last component is a role decides.
  ASSERT_TRUE(toollinkmake("tools/doslib", "xlib"));
  ASSERT_TRUE(toollinkmake("xlib", "lib2"));
  ASSERT_TRUE(toollinkmake("../bin/dostool", "self"));
  std::string here = std::filesystem::current_path().string();
  EXPECT_EQ(dostool::roleof(here + "/lib2"), dostool::role::lib);
  EXPECT_EQ(dostool::roleof(here + "/self"), dostool::role::linkstoself);
  EXPECT_EQ(dostool::roleof(here + "/nothing"), dostool::role::none);
  // Started from a shell by a bare name: the entry along PATH that is this program, its links
  // followed.
  newdir("path");
  char self[4096];
  ASSERT_TRUE(toollinkread("/proc/self/exe", self, sizeof self));
  ASSERT_TRUE(toollinkmake(self, "path/doslink"));
  ASSERT_TRUE(toollinkmake("doslink", "path/ylink"));
  std::string path = std::getenv("PATH");
  envset("PATH", (here + "/path:" + path).c_str());
  EXPECT_EQ(dostool::roleof("ylink"), dostool::role::link);
  EXPECT_EQ(dostool::roleof("nosuchname"), dostool::role::none);
  envset("PATH", path.c_str());
}

TEST_F(Dostool, AddAndNames) {
  newdir("bin");
  EXPECT_EQ(dostool::admin({"add", "-d", "bin", "XCC.EXE", "doscc"}), 0);
  EXPECT_EQ(dostool::admin({"add", "-d", "bin", "xlib", "doslib"}), 0);
  char target[4096];
  ASSERT_TRUE(toollinkread("bin/xcc", target, sizeof target));
  EXPECT_EQ(std::string(target).substr(std::string(target).size() - 27),
            "libexec/dosmake/tools/doscc");
  out.clear();
  EXPECT_EQ(dostool::admin({"names", "-d", "bin"}), 0);
  EXPECT_EQ(out, "xcc doscc\r\nxlib doslib\r\n");
  for (const char* name : {"cc", "gcc", "ld", "doscc", "dostool", "AR.EXE"}) {
    out.clear();
    EXPECT_EQ(dostool::admin({"add", "-d", "bin", name, "doscc"}), 1) << name;
    EXPECT_EQ(out, "Fatal: The name " +
                       dostool::lower(std::string(name)).substr(0, std::string(name).find('.')) +
                       " cannot be added: it is a role or a host tool the stand-ins drive\r\n");
  }
  out.clear();
  EXPECT_EQ(dostool::admin({"add", "-d", "bin", "x", "dosfoo"}), 1);
  EXPECT_EQ(out,
            "Fatal: No role dosfoo: the roles are doscc, doscc-b, doslink, doslib and dosasm\r\n");
  // A name the settings' host compiler takes is refused too.
  dostool::config.cc = {"/opt/gcc12/bin/mycc", "-m32"};
  EXPECT_EQ(dostool::admin({"add", "-d", "bin", "mycc", "doscc"}), 1);
}

}  // namespace
}  // namespace dosmake
