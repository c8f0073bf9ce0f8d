// Programs run side by side in a parallel build: started without waiting, with their output
// read through pipes, and their ends taken as they come.
#pragma once

namespace dosmake {

// The most programs a parallel build runs at once.
constexpr int JOBSMAX = 256;

// Whether this host runs programs side by side; one that does not builds one block at a time.
bool jobshost();

// The processors the process may use: the smaller of its affinity mask and its control group's
// quota, at least 1.
int hostprocessors();

// Raises the descriptor limit to the hard limit (each program started gets the old one back)
// and answers how many programs, at most want, may run at once with the descriptors it allows.
int jobslimit(int want);

// Whether standard output and standard error are the same file: a program's two streams are
// then one capture, in the order written.
bool jobsjoined();

// Starts program (a DOS name) with the command tail as hostlaunch would, without waiting for
// it: standard input from the null device, output and error into pipes of the make's (one when
// jobsjoined, asked at the first start after jobsreset: the make never changes its own two
// streams), every other descriptor closed. With line set, the program is the command
// interpreter, handed line through its private channel as interplaunch hands it. Answers the
// program's number (0 to JOBSMAX-1), or -1 when it cannot start.
int jobstart(const char* program, const char* tail, const char* line);

// News of a program started by jobstart.
struct jobnews {
  int prog;           // its number
  int stream;         // 1 or 2: it wrote bytes to that stream; 0: it has ended
  const char* bytes;  // what it wrote, valid until the next call
  unsigned n;
  int word;         // once ended: the status word as hostlaunch answers it
  const char* dir;  // once ended, the interpreter: the directory it reported ("" for none)
};

// Waits up to ms milliseconds (-1: as long as it takes) for news and takes it; false when none
// came or a signal came first. A program's end comes after the bytes its pipes held when it
// ended, which are taken without waiting for the end of the pipe: what it, or a process it left
// running, writes later is not shown. Its number is free again once its end has been taken.
bool jobnext(jobnews* news, int ms);

// Writes bytes to standard output (stream 1) or standard error (2); false when the reader has
// gone.
bool jobwrite(int stream, const char* bytes, unsigned n);

// The width of the terminal that standard output is, in columns; 0 when it is no terminal.
int jobscolumns();

// Whether stream (1 or 2) is a terminal.
bool jobsterm(int stream);

// Tells the program that the reader of what it writes has gone, as a broken pipe would.
void jobpipe(int prog);

// Turns on (from the first program's start to the last one's end) or off: SIGINT and SIGQUIT
// are kept from the make, which the programs of the terminal get by themselves, and SIGTERM and
// SIGHUP are passed on to every program running.
void jobsignals(bool on);

// The signal that asked the run to stop since the parallel build began (SIGINT, SIGQUIT,
// SIGTERM or SIGHUP), or 0. Once one came, it is answered until jobsreset.
int jobending();

// Output held for later: an unnamed file in the temporary directory, gone once closed or at
// any end of the process. Answers its handle, or -1 when none can be made.
int holdopen();
bool holdwrite(int h, const char* bytes, unsigned n);
// Reads up to n bytes from offset at; answers how many, 0 at the end, -1 on failure.
long holdread(int h, long at, char* bytes, unsigned n);
void holdclose(int h);

// Forgets every program and signal, as at the start of a process.
void jobsreset();

}  // namespace dosmake
