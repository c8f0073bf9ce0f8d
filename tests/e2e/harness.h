// End-to-end test harness: a fresh temporary directory with a table of files, the built programs
// run in it, their exact stdout bytes and exit status.
#pragma once

#include <ctime>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// The directory holding the built dosmake and doscmd.
std::string bindir();

// The path of a built program (dosmake, doscmd, ...).
std::string program(const std::string& name);

// The program that runs the built programs, from DOSMAKE_EMULATOR ("" when they run natively):
// Windows programs under Wine, whose paths and outputs are the Windows host's.
std::string emulator();

// A path of this machine as the built programs see it: under the emulator, on its drive Z: with
// backslashes.
std::string hostform(const std::string& path);

// The exit status of a program that a Ctrl-C ended: 128 plus SIGINT on a POSIX host; on Windows
// the code 0xC000013A, of which the emulator reports the low byte.
int breakstatus();

// The sign-on line that starts every run, with its CR LF.
extern const char* const SIGNON;

// Turns every "\n" into "\r\n": expected texts are written with bare line feeds.
std::string crlf(const std::string& text);

// The output with the number of the "Available memory N bytes" line replaced by N, since the
// free-memory figure depends on the machine.
std::string masked(const std::string& out);

// The lines every run prints after reading: the memory line (masked) and its blank line.
std::string memline();

struct result {
  std::string out;  // exact stdout bytes (memory figure masked)
  int status;       // exit status, or 128 plus the signal number
};

// A fixture file: its name, content, modification time (seconds since the epoch; 0 for a fixed
// old default) and whether it is executable. A helper program (tool) is the test program under
// the name, and its content is the verb it does, when not the one its name says; a marked one
// carries the command interpreter's mark.
struct file {
  std::string name;
  std::string content;
  std::time_t mtime = 0;
  bool executable = false;
  bool tool = false;
  bool marked = false;
};

// The test program (tests/tool/dmtool.cc) as the helper of this name, a path in the directory:
// on a POSIX host an executable copy named so, on Windows NAME.exe. It does what the last
// component of the name says, or what verb says (a verb and leading arguments).
file tool(const std::string& name, const std::string& verb = "");

// As tool, but the test program carries the command interpreter's mark, by which the make hands
// it the private channel (a POSIX host only).
file markedtool(const std::string& name, const std::string& verb = "");

// The file name of a helper's program as a listing shows it: NAME, or NAME.exe on Windows.
std::string exe(const std::string& name);

class sandbox {
 public:
  sandbox();
  explicit sandbox(const std::vector<file>& files);
  sandbox(std::initializer_list<file> files) : sandbox(std::vector<file>(files)) {}
  // Fails the test when the directory holds an inline file (dm*.tmp) that was not written as a
  // fixture: no run may leave one behind.
  ~sandbox();
  sandbox(const sandbox&) = delete;
  sandbox& operator=(const sandbox&) = delete;

  const std::string& dir() const { return dir_; }
  void write(const file& f);
  void write(const std::string& name, const std::string& content, std::time_t mtime = 0);
  void settime(const std::string& name, std::time_t mtime);
  std::time_t mtime(const std::string& name) const;
  bool exists(const std::string& name) const;
  std::string read(const std::string& name) const;

  // Runs a built program (by default dosmake) in the directory. The environment is PATH (the
  // host's, unless env gives its own) plus env; stdin is given as text. Stderr must stay empty:
  // the test fails otherwise.
  result run(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
             const std::string& input = "") const;
  result runprog(const std::string& prog, const std::vector<std::string>& args,
                 const std::vector<std::string>& env = {}, const std::string& input = "") const;
  // The argument vector that starts prog with args (the emulator's first, when there is one),
  // and the environment that run gives a program: PATH (the host's, unless env gives its own),
  // env, and under the emulator what it needs.
  std::vector<std::string> command(const std::string& prog,
                                   const std::vector<std::string>& args = {}) const;
  std::vector<std::string> environment(const std::vector<std::string>& env) const;
  // Runs any command line through the host shell in the directory; returns its stdout.
  std::string shell(const std::string& command) const;

 private:
  std::string dir_;
  std::vector<std::string> fixtures_;  // the names written, as given
};

// One run and what it must give: the row of every end-to-end table. Every field has a default,
// so that a row names only what it is about.
struct row {
  std::string what = "";  // names the case when it fails (else the makefile or arguments)
  // Why the row needs a POSIX host, when it does: under the emulator it is not run, and the
  // reason is printed instead.
  std::string posix = "";
  // Why the row shows what the Windows host decides in its own way, when it does: it runs only
  // under the emulator, and on a POSIX host the reason is printed instead. It stands beside the
  // row of the same case that needs a POSIX host.
  std::string windows = "";
  std::optional<std::string> makefile = {};  // written as "makefile" when given
  std::vector<file> files = {};  // written after the table's base files and the makefile
  std::string setup = "";        // a host shell command run in the directory before the run
  std::string prog = "dosmake";  // the built program run
  std::vector<std::string> args = {};
  std::vector<std::string> env = {};  // added to PATH; "{doscmd}" stands for the interpreter's path
  std::string input = "";             // standard input
  // The whole standard output, exact bytes; for dosmake what follows its sign-on line. "{dir}"
  // stands for the directory in the interpreter's DOS form, "{exe}" for the extension a
  // helper's program file has on the host ("" or ".exe"), "{env}" for the environment a
  // program of the host receives in the row (each string on a line, the names in capitals, as
  // the interpreter keeps them on Windows); the memory and free-space figures are masked
  // ("Available memory N bytes", " N bytes free").
  std::string out = "";
  int status = 0;
  std::vector<std::string> present = {};  // files that exist afterwards
  std::vector<std::string> absent = {};   // files that do not
  std::vector<file> after = {};           // files that hold exactly these bytes afterwards
  std::vector<std::string> empty = {};    // directories left empty
  bool unchanged = false;                 // every file of files holds its bytes afterwards
};

// Runs the row in a fresh sandbox holding base, and checks all it says.
void check(const row& r, const std::vector<file>& base = {});
void check(const std::vector<row>& rows, const std::vector<file>& base = {});

// The sandbox's directory in the DOS form the interpreter shows: "\tmp\x", links resolved.
std::string dosdir(const sandbox& box);

// The packed DOS time of a file time, as the trace shows it, in local standard time: the date
// and time words in hex joined by sep, or the one long word when sep is empty.
std::string packed(std::time_t t, const char* sep);

// The free-space figures of a listing, which depend on the machine, as " N bytes free".
std::string maskfree(const std::string& out);

// Reads lines from the named pipe until count have come, as the programs of a test write them
// one after another. A writer of its own keeps the pipe open throughout, so that no program
// finds it without a reader between two others (its write would meet a broken pipe).
void awaitlines(const std::string& fifo, int count);

// A fixed old file time (2001-09-09) and later ones, two seconds apart and more.
constexpr std::time_t T0 = 1000000000;
constexpr std::time_t T1 = T0 + 1000;
constexpr std::time_t T2 = T0 + 2000;
constexpr std::time_t T3 = T0 + 3000;

}  // namespace e2e
