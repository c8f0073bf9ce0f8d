// A command's program: found as written or along PATH and run, or handed to the interpreter.
#pragma once

namespace dosmake {

// Runs the program with its argument part; returns the exit status word. Ends the run when the
// program cannot be found or started, or when it was ended by Ctrl-C or a critical error. With
// tointerp the command goes to the interpreter named by COMSPEC without a search.
int runprogram(const char* program, const char* args, bool tointerp);

// Starts the program of a command as runprogram would run it, without waiting for it, through
// the host's programs run side by side: answers the program's number, or -1 when it cannot be
// found or started, with the format of the message that runprogram's fatal error would give
// (its one argument the program) in why.
int startcommand(const char* program, const char* args, bool tointerp, const char** why);

// The search that startcommand makes for the command's program, made ahead: true when the make
// would start the file it found itself, not through the interpreter (no batch file, no built-in
// command), so that the command cannot change the make's directory.
bool searchcommand(const char* program, bool tointerp);

// Starts the command as startcommand would, with what searchcommand last found for it: to be
// called for the same command before anything that may change a directory (a program run or
// ended, a file made or removed).
int startsearched(const char* program, const char* args, const char** why);

// Set by tryprogram when the command must go to the command interpreter (a built-in command or
// a batch file); cleared at the start of every runprogram.
extern bool interpflag;

// Forgets the interpreter flag and the guarded target.
void programreset();

// Whether the word, letter case counting, is one of the interpreter's built-in commands, which
// go to the interpreter named by COMSPEC.
bool isinternal(const char* word);

// The i-th name (from 0) of the table of the interpreter's built-in commands, in byte order,
// of the base dialect or (extended) of the extended one; null past the last. The command
// interpreter's own table must agree with it.
const char* internalname(int i, bool extended = false);

// The i-th name (from 0) of the DOS programs whose work the interpreter does in the extended
// dialect when no program of the name is in the current directory; null past the last.
const char* standinname(int i);

// The candidate buffer holding the file to run for program, or null.
char* findprogram(const char* program);

// Whether the candidate names a program (probing .com, .exe, .bat when it has no extension).
bool tryprogram(char* candidate);

// Appends text to buf, or ends the run with "Command arguments too long" when the result would
// reach limit characters.
void appendarg(unsigned limit, char* buf, const char* text);

// Takes as the current directory the one that the command interpreter last run ended in, when it
// reported one that still exists: a "cd" it ran holds for the make and the commands after it.
void takeinterpdir();

// Names the target of the command about to run and notes its file's state; null when the
// runner is done with the command's outcome. When the command is then ended by Ctrl-C or a
// critical error, runprogram deletes the target if its file changed while the command ran, so
// that a half-written target is not taken as up to date. A SIGTERM or SIGHUP between the two
// calls ends the run the same way: passed on to the program while it runs, else kept until
// the second call.
void guardtarget(const char* target);

// The same for the count targets of one batched command: each is dealt with as guardtarget says,
// but for those precious (null: none), which are never deleted.
void guardtargets(const char* const* targets, int count, const bool* precious = nullptr);

}  // namespace dosmake
