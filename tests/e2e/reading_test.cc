// Reading makefiles: macro definitions, rule lines, implicit-rule headers, command blocks and
// the line buffer's limit, observed through the -= trace and the error lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

struct row {
  std::string makefile;
  std::string trace;  // what -= prints after "process(makefile)", bare line feeds
  std::vector<std::string> env = {};
};

// Reads the makefile under -= and then makes only "made", a plain existing file, so that the
// output after reading is always the same three lines.
void check(const row& r) {
  sandbox box({{"makefile", r.makefile}, {"made", ""}});
  std::vector<std::string> env = r.env;
  env.push_back("TZ=UTC");
  result got = box.run({"-=", "made"}, env);
  EXPECT_EQ(got.out, SIGNON + crlf("process(makefile)\n" + r.trace) + memline() +
                         crlf("definefile(made)\nmake(made)\nage of made is 2b29:dd4\n"))
      << r.makefile;
  EXPECT_EQ(got.status, 0);
}

TEST(Reading, MacroDefinitions) {
  row rows[] = {
      {"A=b\n", "interprule: A=b\ndefine(A, b)\n"},
      {"A =b\n", "interprule: A =b\ndefine(A, b)\n"},
      {"A= b\n", "interprule: A= b\ndefine(A, b)\n"},
      {"A = b\n", "interprule: A = b\ndefine(A, b)\n"},
      {"A=\n", "interprule: A=\ndefine(A, )\n"},
      {"A = b   \n", "interprule: A = b \ndefine(A, b )\n"},
      {"A = b # note\n", "interprule: A = b\ndefine(A, b)\n"},
      {"A =  two\n", "interprule: A = two\ndefine(A, two)\n"},
      {"A = b: c\n", "interprule: A = b: c\ndefine(A, b: c)\n"},
      {"A $(E) = x\n", "interprule: A  = x\ndefine(A, x)\n"},
      {"A = \\\n  b\n", "interprule: A =  b\ndefine(A,  b)\n"},
  };
  for (const row& r : rows) check(r);
}

TEST(Reading, ReferencesInRuleLines) {
  row rows[] = {
      {"X = 1\nt$(X): $(U)d\n",
       "interprule: X = 1\ndefine(X, 1)\nPullp = 1interprule: t1: d\ntarget = "
       "'t1'\ndefinefile(t1)\n"
       "definefile(d)\n"},
      {"v = $(A)\n", "Pullp = x$(A)yinterprule: v = xy\ndefine(v, xy)\n", {"A=x$(A)y"}},
      {"v = $(A)\n", "Pullp = $(B)Pullp = binterprule: v = b\ndefine(v, b)\n", {"A=$(B)", "B=b"}},
      {"X = v\nY = $$(X)\n",
       "interprule: X = v\ndefine(X, v)\nPullp = vinterprule: Y = $v\ndefine(Y, $v)\n"},
      {"Y = a$\n", "interprule: Y = a$\ndefine(Y, a$)\n"},
      {"Y = $d(CC) $*.c\n", "interprule: Y = $d(CC) $*.c\ndefine(Y, $d(CC) $*.c)\n"},
      {"CC = cc\nY = $(  CC  )\n",
       "interprule: CC = cc\ndefine(CC, cc)\nPullp = ccinterprule: Y = cc\ndefine(Y, cc)\n"},
      {"Y = $(CC\n", "interprule: Y = CC\ndefine(Y, CC)\n"},
      {"Y = \xff$(U)\xff\n", "interprule: Y = \xff\xff\ndefine(Y, \xff\xff)\n"},
      {"$(E) x\n", "interpcmd:  x\nxcmd = 'x'\n"},
  };
  for (const row& r : rows) check(r);
}

TEST(Reading, ExplicitRules) {
  row rows[] = {
      {"a: b=c\n", "interprule: a: b=c\ntarget = 'a'\ndefinefile(a)\ndefinefile(b=c)\n"},
      {"x.obj : x.c\n",
       "interprule: x.obj : x.c\ntarget = 'x.obj'\ndefinefile(x.obj)\n"
       "defineextension(obj)\ndefinefile(x.c)\ndefineextension(c)\n"},
      {"c:\\src\\X.OBJ: x.c\n",
       "interprule: c:\\src\\X.OBJ: x.c\ntarget = 'c:\\src\\X.OBJ'\ndefinefile(c:\\src\\X.OBJ)\n"
       "defineextension(obj)\ndefinefile(x.c)\ndefineextension(c)\n"},
      {"x.exe: a.obj<obj> b<>\n",
       "interprule: x.exe: a.obj<obj> b<>\ntarget = 'x.exe'\ndefinefile(x.exe)\n"
       "defineextension(exe)\ndefinefile(a.obj)\ndefineextension(obj)\ndefinefile(b)\n"},
      {"a b: c\n\tcmd\n",
       "interprule: a b: c\ndefinefile(a)\ntarget = 'b'\ndefinefile(b)\ndefinefile(c)\n"
       "interpcmd: cmd\nxcmd = 'cmd'\n"},
      {"p: q\nq: r\n",
       "interprule: p: q\ntarget = 'p'\ndefinefile(p)\ndefinefile(q)\n"
       "interprule: q: r\ntarget = 'q'\ndefinefile(q)\ndefinefile(r)\n"},
  };
  for (const row& r : rows) check(r);
}

