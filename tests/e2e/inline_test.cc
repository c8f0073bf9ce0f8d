// End-to-end tests of inline files: reading their content, the -n listing, the files written and
// their names, and that none is left behind however the run ends.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

const std::string ON = "DOSMAKE_EXTENSIONS = 1\n";

// Helper programs, found in the current directory as NAME.exe. Each appends what the inline
// files named in its arguments hold to "seen", so a row can tell what a program read.
const std::vector<file> tools = {
    tool("show"),
    tool("fail"),
    // Ends itself as a Ctrl-C at the keyboard would: the make is signalled too.
    tool("intr", "intrmake"),
    // Tells the make to stop while it waits, then still reads its files: the make must wait for
    // it and remove them only afterwards. It ignores the signal should the make pass it on.
    tool("stop"),
};

// Why rows need a POSIX host.
const char* const MAPPED =
    "DOS names in an inline file are mapped to host names on a POSIX host only";
// The counterpart of MAPPED: two rows with the same makefile and the same content expect
// "sub/a.obj" on a POSIX host and "SUB\A.OBJ" on Windows, and check runs just one of them.
const char* const ASWRITTEN = "a Windows program takes the DOS names of an inline file as written";
// Goes into the posix field of the rows that stop the make by a signal; check prints it when it
// passes over them under the emulator.
const char* const STOPPED =
    "the make is told to stop by a signal: Windows has no SIGTERM or SIGHUP";

// Within this namespace this type hides the harness's row, as the check below hides the harness's.
// The tables fill it by position, so a new field belongs at the end: one put in the middle would
// shift the values of the rows below it.
struct row {
  // A plain C string because check hands it to printf's %s; it also labels the failures of its
  // row.
  const char* what;
  std::string makefile;
  std::vector<std::string> args;
  std::string out;  // everything after the sign-on line, exact bytes
  int status = 0;
  // Left empty, it demands that no program read anything from an inline file, as in a run with -n.
  std::string seen = "";  // what the programs read from inline files
  std::vector<file> files = {};
  std::vector<std::string> present = {};
  std::vector<std::string> absent = {};
  std::vector<std::string> env = {};
  // Null here and in windows means that the row runs on both hosts. With both set it would run on
  // neither, since check passes over it in either case.
  const char* posix = nullptr;    // why the row needs a POSIX host, when it does
  const char* windows = nullptr;  // why it runs on Windows only, when it does
};

// The names in the directory that look like inline files.
std::vector<std::string> tempnames(const sandbox& box) {
  std::vector<std::string> names;
  // A directory that cannot be opened gives an empty list, the same answer as a directory with no
  // inline files.
  if (DIR* d = opendir(box.dir().c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      // An inline file's name has 12 characters: "dm", six digits and ".tmp". Setting bit 0x20
      // turns an upper-case letter into its lower-case form ('D' 0x44 becomes 'd' 0x64), so
      // DM000002.TMP is found as well. The digits and the extension are not looked at.
      if (n.size() == 12 && (n[0] | 0x20) == 'd' && (n[1] | 0x20) == 'm') names.push_back(n);
    }
    closedir(d);
  }
  return names;
}

// Carries out each row in turn: passes over those meant for the other host, builds the directory,
// runs the make once and compares everything the row states. The checks are EXPECTs, so one
// mismatch does not hide the others or stop the later rows.
void check(const std::vector<row>& rows) {
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // A non-empty emulator name means that the programs run as Windows programs. The row is left
    // before a sandbox is made, and the printed reason keeps the omission visible in the test log.
    if (r.posix && !emulator().empty()) {
      std::printf("[ POSIX    ] %s: not run here: %s\n", r.what, r.posix);
      continue;
    }
    if (r.windows && emulator().empty()) {
      std::printf("[ WINDOWS  ] %s: not run here: %s\n", r.what, r.windows);
      continue;
    }
    sandbox box(tools);
    for (const file& f : r.files) box.write(f);
    // Written last, so the row's makefile text wins over a fixture that bears the same name.
    box.write("makefile", r.makefile);
    result got = box.run(r.args, r.env);
    EXPECT_EQ(got.out, SIGNON + r.out);
    EXPECT_EQ(got.status, r.status);
    // The helpers append to "seen", so with several commands or files its text is in the order in
    // which they were read.
    EXPECT_EQ(box.read("seen"), r.seen);
    for (const std::string& name : r.present) EXPECT_TRUE(box.exists(name)) << name;
    for (const std::string& name : r.absent) EXPECT_FALSE(box.exists(name)) << name;
    // No inline file survives the run: only the fixtures' own are there.
    std::vector<std::string> fixtures;
    // A row may supply files with such names itself to occupy them. They must still be there after
    // the run, so they are expected rather than ignored.
    for (const file& f : r.files)
      if (f.name.size() == 12 && (f.name[0] | 0x20) == 'd') fixtures.push_back(f.name);
    std::vector<std::string> left = tempnames(box);
    // readdir gives names in no fixed order, so both lists are sorted before they are compared.
    std::sort(left.begin(), left.end());
    std::sort(fixtures.begin(), fixtures.end());
    EXPECT_EQ(left, fixtures);
  }
}

