// Program launch with wait, and the exit status word.
#pragma once

namespace dosmake {

// Runs the program file (DOS name; "NAME.exe" may run the native NAME) with the command tail
// split into words, each handed over as argword gives it (unless env turns that off), and the
// environment env (null: the list received at start, as the make passes it; the command
// interpreter passes its own). Waits for it and returns the exit status word: exit code with
// high byte 0; high byte 1 after SIGINT or SIGQUIT; 128 plus the signal number after any other
// signal; -1 when it cannot be started. Flushes console output first.
// A SIGTERM or SIGHUP that the process receives while the program runs is passed on to it; once
// the program has ended, however it ended, the answer is high byte 1, as after Ctrl-C, so that
// the caller ends as a Ctrl-C would end it. One kept under a hold (below) before the start
// answers high byte 1 at once, and the program does not start.
int hostlaunch(const char* program, const char* tail, char** env = nullptr);

// Catches SIGTERM and SIGHUP (a timeout, a closed terminal, kill) for the rest of the run. While
// a program runs, the launch passes them on; while a hold is on, one that comes with no program
// running is kept; at any other time one ends the process at once with status 1, removing the
// files the run holds (temps.h). Either signal ignored from the start stays ignored. Without
// this call they are caught only during launches.
void hostcatch();

// Whether hostcatch has been called: the held files then leave these two signals to it.
bool hostcatching();

// Turns the hold on or off; returns the signal received and kept so far (0: none). The make
// holds from before each command is started until it is done with that command's outcome.
int hosthold(bool on);

// Puts SIGTERM and SIGHUP back as at the start of a process and forgets any signal kept.
void hostlaunchreset();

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
// blanks and tabs. A double quote that begins a word groups blanks into it up to its partner,
// and both are removed, so that  -o "my file"x  gives -o and my filex; a double quote after
// other characters of a word stays, with its partner, and the blanks between them do not split,
// so that  -DX="a b"  is one word as written. Returns the number of words, or -1 when there are
// more.
int splitwords(char* s, char** words, int max);

}  // namespace dosmake
