// The fake host: every function of the platform headers, on a disk held in memory, a clock that
// moves only when a test moves it, a console that keeps what is written, and a launcher that
// records each program and tail and answers the status word a test chose. Linked instead of the
// real host, it lets the engine, the runner and the launch be tested without files, processes
// or waiting.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace dosmake {

// Empties the disk, the console and the launch record, forgets the chosen answers, and sets the
// clock to 1990-01-01 00:00:00.
void fakereset();

// The clock, in seconds since 1980-01-01 00:00:00 (a calendar without time zones).
long long fakenow();
void fakeadvance(long long seconds);

// Puts a file on the disk with the given bytes, last written now.
void fakewrite(const std::string& name, const std::string& bytes = "");
// Sets a file's last-write time, in the clock's seconds.
void faketime(const std::string& name, long long seconds);
void fakeremove(const std::string& name);
bool fakeexists(const std::string& name);
std::string fakeread(const std::string& name);

// The names on the disk as written, in byte order of their folded form.
std::vector<std::string> fakefiles();

// The packed DOS timestamp of a time in the clock's seconds.
uint32_t fakepacked(long long seconds);

// Makes every write to a file the run makes for itself (an inline file) fail, or succeed again.
void fakefull(bool full);

// The files open now: a check that closes what it opens leaves the count as it found it.
int fakeopenfiles();

// Everything written to the console since the reset; what its buffer holds is written out first.
std::string fakeconsole();

struct fakelaunch {
  std::string program;  // the DOS name the launch was given
  std::string tail;
  bool operator==(const fakelaunch&) const = default;
};

inline void PrintTo(const fakelaunch& l, std::ostream* os) {
  *os << l.program << " [" << l.tail << "]";
}

// The launches since the reset, in order.
const std::vector<fakelaunch>& fakelaunches();

// What launching program (the DOS name, any letter case) does: its effect on the disk, and the
// status word it answers. A program without one answers 0. The file must exist on the disk for
// the launch to start at all.
using fakeprogram = std::function<int(const std::string& tail)>;
void fakeanswer(const std::string& program, fakeprogram what);
void fakeanswer(const std::string& program, int status);

// A parallel build's programs start without running: each runs (its answer taken, its effect
// on the disk made) when it ends, and the test chooses which of those running ends next, given
// them in the order they started (default: the first).
using fakeorder = std::function<size_t(const std::vector<fakelaunch>& running)>;
void fakeorderby(fakeorder order);

// Called by a program's answer: what it writes to standard output (1) or error (2). A program
// run alone writes to the console and the error text; one of a parallel build into its pipes.
void fakeprint(int stream, const std::string& text);

// What programs and the make wrote to standard error since the reset.
std::string fakeerrors();

// A signal asking the run to stop, as SIGINT or SIGTERM would (0: none); the parallel build
// takes it at its next news.
void fakesignal(int sig);

// Standard output and error as a terminal of n columns (0, the default: no terminal).
void fakecolumns(int n);

// Standard output and error as one file (false by default).
void fakejoined(bool joined);

// The files of held output made since the reset; with none, no such file can be made.
int fakeholds();
void fakenoholds(bool none);

// A job server above the make holding tokens (-1: none, as after the reset), and the tokens it
// holds now: those the make took and has not given back are missing.
void faketokens(int tokens);
int fakepool();

// Makes every write of a parallel build's output fail, as when its reader has gone.
void fakegone(bool gone);

// The programs told that the reader of their output has gone.
const std::vector<std::string>& fakepiped();

// The end of the process on the fake host: hostexit unwinds to the test with the status.
struct fakeexit {
  int status;
};

// Runs f; the status the process ended with, or -1 when f returned.
int fakeend(const std::function<void()>& f);

}  // namespace dosmake
