// Program launch with wait, and the exit status word.
#pragma once

namespace dosmake {

// Runs the program file (DOS name; "NAME.exe" may run the native NAME) with the command tail
// split into words, and the environment env (null: the list received at start, as the make
// passes it; the command interpreter passes its own). Waits for it and returns the exit status
// word: exit code with high byte 0; high byte 1 after SIGINT or SIGQUIT; 128 plus the signal number
// after any other signal; -1 when it cannot be started. Flushes console output first.
int hostlaunch(const char* program, const char* tail, char** env = nullptr);

}  // namespace dosmake
