// Program launch: finds a program as written or along PATH, or hands it to the interpreter.
#pragma once

namespace dosmake {

// Runs the program with its argument part; returns the exit status word. Ends the run when the
// program cannot be found or started, or when it was ended by Ctrl-C or a critical error.
int runprogram(const char* program, const char* args);

// The candidate buffer holding the file to run for program, or null.
char* findprogram(const char* program);

// Whether the candidate names a program (probing .com, .exe, .bat when it has no extension).
bool tryprogram(char* candidate);

// Appends text to buf, or ends the run with "Command arguments too long" when the result would
// reach limit characters.
void appendarg(unsigned limit, char* buf, const char* text);

}  // namespace dosmake