TEST(Reading, CommandBlocks) {
  row rows[] = {
      {"all:\n\tone  two \n\n# note\n   \n\tthree # c\nX=1\n",
       "interprule: all:\ntarget = 'all'\ndefinefile(all)\n"
       "interpcmd: one two \nxcmd = 'one two '\ninterpcmd: three\nxcmd = 'three'\n"
       "interprule: X=1\ndefine(X, 1)\n"},
      {"all:\n\tlast",
       "interprule: all:\ntarget = 'all'\ndefinefile(all)\n"
       "interpcmd: last\nxcmd = 'last'\n"},
      {"all:\n\t$(CC) $< \\\n\t  more\n",
       "interprule: all:\ntarget = 'all'\ndefinefile(all)\n"
       "interpcmd: $(CC) $<  more\nxcmd = '$(CC) $<  more'\n"},
      {".c.obj:\n\tcc -c $<\n",
       "interprule: .c.obj:\ndefineextension(obj)\ndefineextension(c)\ndefineedepend(obj, c)\n"
       "interpcmd: cc -c $<\nxcmd = 'cc -c $<'\n"},
      {".C.OBJ:\n",
       "interprule: .C.OBJ:\ndefineextension(OBJ)\ndefineextension(C)\ndefineedepend(obj, c)\n"},
      {".C .OBJ :\n",
       "interprule: .C .OBJ :\ndefineextension(OBJ)\ndefineextension(C)\n"
       "defineedepend(obj, c)\n"},
  };
  for (const row& r : rows) check(r);
}

TEST(Reading, Errors) {
  struct {
    std::string makefile, errors;
  } rows[] = {
      {"=b\n", "Error makefile 2: Command syntax error\n"},
      {": x\n", "Error makefile 2: Command syntax error\n"},
      {"$(EMPTY)\n", "Error makefile 2: Command syntax error\n"},
      {"x.obj:x.c\n", "Error makefile 2: Command syntax error\n"},
      {"\n\tcmd\n", "Error makefile 3: Command syntax error\n"},
      {".c.obj: x\n", "Error makefile 2: Command syntax error\n"},
      {".c:\n", "Error makefile 2: Command syntax error\n"},
      {".obj\n", "Error makefile 2: Command syntax error\n"},
      {"a b c: d e\n\tcmd\nb: f\n", "Error makefile 4: Redefinition of target 'b'\n"},
      {"a: b\nb:\n\tx\nb: c\n", "Error makefile 5: Redefinition of target 'b'\n"},
      {"A: b\nA: c\n", "Error makefile 3: Redefinition of target 'A'\n"},
      {".c.obj: x\n\tcmd\n",
       "Error makefile 2: Command syntax error\nError makefile 3: Command syntax error\n"},
      {"a:\n\tx\n=y\na: z\n",
       "Error makefile 4: Command syntax error\nError makefile 5: Redefinition of target 'a'\n"},
  };
  for (auto& r : rows) {
    sandbox box({{"makefile", r.makefile}});
    result got = box.run({});
    int count = 0;
    for (size_t p = 0; (p = r.errors.find("Error", p)) != std::string::npos; ++p) ++count;
    EXPECT_EQ(got.out, SIGNON + crlf(r.errors) + memline() +
                           crlf("*** " + std::to_string(count) + " errors in compile ***\n"))
        << r.makefile;
    EXPECT_EQ(got.status, 1);
  }
}

TEST(Reading, LineBufferLimit) {
  // "A = " and the value fill exactly 2048 characters: no error. One more: one error, and the
  // line is kept to its first 2048 characters.
  std::string fits = "A = " + std::string(2044, 'x') + "\n";
  sandbox ok({{"makefile", fits + "all:\n"}});
  ok.write("all", "");
  EXPECT_EQ(ok.run({}).out, SIGNON + memline());

  std::string one = "A = " + std::string(2045, 'x') + "\n";
  sandbox single({{"makefile", one}});
  EXPECT_EQ(single.run({}).out, SIGNON + crlf("Error makefile 1: Rule line too long\n") +
                                    memline() + crlf("*** 1 errors in compile ***\n"));

  std::string over = "A = " + std::string(2046, 'x') + "\n";
  sandbox box({{"makefile", over}});
  result got = box.run({});
  EXPECT_EQ(got.out, SIGNON +
                         crlf("Error makefile 1: Rule line too long\n"
                              "Error makefile 1: Rule line too long\n") +
                         memline() + crlf("*** 2 errors in compile ***\n"));
  EXPECT_EQ(got.status, 1);

  // A stored command over the limit is reported with the message of the rule line before it.
  sandbox cmd({{"makefile", "all:\n\t" + std::string(2049, 'c') + "\n"}});
  got = cmd.run({});
  EXPECT_EQ(got.out, SIGNON + crlf("Error makefile 2: Rule line too long\n") + memline() +
                         crlf("*** 1 errors in compile ***\n"));
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST(Reading, LineNumbersBeyond32767) {
  // Large generated makefiles keep their true line numbers in messages.
  sandbox box({{"makefile", std::string(70000, '\n') + "=b\n"}});
  result got = box.run({});
  EXPECT_EQ(got.out, SIGNON + crlf("Error makefile 70002: Command syntax error\n") + memline() +
                         crlf("*** 1 errors in compile ***\n"));
  EXPECT_EQ(got.status, 1);
}

}  // namespace
}  // namespace e2e
