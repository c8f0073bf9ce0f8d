// Program launch with wait, and the exit status word.
#pragma once

namespace dosmake {

// Runs the program file (DOS name; "NAME.exe" may run the native NAME) with the command tail
// split into words, and the environment env (null: the list received at start, as the make
// passes it; the command interpreter passes its own). Waits for it and returns the exit status
// word: exit code with high byte 0; high byte 1 after SIGINT or SIGQUIT; 128 plus the signal number
// after any other signal; -1 when it cannot be started. Flushes console output first.
// A SIGTERM or SIGHUP that the process receives while the program runs is passed on to it; once
// the program has ended, however it ended, the answer is high byte 1, as after Ctrl-C, so that
// the caller ends as a Ctrl-C would end it. One kept under a hold (below) before the start
// answers high byte 1 at once, and the program does not start.
int hostlaunch(const char* program, const char* tail, char** env = nullptr);

// Catches SIGTERM and SIGHUP (a timeout, a closed terminal, kill) for the rest of the run. While
// a program runs, hostlaunch passes them on; while a hold is on, one that comes with no program
// running is kept; at any other time one ends the process at once with status 1. Either signal
// ignored from the start stays ignored. Without this call they are caught only during launches.
void hostcatch();

// Turns the hold on or off; returns the signal received and kept so far (0: none). The make
// holds from before each command is started until it is done with that command's outcome.
int hosthold(bool on);

// The rule by which a command tail becomes words: splits s in place into at most max words at
// blanks and tabs; a pair of double quotes groups blanks into one word and is removed, so that
//  -o "my file"x  gives -o and my filex. Returns the number of words, or -1 when there are more.
int splitwords(char* s, char** words, int max);

}  // namespace dosmake