// Output of a run that read cleanly: the memory line, then what making printed.
std::string made(const std::string& text) {
  // Only the make's own text belongs in the argument, as it gets CR LF here. What a helper prints
  // ends in a bare line feed and is appended after the call: made("\tshow x\n") + "show x\n".
  return memline() + crlf(text);
}

// Every row passes -n, so commands are listed and not run, yet the names are numbered as in a real
// run. With dm000000.tmp and DM000002.TMP present, two openers get 000001 and 000003. The
// character after && ends the content: for "&&| -x &&% end" the closing lines "| two" and "%%
// three" leave the rests " two" and "% three", which makes "end two% three".
TEST(Inline, ReadAndListed) {
  check({
      {"the content is listed after the command, expanded, without a tab; the rest of the "
       "closing line joins the command",
       ON + "INC = include\ncc.cfg: makefile\n\tcopy &&! cc.cfg\n-O2\n-I$(INC)\n! /v\n",
       {"-n", "cc.cfg"},
       made("\tcopy dm000000.tmp cc.cfg /v\n-O2\n-Iinclude\n")},
      {"file-name macros in content; a line that held only a comment is an empty line",
       ON + "prog.exe: main.obj util.obj\n\tld -o $@ @&&|\n$**\n\t\t# (nothing more)\n|\n",
       {"-n"},
       made("\tld -o prog.exe @dm000000.tmp\nmain.obj util.obj\n\n"),
       0,
       "",
       {{"main.obj", ""}, {"util.obj", ""}}},
      {"content is read as makefile text: comments go, blanks fold, a backslash joins lines, "
       "a trailing blank stays, nothing is a directive or expanded while reading",
       ON + "all:\n\tshow @&&|\n   a.obj \\\nb.obj   # note\n!if 0\nx \n$(X)\n | after\n",
       {"-n", "-DX=late"},
       made("\tshow @dm000000.tmp after\na.obj b.obj\n!if 0\nx \nlate\n")},
      {"several files on one line: contents in the order of the openers (the second one's is an "
       "empty line), each rest appended in turn; the block goes on after the closing line",
       ON + "all:\n\tshow @&&| -x &&% end\none\n| two\n\n%% three\n\tshow next &&|\nn\n|\n",
       {"-n"},
       made("\tshow @dm000000.tmp -x dm000001.tmp end two% three\none\n\n\tshow next "
            "dm000002.tmp\nn\n")},
      {"what is no opener: && before a blank or the end, & after $, an opener in a rest",
       ON + "all:\n\tshow $&&| a && b &&\n\tshow &&| in\n| &&% rest\n\tshow $$&&|\n",
       {"-n"},
       made("\tshow all&| a && b &&\n\tshow dm000000.tmp in &&% rest\n\tshow $all&|\n")},
      {"names that exist, in any case, are passed over and the counter moves on",
       ON + "all:\n\tshow &&|\n|\n\tshow &&|\n|\n",
       {"-n"},
       made("\tshow dm000001.tmp\n\tshow dm000003.tmp\n"),
       0,
       "",
       {{"dm000000.tmp", "mine"}, {"DM000002.TMP", "mine"}}},
      {"an inline file in a skipped branch is skipped with it",
       ON + "!if 0\nskip:\n\tshow &&|\nX = 1\n|\n!endif\nall:\n\tshow [$(X)]\n",
       {"-n"},
       made("\tshow []\n")},
      {"in a skipped branch a content line beginning with ! is a directive: the closing line "
       "is then a makefile line",
       ON + "!if 0\nskip:\n\tshow &&|\n!endif\n|\nall:\n\tshow ok\n",
       {"-n"},
       "Error makefile 7: Command syntax error\r\n" + memline() + "*** 1 errors in compile ***\r\n",
       1},
      {"in a branch taken it is content, and the !if stays open",
       ON + "!if 1\nskip:\n\tshow &&|\n!endif\n|\nall:\n\tshow ok\n",
       {"-n"},
       "Error makefile 9: Unexpected end of file in conditional started at line 2\r\n" + memline() +
           "*** 1 errors in compile ***\r\n",
       1},
      {"-n lists the content as written",
       ON + "all:\n\tshow @&&|\nSUB\\A.OBJ\n|\n",
       {"-n"},
       made("\tshow @dm000000.tmp\nSUB\\A.OBJ\n"),
       0,
       "",
       {{"sub/a.obj", ""}}},
      {"an implicit rule's command, with the rule's file-name macros in the content, where "
       "braces are ordinary characters",
       ON + ".c.obj:\n\tcc{ @&&|}\n$< -o $@ {$*}\n|\nall: a.obj\n",
       {"-n"},
       made("\tcc @dm000000.tmp\na.c -o a.obj {a}\n"),
       0,
       "",
       {{"a.c", ""}}},
      {"line numbers count the content lines (a directive's message names the line after it)",
       ON + "all:\n\tshow &&|\na\n|\n!error here\n",
       {"-n"},
       "Fatal makefile 7: Error directive: here\r\n",
       1},
  });
}

