// Host services of the command interpreter beyond the make's: directory listings, directories,
// file copy and rename, redirection. Name mapping, deletion, console, clock and program launch
// are the make's own (files.h, console.h, clock.h, launch.h); the DOS name rules, wildcards and
// device names, are dosname.h.
#pragma once

#include <cstdint>

#include "platform/dosname.h"

namespace dosmake {

// One directory entry.
struct dosentry {
  char* name;  // the entry's host name (last component only)
  bool isdir;
  long long size;
  uint32_t time;  // the last-write time, packed as the DOS file system keeps it
};

struct doslisting {
  dosentry* entries;
  int count;
};

// Lists the entries of the directory dosdir ("" for the current one) whose names match the
// pattern, sorted by name in byte order. ".", ".." and hidden names (those starting with '.')
// are left out. False, with an empty listing, when the directory cannot be read.
bool listdir(const char* dosdir, const char* pattern, doslisting* out);

// Releases a listing filled by listdir or statentry.
void freelisting(doslisting* list);

// Fills a one-entry listing for an existing file or directory; the entry's name is the host
// name's last component. False, with an empty listing, when there is no such file.
bool statentry(const char* dosname, doslisting* out);

// Whether the name is an existing directory.
bool isdirectory(const char* dosname);

// Creates a directory (its parent must exist); false when it cannot be created or the name is a
// device's.
bool makedir(const char* dosname);

// Removes an empty directory; false when the name is no directory, the directory is not empty,
// is the current one, or the host refuses.
bool removedir(const char* dosname);

// Changes the current directory; false when there is no such directory.
bool changedir(const char* dosname);

// The current directory in DOS form (backslashes, no drive); false when out is too small.
bool currentdir(char* out, unsigned n);

// The absolute DOS form of a directory ("" for the current one); false when it does not exist
// or out is too small.
bool fulldir(const char* dosdir, char* out, unsigned n);

// The bytes free on the file system holding the directory, or -1 when unknown.
long long diskfree(const char* dosdir);

// Whether two names are the same existing file.
bool samefile(const char* a, const char* b);

// This host has no printer or serial port: a port named as a file (dosname.h) takes what is
// written to it and discards it, and reading one gives nothing, as NUL does.
enum copyresult { copyok, copynosource, copynodest, copynospace };

// How copyfile copies: copyappend adds to the end of dst instead of truncating it; copytext reads
// src as text, up to its first Ctrl-Z (the DOS end-of-file mark), which is left out.
enum { copyappend = 1, copytext = 2 };

// Copies the bytes of src to dst as how says. CON as the source reads standard input to its end;
// CON as the destination writes standard output, NUL and the ports discard. Reports which side
// could not be opened, or copynospace when writing or closing dst failed (what was written
// stays: the caller decides whether to remove it).
copyresult copyfile(const char* src, const char* dst, unsigned how);

// Ends the text file dst with a Ctrl-Z, as a text copy leaves it; a device gets nothing.
copyresult endtext(const char* dst);

// Cuts the file at its first Ctrl-Z, where its text ends, so that text added to it follows the
// text; false when it cannot be read or cut.
bool cuttext(const char* dosname);

// Gives dst the last-write time of src (a copy keeps its source's date and time).
void copytime(const char* src, const char* dst);

// Renames a file within its directory to newname (a plain name, no directory part). False when
// the file is missing, the new name is its own name, a device's or that of any other entry (a
// dangling link, another link of the same file), or the host refuses.
bool renamefile(const char* dosname, const char* newname);

// Points standard output (fd 1, truncating the file or, with append, adding to it) or standard
// input (fd 0) at a file or device, flushing console output first. Returns a handle for
// unredirect, or -1 when the file cannot be opened (or, for input, is a directory). Redirections
// nest: each one is undone before the one it was made under.
int redirect(int fd, const char* dosname, bool append);

// Puts the descriptor back as it was before redirect, flushing console output first. For
// standard output, false when bytes written while the redirection held were lost (a full disk
// refused them, or closing the file failed): then the plain file it opened does not stay cut, by
// the path it had when it was opened. A file that redirect created or emptied is removed, one it
// added to is cut back to its size before.
bool unredirect(int fd, int saved);

// A pipe's temporary file: a new empty file in the host's place for temporary files, made
// exclusively and then known by its descriptor alone, never opened again by a name (no file put
// in its place under its name is ever written or read). Where the host can, it has no name at
// all, so no end of the interpreter leaves it behind. Returns its descriptor, or -1 when none can
// be made.
int pipefile();

// Points standard output (fd 1) or standard input (fd 0) at the pipe file as redirect does, and
// returns the handle for unredirect (-1 when it fails). Input reads the file from its start.
int redirectpipe(int fd, int pipe);

// Closes the pipe file; it is gone once no program holds it either.
void closepipe(int pipe);

}  // namespace dosmake
