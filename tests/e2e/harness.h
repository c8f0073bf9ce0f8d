// End-to-end test harness: a fresh temporary directory with a table of files, the built programs
// run in it, their exact stdout bytes and exit status.
#pragma once

#include <ctime>
#include <initializer_list>
#include <string>
#include <vector>

namespace e2e {

// The directory holding the built dosmake and doscmd.
std::string bindir();

// The path of a built program (dosmake, doscmd, ...).
std::string program(const std::string& name);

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
// old default) and whether it is executable.
struct file {
  std::string name;
  std::string content;
  std::time_t mtime = 0;
  bool executable = false;
};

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
  // Runs any command line through the host shell in the directory; returns its stdout.
  std::string shell(const std::string& command) const;

 private:
  std::string dir_;
  std::vector<std::string> fixtures_;  // the names written, as given
};

// A fixed old file time (2001-09-09) and later ones, two seconds apart and more.
constexpr std::time_t T0 = 1000000000;
constexpr std::time_t T1 = T0 + 1000;
constexpr std::time_t T2 = T0 + 2000;
constexpr std::time_t T3 = T0 + 3000;

}  // namespace e2e
