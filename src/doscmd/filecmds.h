// The built-in commands on files and directories: cd, md, copy, del, dir, ren, type; and the
// expansion of a name or wildcard pattern into the files it stands for.
#pragma once

#include "doscmd/command.h"
#include "platform/dosfs.h"

namespace doscmd {

struct batch;

// The files a name stands for: with wildcards in its last component, the matching entries of
// its directory; else the one file or directory of that name. prefix holds the directory part
// as written ("src\" for "src\*.c"), so prefix plus an entry's name names the file.
struct matchset {
  char prefix[linemax];
  dosmake::doslisting list;
};

// Fills m for the name; false (with an empty list) when nothing matches. Free with freelisting.
bool matchfiles(const char* name, matchset* m);

// Keeps only the files of a listing (dirs false), or only the directories.
void keepkind(dosmake::doslisting* l, bool dirs);

// The last component of a name.
const char* lastpart(const char* name);

// a joined to b with a backslash into out (linemax bytes) unless a is empty or already ends in a
// separator; out is empty when the name would not fit.
void joinname(const char* a, const char* b, char* out);

// Asks the question until the answer is Y or N; end of input counts as N.
bool confirm(const char* question);

int cmdcd(char* args, batch* b);
int cmdmd(char* args, batch* b);
int cmdrd(char* args, batch* b);
int cmdcopy(char* args, batch* b);
int cmddel(char* args, batch* b);
int cmddir(char* args, batch* b);
int cmdren(char* args, batch* b);
int cmdtype(char* args, batch* b);

}  // namespace doscmd
