// Program launch with wait, and the exit status word.
#pragma once

namespace dosmake {

// Runs the program file (DOS name; "NAME.exe" may run the native NAME) with the command tail
// split into words, and the environment env (null: the list received at start, as the make
// passes it; the command interpreter passes its own). Waits for it and returns the exit status
// word: exit code with high byte 0; high byte 1 after SIGINT or SIGQUIT, and when the run itself
// got SIGTERM or SIGHUP during the wait with files held (temps.h); 128 plus the signal number
// after any other signal; -1 when it cannot be started. Flushes console output first.
int hostlaunch(const char* program, const char* tail, char** env = nullptr);

// The rule by which a command tail becomes words: splits s in place into at most max words at
// blanks and tabs; a pair of double quotes groups blanks into one word and is removed, so that
//  -o "my file"x  gives -o and my filex. Returns the number of words, or -1 when there are more.
int splitwords(char* s, char** words, int max);

}  // namespace dosmake
