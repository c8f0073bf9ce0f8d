// The host's half of the files the run makes for itself: the calls on the system by which
// platform/temps.cc, the table of held files that every host shares, creates, writes and removes
// them, and the watch for an end of the run from outside (signals, the console's events). Each
// host implements them in its temps file, beside temptaken and tempchild.
#pragma once

#include <string>

namespace dosmake {

// The absolute host path for dosname, so that a later change of the current directory does not
// matter; false when there is none.
bool tempfullpath(const char* dosname, std::string* path);

// Opens the file at path for writing, kept from the programs the run starts: created
// exclusively (an existing file is never opened), or emptied when replace. The host's listings
// learn of the file. The descriptor, TEMPTAKEN when the name exists, -1 on any other failure.
int tempopen(const char* path, bool replace);

// Writes up to n bytes to fd: the number written, 0 or less on failure.
int tempput(int fd, const char* buf, unsigned n);

// Closes fd; false when its data could not be stored. Safe in a handler that ends the process.
bool tempshut(int fd);

// Removes the file at path. Safe in a handler that ends the process.
void tempunlink(const char* path);

// After files were removed: the host's listings learn of it.
void tempgone();

// Held around every change of the table, so that the host's handler of an end from outside
// sees whole entries. Taken again while held, it holds on.
void templock();
void tempunlock();

// Puts the watch for an end from outside in place (called before a file is held; again while it
// is in place, it does nothing), and takes it away again (called when no file is held).
void tempwatch();
void tempunwatch();

// Takes the watch away and forgets what it noted, as at the start of a process.
void tempwatchreset();

// For the host's handler: whether any file is held.
bool tempsheld();

}  // namespace dosmake
