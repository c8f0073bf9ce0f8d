// The built-in commands: the table of names, and the commands that touch no files.
#pragma once

#include "doscmd/command.h"

namespace doscmd {

// The command named by the first len characters of word (any case), or null.
command findbuiltin(const char* word, unsigned len);

// The length of a built-in name that starts word and is followed by one of the characters that
// end a command name ("echo." and "cd.." and "dir/w"), or 0.
unsigned builtinprefix(const char* word, unsigned len);

// The interpreter's name and version, as `ver` and the prompt's $v show it.
extern const char versiontext[];

// Writes today's date as `date` and the prompt's $d show it: "Wed 12-23-2026".
void saydate();

// Puts break and verify back to off.
void builtinsreset();

// The name of the i-th built-in (from 0), null past the last. *handed tells whether the make
// hands it over as a built-in command of its own (the interpreter's 24); the others are the
// words of the batch language and the command line.
const char* builtinname(int i, bool* handed);

// The text that "/?" shows for the command.
const char* builtinhelp(command c);

// Whether the command does the work of a DOS program (comp, fc) rather than being one of the
// interpreter's own: a program or batch file of its name in the current directory comes first.
bool isprogramwork(command c);

// Whether a command leaves its line's redirections to the commands it runs itself (if, for),
// or ignores them (rem).
bool ownsredirection(command c);

int cmdbreak(char* args, batch* b);
int cmdcls(char* args, batch* b);
int cmdctty(char* args, batch* b);
int cmddate(char* args, batch* b);
int cmdecho(char* args, batch* b);
int cmdexit(char* args, batch* b);
int cmdpath(char* args, batch* b);
int cmdprompt(char* args, batch* b);
int cmdrem(char* args, batch* b);
int cmdset(char* args, batch* b);
int cmdtime(char* args, batch* b);
int cmdver(char* args, batch* b);
int cmdverify(char* args, batch* b);
int cmdvol(char* args, batch* b);

}  // namespace doscmd
