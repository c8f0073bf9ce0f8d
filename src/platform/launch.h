// Program launch with wait, and the exit status word.
#pragma once

namespace dosmake {

// Runs the program file (DOS name; "NAME.exe" may run the native NAME) with the command tail
// split into words, each handed over as argword gives it (unless env turns that off), and the
// environment env (null: the list received at start, as the make passes it; the command
// interpreter passes its own). Waits for it and returns the exit status word: exit code with
// high byte 0; high byte 1 after SIGINT or SIGQUIT, and when the run itself got SIGTERM or SIGHUP
// during the wait with files held (temps.h); 128 plus the signal number after any other signal;
// -1 when it cannot be started. Flushes console output first.
int hostlaunch(const char* program, const char* tail, char** env = nullptr);

// The environment entry, "DOSMAKE_CHANNEL=FD:PID", by which the make names its end of the
// private channel to the command interpreter: the interpreter's descriptor FD, valid only in the
// process whose parent is PID. The start takes it out of the environment list.
constexpr const char* CHANNELVAR = "DOSMAKE_CHANNEL=";

// Runs the command interpreter like hostlaunch, with the words of the tail unmapped, and hands it
// line (the command line after its switch, quotes kept) through a private channel that reaches
// the interpreter process alone. The absolute host path of the directory the interpreter
// reported at its end goes to dir (size n); "" when it reported none.
int interplaunch(const char* program, const char* tail, const char* line, char* dir, unsigned n);

// Makes the host directory the current one when it still exists as a directory and is not the
// current one already; true when it changed. Cached listings then answer for the new directory.
bool takedir(const char* hostdir);

// The rule by which a command tail becomes words: splits s in place into at most max words at
// blanks and tabs; a pair of double quotes groups blanks into one word and is removed, so that
//  -o "my file"x  gives -o and my filex. Returns the number of words, or -1 when there are more.
int splitwords(char* s, char** words, int max);

}  // namespace dosmake
