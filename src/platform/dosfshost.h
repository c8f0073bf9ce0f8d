// The host's half of the command interpreter's copies and redirections: the calls on the system
// by which platform/dosfs.cc (the copy of a file or device, and the stack of redirections in
// force, which every host shares) opens the files, reads and writes them, points the descriptors
// at them and back, and puts a cut file back as it was. Each host implements them in its dosfs
// file.
#pragma once

#include <string>

namespace dosmake {

// The plain file dosname opened for reading by a copy; -1 when it is missing or a directory, or
// cannot be opened.
int copysource(const char* dosname);

// The file dosname opened for writing by a copy, created when missing, emptied or (append) added
// to; the host's listings learn of it. -1 when it cannot be opened.
int copydest(const char* dosname, bool append);

// The existing file dosname opened for adding to its end; -1 when it cannot be.
int copyextend(const char* dosname);

// Reads and writes a descriptor for the copies (textcopy.h's blockread and blockwrite).
long copyread(int fd, char* buf, unsigned n);
bool copywrite(int fd, const char* buf, unsigned long n);

// Closes a descriptor of a copy; false when the file system refused what it still held.
bool copyshut(int fd);

// What an output redirection found of the file it opened: for a plain file, its absolute host
// path (kept for a command that changes the directory), whether it existed before and its size
// then; path "" for a device or anything but a plain file.
struct redirfile {
  std::string path;
  bool existed = false;
  long long size = 0;
};

// A new descriptor of the console as fd has it now.
int redirconsole(int fd);

// A descriptor of the null device, for reading (fd 0) or writing.
int redirnull(int fd);

// The file dosname opened for reading; -1 when it cannot be.
int redirinput(const char* dosname);

// The file dosname opened for writing, created when missing, emptied or (append) added to, with
// what was found of it in before; the host's listings learn of it. -1 when it cannot be opened.
int rediroutput(const char* dosname, bool append, redirfile* before);

// A descriptor of the pipe file for fd: one that reads it from its start for standard input;
// -1 when none can be had.
int redirpipe(int fd, int pipe);

// Points fd at file, which it takes over (closing it). Returns the descriptor fd had, saved where
// the programs started meanwhile do not get it, or -1 (and file closed) when it cannot be saved.
int redirpoint(int fd, int file);

// Points fd back at saved and closes saved. False when closing the last descriptor of the file
// fd pointed at was refused (where a file system may refuse the file's last blocks).
bool redirback(int fd, int saved);

// Cuts the file at path back to size bytes.
void redircut(const char* path, long long size);

// Removes the file at path; the host's listings learn of it.
void redirremove(const char* path);

}  // namespace dosmake
