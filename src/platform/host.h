// Process start and end: the program's own path, the environment list, the OS version, exit.
#pragma once

namespace dosmake {

// Records the process start: the program's own path (the running executable, else argv[0]) and
// the environment list, with COMSPEC=<own directory>/doscmd added when the host has none. A
// private channel from the make that started this process is taken out of the list and kept.
void hoststart(int argc, char** argv, char** envp);

// Marks the running program as the command interpreter, to which the make hands its private
// channel: the make hands it only to a program file that carries the mark (on a POSIX host a
// note in the file, which this function's own file puts there; Windows needs none). The
// interpreter's main calls it; no other program may.
void hostinterpreter();

// The command line the make handed over through its private channel, in out (size n). Returns
// its length (out holds it only when shorter than n), or -1 when no channel brought one.
long hostcmdline(char* out, unsigned n);

// The record of the start that every host's hoststart makes: the program's own path and the
// environment list, leaving out the entries that take claims for the host (null: none), with
// COMSPEC=<own directory>doscmd added when the list has none (the directory ends at the last of
// the characters dirseps), and PATH kept in its ';' form. hostforget, called by every host's
// hostreset, drops it and any substituted version.
void hostrecord(const char* ownpath, char** envp, const char* dirseps,
                bool (*take)(const char* entry));
void hostforget();

// Forgets what hoststart recorded and any substituted version, as before the start.
void hostreset();

// The absolute path of the running program's own file.
const char* hostpath();

// The environment list received at start (COMSPEC default included), ended by a null entry.
char** hostenv();

// Adds the entry NAME=VALUE at the end of the environment list that programs receive.
void hostputenv(const char* entry);

// Puts the entry NAME=VALUE in place of NAME's entry in the environment list that programs
// receive, or at its end when it has none.
void hostsetenv(const char* entry);

// The operating system's major version: 6 unless a test substituted another.
int hostversion();
void sethostversion(int major);

// The character that parts the entries of a search path such as PATH: ';' for a value written
// the DOS way, else the host's own (':' on a POSIX host, where a value holding no ';' is the
// host's form).
char hostpathsep(const char* value);

// The value of NAME in the environment list, or null. PATH comes back in its ';' form.
const char* hostgetenv(const char* name);

// The operating system's switch character.
char hostswitchchar();

// Flushes console output and ends the process with the given status. Through a private channel
// from the make, the current directory is reported first.
[[noreturn]] void hostexit(int status);

// Flushes console output and ends the process as a Ctrl-C would, so that whoever waits for it
// sees the break.
[[noreturn]] void hostbreak();

}  // namespace dosmake