// An error while reading ends the run with status 1 before anything is made, even without -n. In
// the row of long lines the opening line has 16380 characters with its tab, so it takes the 20 b's
// of the rest to make it too long, while the 16390 c's of the content are too long by themselves.
TEST(Inline, ReadingErrors) {
  check({
      {"a missing closing line: the opening line's number, at the end of the file",
       ON + "prog.exe: a.obj\n\tld @&&|\n",
       {},
       "Error makefile 4: Unexpected end of file in inline file started at line 3\r\n" + memline() +
           "*** 1 errors in compile ***\r\n",
       1},
      {"the last line has no line end; an opening line continued on the next counts where it "
       "ends",
       ON + "all:\n\tshow \\\n @&&|\na\nb",
       {},
       "Error makefile 6: Unexpected end of file in inline file started at line 4\r\n" + memline() +
           "*** 1 errors in compile ***\r\n",
       1},
      {"a content line and the rests are each bounded by the line buffer, with one message",
       ON + "all:\n\tshow " + std::string(16370, 'a') + " &&|\n" + std::string(16390, 'c') + "\n|" +
           std::string(20, 'b') + "\n",
       {"-n"},
       "Error makefile 4: Rule line too long\r\nError makefile 6: Rule line too long\r\n" +
           memline() + "*** 2 errors in compile ***\r\n",
       1},
      {"inside an !if: the inline file's message comes first",
       ON + "!if 1\nall:\n\tld @&&|\na\n",
       {},
       "Error makefile 6: Unexpected end of file in inline file started at line 4\r\n"
       "Error makefile 6: Unexpected end of file in conditional started at line 2\r\n" +
           memline() + "*** 2 errors in compile ***\r\n",
       1},
  });
}

// What counts is the switch's state when the command line is read, not when the command is made:
// turning it on further down does not make an earlier && an opener.
TEST(Inline, SwitchOffReadsMakefileLines) {
  const std::string block = "all:\n\tshow @&&|\n\tshow in\n|\n";
  check({
      {"off while the block is read: the content lines are makefile lines",
       block,
       {"-n"},
       "Error makefile 5: Command syntax error\r\n" + memline() + "*** 1 errors in compile ***\r\n",
       1},
      {"turned on after the block: && is ordinary text when made",
       "all:\n\tshow @&&! x\n" + ON,
       {},
       made("\tshow @&&! x\n") + "show @&&! x\n"},
      {"turned off before the block, on again after it",
       ON + "!undef DOSMAKE_EXTENSIONS\nall:\n\tshow &&|\n\tshow in\n" + ON,
       {"-n"},
       made("\tshow &&|\n\tshow in\n")},
  });
}

