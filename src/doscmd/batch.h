// Batch files: reading and expanding their lines, and the batch language (goto, if, for, call,
// shift, pause).
#pragma once

#include "doscmd/command.h"

namespace doscmd {

// A running batch file, held in memory with its parameters.
struct batch {
  char* text;  // the file's bytes, up to its end or a Ctrl-Z
  long size;
  long pos;  // where the next line starts
  char paramtext[linemax];
  char* params[64];  // %0 is the name it was called by
  int nparams;
  int shift;     // how many times shift ran
  bool stop;     // a failed goto ends the file
  bool jumped;   // a goto ran: a for loop stops
  bool chained;  // another batch file takes this one's place
  bool infor;    // a for loop of this file is running: another in it is refused
  char chainfile[linemax];
  char chainword[linemax];
  char chainargs[linemax];
  int depth;
};

// Runs a batch file (found under file) called by word with the argument text args; parent is the
// batch that calls it (null at the top). Its commands set laststatus; returns 1 when the file
// cannot be read (after the message), else 0.
int runbatch(const char* file, const char* word, const char* args, batch* parent);

// Expands a batch line into out (size linemax): %0 to %9, %% and %NAME%. False when the result
// does not fit (out then holds what did).
bool expandline(const char* line, batch* b, char* out);

// Forgets a loop of the command line left running (for the start of a test).
void batchreset();

int cmdcall(char* args, batch* b);
int cmdfor(char* args, batch* b);
int cmdgoto(char* args, batch* b);
int cmdif(char* args, batch* b);
int cmdpause(char* args, batch* b);
int cmdshift(char* args, batch* b);

}  // namespace doscmd
