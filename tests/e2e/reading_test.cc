// Reading makefiles: macro definitions, rule lines, implicit-rule headers, command blocks and
// the line buffer's limit, observed through the -= trace and the error lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// The row that reads the makefile under -= and then makes only "made", a plain existing file,
// so that the output after reading is always the same three lines; trace is what -= prints
// after "process(makefile)", with bare line feeds.
row traced(const std::string& makefile, const std::string& trace,
           std::vector<std::string> env = {}) {
  // The expected age of made is a fixed text, so the time zone is pinned too; env is a copy, so
  // the caller's list stays as it was.
  env.push_back("TZ=UTC");
  // No row's makefile names made, so its macros and rules leave the last three lines alone. The
  // memory line stays outside crlf because memline() already gives it in output form.
  return {.makefile = makefile,
          .files = {{"made", ""}},
          .args = {"-=", "made"},
          .env = env,
          .out = crlf("process(makefile)\n" + trace) + memline() +
                 crlf("definefile(made)\nmake(made)\nage of made is 2b29:dd4\n")};
}

// The row of a makefile whose reading reports these errors (bare line feeds): the run ends
// after the memory line with their count.
row failed(const std::string& makefile, const std::string& errors) {
  int count = 0;
  // Stepping p past each hit keeps the loop from finding it again. The search minds case, so
  // "Error makefile 2: Command syntax error" counts once, not twice.
  for (size_t p = 0; (p = errors.find("Error", p)) != std::string::npos; ++p) ++count;
  // Without -= there is no trace, just the errors. The summary keeps its plural for a single one:
  // "*** 1 errors in compile ***".
  return {.makefile = makefile,
          .out = crlf(errors) + memline() +
                 crlf("*** " + std::to_string(count) + " errors in compile ***\n"),
          .status = 1};
}

// Runs of blanks shrink to one before references are expanded, so "A $(E) = x" with E undefined
// shows two blanks in the trace and still defines A. One blank after the = is dropped and a second
// is kept: the continued line gives the value " b". A trailing blank stays in the value unless a
// comment follows it.
TEST(Reading, MacroDefinitions) {
  std::vector<row> rows = {
      traced("A=b\n", "interprule: A=b\ndefine(A, b)\n"),
      traced("A =b\n", "interprule: A =b\ndefine(A, b)\n"),
      traced("A= b\n", "interprule: A= b\ndefine(A, b)\n"),
      traced("A = b\n", "interprule: A = b\ndefine(A, b)\n"),
      traced("A=\n", "interprule: A=\ndefine(A, )\n"),
      traced("A = b   \n", "interprule: A = b \ndefine(A, b )\n"),
      traced("A = b # note\n", "interprule: A = b\ndefine(A, b)\n"),
      traced("A =  two\n", "interprule: A = two\ndefine(A, two)\n"),
      traced("A = b: c\n", "interprule: A = b: c\ndefine(A, b: c)\n"),
      traced("A $(E) = x\n", "interprule: A  = x\ndefine(A, x)\n"),
      traced("A = \\\n  b\n", "interprule: A =  b\ndefine(A,  b)\n"),
  };
  check(rows);
}

// Pullp is traced without a line feed as a defined macro is expanded, hence "Pullp =
// 1interprule:". An undefined name gives nothing and no Pullp. Values are expanded in turn, but a
// macro met inside its own value is empty, which ends the recursion: A=x$(A)y gives xy. $$ is no
// escape: with X = v, $$(X) becomes $v. In the last row the expanded line starts with a blank, so
// it is read as a command.
TEST(Reading, ReferencesInRuleLines) {
  std::vector<row> rows = {
      traced("X = 1\nt$(X): $(U)d\n",
             "interprule: X = 1\ndefine(X, 1)\nPullp = 1interprule: t1: d\ntarget = "
             "'t1'\ndefinefile(t1)\n"
             "definefile(d)\n"),
      traced("v = $(A)\n", "Pullp = x$(A)yinterprule: v = xy\ndefine(v, xy)\n", {"A=x$(A)y"}),
      traced("v = $(A)\n", "Pullp = $(B)Pullp = binterprule: v = b\ndefine(v, b)\n",
             {"A=$(B)", "B=b"}),
      traced("X = v\nY = $$(X)\n",
             "interprule: X = v\ndefine(X, v)\nPullp = vinterprule: Y = $v\ndefine(Y, $v)\n"),
      traced("Y = a$\n", "interprule: Y = a$\ndefine(Y, a$)\n"),
      traced("Y = $d(CC) $*.c\n", "interprule: Y = $d(CC) $*.c\ndefine(Y, $d(CC) $*.c)\n"),
      traced("CC = cc\nY = $(  CC  )\n",
             "interprule: CC = cc\ndefine(CC, cc)\nPullp = ccinterprule: Y = cc\ndefine(Y, cc)\n"),
      traced("Y = $(CC\n", "interprule: Y = CC\ndefine(Y, CC)\n"),
      traced("Y = \xff$(U)\xff\n", "interprule: Y = \xff\xff\ndefine(Y, \xff\xff)\n"),
      traced("$(E) x\n", "interpcmd:  x\nxcmd = 'x'\n"),
  };
  check(rows);
}