TEST(Inline, WrittenAndRemoved) {
  check({
      {"written with CR LF, an empty list as an empty file; the program reads them",
       ON + "all:\n\tshow @&&| &&%\n a.obj  b.obj\n\n|\n%\n",
       {},
       made("\tshow @dm000000.tmp dm000001.tmp\n") + "show @dm000000.tmp dm000001.tmp\n",
       0,
       "a.obj b.obj\r\n\r\n"},
      {"DOS names in the content reach the program as host names",
       ON + "all:\n\tshow @&&|\nSUB\\A.OBJ -Isub\\inc\n|\n",
       {},
       made("\tshow @dm000000.tmp\n") + "show @dm000000.tmp\n",
       0,
       "sub/a.obj -Isub/inc\r\n",
       {{"sub/a.obj", ""}},
       {},
       {},
       {},
       MAPPED},
      {"on Windows they reach it as written",
       ON + "all:\n\tshow @&&|\nSUB\\A.OBJ -Isub\\inc\n|\n",
       {},
       made("\tshow @dm000000.tmp\n") + "show @dm000000.tmp\n",
       0,
       "SUB\\A.OBJ -Isub\\inc\r\n",
       {{"sub/a.obj", ""}},
       {},
       {},
       {},
       nullptr,
       ASWRITTEN},
      {"DOSMAKE_ARGMAP=0 turns that off",
       ON + "all:\n\tshow @&&|\nSUB\\A.OBJ -Isub\\inc\n|\n",
       {},
       made("\tshow @dm000000.tmp\n") + "show @dm000000.tmp\n",
       0,
       "SUB\\A.OBJ -Isub\\inc\r\n",
       {{"sub/a.obj", ""}},
       {},
       {},
       {"DOSMAKE_ARGMAP=0"}},
      {"an option word's text is mapped only after a letter that takes a name, or with a "
       "backslash; a quote after other characters of a word stays, and holds its blanks",
       ON + "all:\n\tshow @&&|\n-DDEBUG -DWIN32 -Wall -lm -Iinc -DX=\"a b\" -DP=\"inc\\sys\" "
            "\"inc\\sys\" -DV=\"0.96\"\n|\n",
       {},
       made("\tshow @dm000000.tmp\n") + "show @dm000000.tmp\n",
       0,
       "-DDEBUG -DWIN32 -Wall -lm -IINC -DX=\"a b\" -DP=\"inc\\sys\" \"INC/SYS\" -DV=\"0.96\"\r\n",
       {{"debug/KEEP", ""}, {"win32/KEEP", ""}, {"ALL", ""}, {"M", ""}, {"INC/SYS/KEEP", ""}},
       {},
       {},
       {},
       MAPPED},
      {"through the interpreter: copy of an inline file",
       ON + "INC = include\ncc.cfg: makefile\n\tcopy &&! cc.cfg\n-O2\n-I$(INC)\n! /v\n",
       {},
       made("\tcopy dm000000.tmp cc.cfg /v\n        1 file(s) copied\n"),
       0,
       "",
       {},
       {"cc.cfg"}},
      {"an existing file is never overwritten: its name is passed over",
       ON + "all:\n\tshow &&|\nnew\n|\n",
       {},
       made("\tshow dm000002.tmp\n") + "show dm000002.tmp\n",
       0,
       "new\r\n",
       {{"dm000000.tmp", "mine"}, {"DM000001.TMP", "mine"}},
       {"dm000000.tmp", "DM000001.TMP"}},
      {"a failing command: the file is gone before the error line",
       ON + "prog.exe:\n\tfail @&&|\n$*\n|\n",
       {"-="},
       crlf("process(makefile)\ninterprule: DOSMAKE_EXTENSIONS = 1\n"
            "define(DOSMAKE_EXTENSIONS, 1)\nsetdialect(1)\ninterprule: prog.exe:\n"
            "target = 'prog.exe'\ndefinefile(prog.exe)\ndefineextension(exe)\n"
            "interpcmd: fail @&&|\nxcmd = 'fail @&&|'\nreadinline(|, 1)\n") +
           made("make(prog.exe)\nwriteinline(dm000000.tmp)\n\tfail @dm000000.tmp\n") +
           "fail @dm000000.tmp\n" +
           crlf("exit code = 2 cutoff = 0\nremoveinline(dm000000.tmp)\n\n"
                "** error 2 ** deleting prog.exe\n"),
       1,
       "prog\r\n"},
      {"a link failing with exit code 2, its list from $**",
       ON + "prog.exe: main.obj util.obj\n\tfail -o $@ @&&|\n$**\n\t\t# (nothing more)\n|\n",
       {},
       made("\tfail -o prog.exe @dm000000.tmp\n") + "fail -o prog.exe @dm000000.tmp\n" +
           crlf("\n** error 2 ** deleting prog.exe\n"),
       1,
       "main.obj util.obj\r\n\r\n",
       {{"main.obj", ""}, {"util.obj", ""}}},
      {"a program that cannot be started after the file was made",
       ON + "all:\n\tnothere &&|\nx\n|\n",
       {},
       made("\tnothere dm000000.tmp\n") + "Fatal: Unable to execute command: nothere\r\n",
       1},
      {"a file made after the current directory changed is removed from there",
       ON + "all:\n\tgo &&|\nx\n|\n\tnothere &&|\ny\n|\n",
       {},
       made("\tgo dm000000.tmp\n\tnothere dm000001.tmp\n") +
           "Fatal: Unable to execute command: nothere\r\n",
       1,
       "",
       {{"go.bat", "@cd sub\r\n"}, {"sub/keep", ""}},
       {"sub/keep"},
       {"sub/dm000001.tmp"}},
      {"a command ended by Ctrl-C",
       ON + "all:\n\tintr @&&|\nx\n|\n\tshow never\n",
       {},
       made("\tintr @dm000000.tmp\n"),
       1,
       "x\r\n"},
      {"the make told to stop by SIGTERM waits for the command, then removes the files",
       ON + "all:\n\tstop TERM @&&|\nx\n|\n\tshow never\n",
       {},
       made("\tstop TERM @dm000000.tmp\n") + "stopped\n",
       1,
       "x\r\n",
       {},
       {},
       {},
       {},
       STOPPED},
      {"and by SIGHUP",
       ON + "all:\n\tstop HUP @&&|\ny\n|\n",
       {},
       made("\tstop HUP @dm000000.tmp\n") + "stopped\n",
       1,
       "y\r\n",
       {},
       {},
       {},
       {},
       STOPPED},
  });
}

