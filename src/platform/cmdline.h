// The command interpreter's reading of a command line where the make must read it the same way:
// the search for what a command word names, and whether a line may change the current
// directory. The interpreter runs its commands through these, and the make asks them, so the
// two cannot disagree.
#pragma once

namespace dosmake {

enum cmdkind { cmdnone, cmdbatch, cmdprogram };

// Finds what the command word names, as the interpreter runs it: a batch file (WORD.bat in the
// current directory, then along path, a search path in either form, or null), else a program
// (.com, .exe, along the same directories). A word with a directory part is looked for only
// there, and a word with an extension only as written. The file found goes to out (size n).
cmdkind cmdfind(const char* word, const char* path, char* out, unsigned n);

// Whether the interpreter, running line with search path path, may change its current
// directory: when any stage of it (pipes included) has as its command word, as the interpreter
// cuts it (so "cd..", "cd\src" and "chdir/x" too), cd, chdir, call, for or a drive such as
// "d:", or a word that names a batch file; "if" is judged by the command it runs. Unsure is
// yes.
bool cmdmaychdir(const char* line, const char* path);

}  // namespace dosmake