// Whichever comes first, colon or =, decides the kind of line, so "a: b=c" is a rule with the
// source b=c. The colon of c:\src does not end the target. The last name before the colon is
// traced as the target. Extensions are defined in lower case here while file names keep theirs,
// and a <...> suffix is dropped from a source.
TEST(Reading, ExplicitRules) {
  std::vector<row> rows = {
      traced("a: b=c\n", "interprule: a: b=c\ntarget = 'a'\ndefinefile(a)\ndefinefile(b=c)\n"),
      traced("x.obj : x.c\n",
             "interprule: x.obj : x.c\ntarget = 'x.obj'\ndefinefile(x.obj)\n"
             "defineextension(obj)\ndefinefile(x.c)\ndefineextension(c)\n"),
      traced(
          "c:\\src\\X.OBJ: x.c\n",
          "interprule: c:\\src\\X.OBJ: x.c\ntarget = 'c:\\src\\X.OBJ'\ndefinefile(c:\\src\\X.OBJ)\n"
          "defineextension(obj)\ndefinefile(x.c)\ndefineextension(c)\n"),
      traced("x.exe: a.obj<obj> b<>\n",
             "interprule: x.exe: a.obj<obj> b<>\ntarget = 'x.exe'\ndefinefile(x.exe)\n"
             "defineextension(exe)\ndefinefile(a.obj)\ndefineextension(obj)\ndefinefile(b)\n"),
      traced("a b: c\n\tcmd\n",
             "interprule: a b: c\ndefinefile(a)\ntarget = 'b'\ndefinefile(b)\ndefinefile(c)\n"
             "interpcmd: cmd\nxcmd = 'cmd'\n"),
      traced("p: q\nq: r\n",
             "interprule: p: q\ntarget = 'p'\ndefinefile(p)\ndefinefile(q)\n"
             "interprule: q: r\ntarget = 'q'\ndefinefile(q)\ndefinefile(r)\n"),
  };
  check(rows);
}

// Blank and comment lines do not end a block; the unindented X=1 does. Commands are stored with
// their references unexpanded, so $(CC) leaves no Pullp. An implicit header names source then
// target, but the trace defines the target's extension first, and defineedepend has both in lower
// case even for .C.OBJ.
TEST(Reading, CommandBlocks) {
  std::vector<row> rows = {
      traced("all:\n\tone  two \n\n# note\n   \n\tthree # c\nX=1\n",
             "interprule: all:\ntarget = 'all'\ndefinefile(all)\n"
             "interpcmd: one two \nxcmd = 'one two '\ninterpcmd: three\nxcmd = 'three'\n"
             "interprule: X=1\ndefine(X, 1)\n"),
      traced("all:\n\tlast",
             "interprule: all:\ntarget = 'all'\ndefinefile(all)\n"
             "interpcmd: last\nxcmd = 'last'\n"),
      traced("all:\n\t$(CC) $< \\\n\t  more\n",
             "interprule: all:\ntarget = 'all'\ndefinefile(all)\n"
             "interpcmd: $(CC) $<  more\nxcmd = '$(CC) $<  more'\n"),
      traced(
          ".c.obj:\n\tcc -c $<\n",
          "interprule: .c.obj:\ndefineextension(obj)\ndefineextension(c)\ndefineedepend(obj, c)\n"
          "interpcmd: cc -c $<\nxcmd = 'cc -c $<'\n"),
      traced(
          ".C.OBJ:\n",
          "interprule: .C.OBJ:\ndefineextension(OBJ)\ndefineextension(C)\ndefineedepend(obj, c)\n"),
      traced(".C .OBJ :\n",
             "interprule: .C .OBJ :\ndefineextension(OBJ)\ndefineextension(C)\n"
             "defineedepend(obj, c)\n"),
  };
  check(rows);
}

TEST(Reading, Errors) {
  std::vector<row> rows = {
      failed("=b\n", "Error makefile 2: Command syntax error\n"),
      failed(": x\n", "Error makefile 2: Command syntax error\n"),
      failed("$(EMPTY)\n", "Error makefile 2: Command syntax error\n"),
      failed("x.obj:x.c\n", "Error makefile 2: Command syntax error\n"),
      failed("\n\tcmd\n", "Error makefile 3: Command syntax error\n"),
      failed(".c.obj: x\n", "Error makefile 2: Command syntax error\n"),
      failed(".c:\n", "Error makefile 2: Command syntax error\n"),
      failed(".obj\n", "Error makefile 2: Command syntax error\n"),
      failed("a b c: d e\n\tcmd\nb: f\n", "Error makefile 4: Redefinition of target 'b'\n"),
      failed("a: b\nb:\n\tx\nb: c\n", "Error makefile 5: Redefinition of target 'b'\n"),
      failed("A: b\nA: c\n", "Error makefile 3: Redefinition of target 'A'\n"),
      failed(".c.obj: x\n\tcmd\n",
             "Error makefile 2: Command syntax error\nError makefile 3: Command syntax error\n"),
      failed(
          "a:\n\tx\n=y\na: z\n",
          "Error makefile 4: Command syntax error\nError makefile 5: Redefinition of target 'a'\n"),
  };
  check(rows);
}

// Each character of a rule line past the limit is reported: 4 + 2046 is 2050, two over, so two
// errors.
TEST(Reading, LineBufferLimit) {
  // "A = " and the value fill exactly 2048 characters: no error. One more: one error, and the
  // line is kept to its first 2048 characters.
  check({
      {.makefile = "A = " + std::string(2044, 'x') + "\nall:\n",
       .files = {{"all", ""}},
       .out = memline()},
      failed("A = " + std::string(2045, 'x') + "\n", "Error makefile 1: Rule line too long\n"),
      failed("A = " + std::string(2046, 'x') + "\n",
             "Error makefile 1: Rule line too long\nError makefile 1: Rule line too long\n"),
      // A stored command over the limit is reported with the message of the rule line before it.
      failed("all:\n\t" + std::string(2049, 'c') + "\n", "Error makefile 2: Rule line too long\n"),
  });
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST(Reading, LineNumbersBeyond32767) {
  // Large generated makefiles keep their true line numbers in messages.
  check(failed(std::string(70000, '\n') + "=b\n", "Error makefile 70002: Command syntax error\n"));
}

}  // namespace
}  // namespace e2e
