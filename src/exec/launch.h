// Program launch: finds a program as written or along PATH, or hands it to the interpreter.
#pragma once

namespace dosmake {

// Runs the program with its argument part; returns the exit status word. Ends the run when the
// program cannot be found or started, or when it was ended by Ctrl-C or a critical error.
int runprogram(const char* program, const char* args);

// Set by tryprogram when the command must go to the command interpreter (a built-in command or
// a batch file); cleared at the start of every runprogram.
extern bool interpflag;

// The candidate buffer holding the file to run for program, or null.
char* findprogram(const char* program);

// Whether the candidate names a program (probing .com, .exe, .bat when it has no extension).
bool tryprogram(char* candidate);

// Appends text to buf, or ends the run with "Command arguments too long" when the result would
// reach limit characters.
void appendarg(unsigned limit, char* buf, const char* text);

// Names the target of the command about to run and notes its file's state; null when the
// runner is done with the command's outcome. When the command is then ended by Ctrl-C or a
// critical error, runprogram deletes the target if its file changed while the command ran, so
// that a half-written target is not taken as up to date. A SIGTERM or SIGHUP between the two
// calls ends the run the same way: passed on to the program while it runs, else kept until
// the second call.
void guardtarget(const char* target);

}  // namespace dosmake