// A symbolic link that leads nowhere holds its name as a file does, in any letter case: the run
// cannot create a file there, and -n names the file the run would make.
TEST(Inline, ALinkThatLeadsNowhereHoldsItsName) {
  // Leaves before the sandbox is made, since the whole test rests on links that the shell creates.
  if (!emulator().empty()) {
    std::printf("[ POSIX    ] not run here: the links are made by the host's shell\n");
    return;
  }
  const std::string makefile = ON + "all:\n\tshow &&|\nx\n|\n";
  sandbox box(tools);
  box.write("makefile", makefile);
  // A test for existence that follows links would report nothing under either name and hand out
  // dm000000.tmp. The second link is in upper case so that the letter case is covered too.
  box.shell("ln -s nowhere dm000000.tmp && ln -s nowhere DM000001.TMP");
  result got = box.run({"-n"});
  EXPECT_EQ(got.out, SIGNON + made("\tshow dm000002.tmp\nx\n"));
  EXPECT_EQ(got.status, 0);
  // The real run must arrive at the name that -n announced, dm000002.tmp, and remove that file
  // again.
  got = box.run({});
  EXPECT_EQ(got.out, SIGNON + made("\tshow dm000002.tmp\n") + "show dm000002.tmp\n");
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(box.read("seen"), "x\r\n");
  std::vector<std::string> left = tempnames(box);
  std::sort(left.begin(), left.end());
  // Only the two links are left. Upper-case letters sort before lower-case ones, so DM000001.TMP
  // comes first despite its higher number.
  EXPECT_EQ(left, (std::vector<std::string>{"DM000001.TMP", "dm000000.tmp"}));
  // The links were made through the shell and are not among the sandbox's fixtures, so its
  // destructor would fail the test if they were still there.
  box.shell("rm dm000000.tmp DM000001.TMP");
}

