// What the files of the POSIX host share for the programs of a parallel build: their start with
// chosen descriptors, the interpreter's channel, and the signals passed on to them.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

namespace dosmake {

// The descriptors a program of a parallel build starts with: its input, output and error, and
// the limit on descriptors to put back (null: the make's own).
struct startfds {
  int in;
  int out;
  int err;
  int keep;  // the interpreter's end of its channel, set by startjob; -1 for none
  int at;    // the number it has in the program, set by startjob
  const struct rlimit* limit;
  const int* hold;  // descriptors the program keeps under their own numbers (the job server's)
  int nhold;
};

// Starts program with tail as hostlaunch would, without waiting, with the descriptors of fds;
// with line set, the program is the interpreter, handed line through a channel whose other end
// goes to mine (-1 for none). False when it cannot start.
bool startjob(const char* program, const char* tail, const char* line, const startfds* fds,
              pid_t* pid, int* mine);

// The directory the interpreter reported through the channel end mine, which is closed.
void channeldir(int mine, char* dir, unsigned n);

// Called by the handler of SIGTERM and SIGHUP: in a parallel build, passes sig on to every
// program running and answers true; false when no parallel build runs.
bool jobspass(int sig);

}  // namespace dosmake
