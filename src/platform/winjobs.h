// What the files of the Windows host share for the programs of a parallel build: the private
// channel to the command interpreter, the status word of an exit code, and the start of a
// program with chosen standard handles.
#pragma once

#include <windows.h>

namespace dosmake {

// The make's end of the channel to one interpreter run: two pipes, the line written into one
// before the start (the pipe is made large enough that the write cannot wait), the directory
// read from the other after the end. value is what DOSMAKE_CHANNEL names.
struct channel {
  HANDLE linetheirs = nullptr, dirmine = nullptr, dirtheirs = nullptr;
  char value[96];
};

// Makes the channel and writes line into it; false when it cannot be made.
bool channelopen(channel* c, const char* line);

// The directory the interpreter reported at its end, into dir (size n; "" for none); the
// channel is closed. Only what is there already is read.
void channelclose(channel* c, char* dir, unsigned n);

// The status word of an exit code, as hostlaunch answers it.
int statusword(DWORD code);

// Starts the program file path with the command line "<path>" <tail> as hostlaunch does,
// without waiting: standard input, output and error are in, out and err, and the program
// inherits them alone, with the interpreter's ends of c when c is set (its entry then in the
// environment the program receives). False when it cannot start.
bool startjob(const char* path, const char* tail, HANDLE in, HANDLE out, HANDLE err, channel* c,
              PROCESS_INFORMATION* pi);

}  // namespace dosmake
