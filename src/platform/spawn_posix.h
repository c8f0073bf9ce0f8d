// What the POSIX host's launch shares with the host's other files: the start of a program from
// an argument vector and the wait for it.
#pragma once

namespace dosmake {

// Starts the program path with argv and env, waits for it and gives its exit status word, as
// hostlaunch does (launch.h) with the signals handled the same way.
int spawnwait(const char* path, char** argv, char** env);

}  // namespace dosmake