// The make is held in its own output, with its inline file made and the command not yet started:
// its standard output is a pipe of one page that the test stops reading after the trace line of
// the file; the command's echo, longer than the pipe holds, cannot be written. A signal then
// reaches the make while it runs itself.
TEST(Inline, ASignalWhileTheMakeItselfRunsRemovesTheFile) {
  // After the trace line is seen, the test's last read can have taken at most 4096 bytes and the
  // pipe holds 4096 more. Together that is 8192, less than the echo of over 14000, so the make
  // stays blocked. The command must also stay within the make's limit for a line, so the length
  // cannot grow freely.
  const std::string x(14000, 'x');
  // Everything the make could print up to and including the command's echo, with the trace that -=
  // turns on. The run is cut off somewhere within it, so it is compared as a prefix.
  const std::string whole =
      SIGNON +
      crlf(
          "process(makefile)\ninterprule: DOSMAKE_EXTENSIONS = 1\ndefine(DOSMAKE_EXTENSIONS, 1)\n"
          "setdialect(1)\ninterprule: all:\ntarget = 'all'\ndefinefile(all)\ninterpcmd: show &&| " +
          x + "\nxcmd = 'show &&| " + x + "'\nreadinline(|, 1)\n") +
      memline() + crlf("make(all)\nwriteinline(dm000000.tmp)\n\tshow dm000000.tmp " + x + "\n");
  // Its appearance tells the test that the inline file has been made, which is the moment to stop
  // reading.
  const std::string written = "writeinline(dm000000.tmp)\r\n";
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    sandbox box(tools);
    box.write("makefile", ON + "all:\n\tshow &&| " + x + "\n\n|\n");
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    // A pipe on Linux normally holds 64 KB; the whole echo would fit, and the make would go on to
    // start the command before the signal came.
    ASSERT_GE(fcntl(out[0], F_SETPIPE_SZ, 4096), 0);
    std::string prog = program("dosmake");
    // Started by hand rather than through box.run, because the test needs the process id and must
    // decide itself when to read the output.
    pid_t pid = fork();
    if (pid == 0) {
      dup2(out[1], 1);
      // The child gives up its copy of the reading end too, so that the test alone holds it.
      close(out[0]);
      close(out[1]);
      // An ignored signal stays ignored across exec. If the test itself was started that way, as
      // nohup does with SIGHUP, the make would inherit it, so the defaults are restored first.
      for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) signal(s, SIG_DFL);
      // _exit leaves without running the test program's exit handlers or flushing its copied
      // output buffers a second time. As the directory changes before exec, a relative program
      // path would no longer be found.
      if (chdir(box.dir().c_str()) != 0) _exit(126);
      // The timer survives exec: a make that hangs is ended by SIGALRM after two minutes, which
      // closes the pipe and lets the reads below finish.
      alarm(120);
      execl(prog.c_str(), prog.c_str(), "-=", static_cast<char*>(nullptr));
      _exit(127);
    }
    // While the test kept its own writing end open, read would never report the end of the output.
    close(out[1]);
    std::string got;
    char buf[4096];
    ssize_t n;
    // The search covers all the text gathered so far, as the trace line may be split between two
    // reads. It also ends when the make closes its output early, which the assertion below then
    // catches.
    while (got.find(written) == std::string::npos && (n = read(out[0], buf, sizeof buf)) > 0)
      got.append(buf, n);
    ASSERT_NE(got.find(written), std::string::npos);
    // Shows that the file was really there before the signal, so that its absence at the end means
    // it was removed.
    EXPECT_TRUE(box.exists("dm000000.tmp"));
    // The remaining output is drained before the wait: a make still blocked on the full pipe could
    // otherwise never get to its end, and waitpid would not return.
    kill(pid, sig);
    while ((n = read(out[0], buf, sizeof buf)) > 0) got.append(buf, n);
    close(out[0]);
    int status;
    waitpid(pid, &status, 0);
    // The make must end by itself with status 1. Death by the signal would make WIFEXITED false,
    // and so would the alarm.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    // The figure is masked first, because whole holds the memory line in its masked form and the
    // lengths must agree.
    got = masked(got);
    // If got were longer than whole, substr would give just whole and the comparison would fail,
    // so output from the command itself is caught too.
    EXPECT_EQ(got, whole.substr(0, got.size()));  // what was written before the end, no more
    EXPECT_EQ(tempnames(box), std::vector<std::string>{});
  }
}

// Uses the host's cc instead of a helper, with the object list in the inline file. That list is
// written with CR LF, so the link also shows that the compiler accepts such line ends.
TEST(Inline, LinksObjectsWithTheHostCompiler) {
  sandbox box({
      {"main.c", "int part(void);\nint main(void) { return part() - 42; }\n"},
      {"util.c", "int part(void) { return 42; }\n"},
  });
  // No target is given to run, so the first one, prog, is made; its two objects do not exist yet
  // and come from the .c.o rule, in the order they are listed.
  box.write("makefile", ON + "prog: main.o util.o\n\tcc -o prog @&&|\nmain.o\nutil.o\n|\n"
                             ".c.o:\n\tcc -c $<\n");
  result got = box.run({});
  EXPECT_EQ(got.out, SIGNON + made("\tcc -c main.c\n\tcc -c util.c\n\tcc -o prog @dm000000.tmp\n"));
  EXPECT_EQ(got.status, 0);
  // main returns part() - 42, which is 0 only if util.o was linked in and gives 42; the shell
  // prints "ran" only on that status.
  EXPECT_EQ(box.shell("./prog && echo ran"), "ran\n");
  EXPECT_EQ(tempnames(box), std::vector<std::string>{});
}

}  // namespace
}  // namespace e2e
