// The program driver: the order of a whole run.
#pragma once

namespace dosmake {

extern char** envlist;  // the environment received at start, ended by a null entry

// Puts every module of the make and of its host back as at the start of a process, so that runs
// and tests in one process do not see each other's state.
void runreset();

// Runs dosmake from start to end; never returns.
[[noreturn]] void run(int argc, char** argv, char** envp);

// Defines every environment string as a macro.
void importenv();

// Reads "builtins.mak" from the current directory, else from the directory of progpath.
void readbuiltins(const char* progpath);

}  // namespace dosmake
