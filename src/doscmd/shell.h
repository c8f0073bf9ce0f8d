// The command interpreter's core: its start, the run of one command line (redirection, built-in
// commands, batch files, programs) and the state that lasts from one command to the next.
#pragma once

#include "doscmd/command.h"

namespace doscmd {

// The status of the last command that ran: 0 for a built-in that worked, 1 for one that failed,
// a program's exit code. The interpreter and a batch file end with it.
extern int laststatus;

// The batch language's errorlevel: set by every program, and to 1 by a failing built-in; a
// built-in that works leaves it, so "if errorlevel" still sees the program before an echo.
extern int errorlevel;

extern bool echoon;  // batch lines are shown before they run

// Set by exit, and by a batch line too long to run: every batch file and loop ends, and the
// interpreter ends with laststatus.
extern bool stopping;

// How many more commands may run; negative (as at the start) is no limit. At 0 the run stops as
// after exit, with status 1. Lets a harness run inputs that loop for ever (goto, a batch file
// that starts itself) to an end.
extern long commandsleft;

// Puts the interpreter's state back as at the start of a process: statuses, echo, the
// environment table, the switches of break and verify, the loops.
void shellreset();

// Runs the interpreter with its argument vector: "/c WORD ARGS" runs one command; with no
// arguments, commands are read from standard input. Returns the exit status.
int interpreter(int argc, char** argv, char** envp);

// Runs one command line (in a batch file, already expanded) with its redirections, in batch b
// (null outside batch files). With call set a batch file runs nested; otherwise, inside a batch,
// it takes the place of b. Sets laststatus and errorlevel; returns laststatus.
int runcommand(char* line, batch* b, bool call);

// Writes the prompt: the PROMPT variable with its $ codes, "$p$g" when it is not set.
void showprompt();

// Refuses a line that does not fit the line buffer: "Line too long", laststatus and errorlevel
// 1, and in a batch file (b not null) the whole run stops, since what follows may depend on it.
void refuselong(batch* b);

}  // namespace doscmd
