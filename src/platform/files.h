// DOS file names on the host: name mapping, makefile and object-file I/O, times, deletion.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dosmake {

// Maps a DOS name (backslashes, any letter case) to a host path in out (size n): backslashes
// become '/', and each component is resolved exactly, else case-insensitively (first entry in
// byte order). A component that matches nothing is kept as written. The host path is as long as
// the DOS name (only separators and letter case change). False when out is too small.
bool hostname(const char* dosname, char* out, unsigned n);

// Opens a file read-only as raw bytes; returns a handle, or -1 when it does not open (a
// directory does not).
int fileopen(const char* dosname);

// Reads up to n bytes; returns the count read, 0 at end of data, -1 on failure.
int fileread(int handle, void* buf, unsigned n);

// The offset of the next byte the handle will read, or -1.
long filetell(int handle);

// Positions the handle at offset from the start; false on failure.
bool fileseek(int handle, long offset);

// Moves the handle forward by n bytes from its current offset; false on failure.
bool fileskip(int handle, long n);

void fileclose(int handle);

// The packed DOS timestamp (date word high, time word low) of a regular file, in local standard
// time as packclock packs it, clamped to 1980-01-01 00:00:00 .. 2107-12-31 23:59:58; 0 when
// there is no such regular file. The answer may be that of the query made ahead of the name
// (aheadname, aheadguess), while nothing can have changed it.
uint32_t filetime(const char* dosname);

// The same file's time packed as the local clock showed it, daylight-saving time included (as a
// compiler records it for a file it read); 0 when there is no such regular file.
uint32_t filelocaltime(const char* dosname);

// The attribute query: true for any existing file. "NAME.exe" also answers true when NAME is an
// executable regular file, since host programs carry no extension.
bool fileexists(const char* dosname);

// The probe of the program search: answers as fileexists does. A name that the cached listing
// of its directory, kept up to date by change notification, shows missing in every letter case
// is answered without a status query, where the host's file system looks names up exactly as
// the listing does; a name found is remembered with its host file, for the launch that starts it.
bool programexists(const char* dosname);

// Takes the news of change notification that have come so far, so that the listings answer
// for this moment (the program search calls it before it probes).
void namenews();

// Deletes a file; false when it cannot be deleted (the make does not examine it, the command
// interpreter reports it).
bool fileremove(const char* dosname);

// The names of a directory's entries (DOS name, "" for the current one) in byte order, "." and
// ".." left out, from the same cached listings as the name mapping. False, with no names, when
// the directory cannot be read.
bool dirnames(const char* dosdir, std::vector<std::string>* out);

// A fine-grained picture of a file, to tell whether a command touched it.
struct filestate {
  bool exists;
  long long size;
  long long mtimens;
};
filestate filestat(const char* dosname);

// Forgets every cached listing, as at the start of a process.
void filesreset();

}  // namespace dosmake
