// The host's own calls on its names, which the files of every host make among themselves: the
// launch finds the file to start, and whatever may have changed a directory (a launch, a copy, a
// redirection, a held file made or removed, another current directory) tells the cached
// listings of directories. Each host implements them in its files (names_posix.cc,
// files_win32.cc); nothing above the host calls them.
#pragma once

namespace dosmake {

// The host file to start for a DOS program name, in out (size n): the file as mapped, or for
// "NAME.exe" with no such file the executable NAME. When neither exists, the mapped name (the
// start then fails). False when out is too small. For the name programexists last found, with
// nothing since that can change a directory (namecachedrop), the file it found.
bool programhost(const char* dosname, char* out, unsigned n);

// Called after anything that may have changed a directory (a launch, a deletion, a file made):
// every cached listing is checked before it is used again. A listing under change notification
// has been kept up to date entry by entry; one without is read again when its directory's time
// moved or lay within two seconds of the reading. Either is read again when its name now
// stands for another directory. A Windows host, which has no notification here, drops every
// listing.
void namecachedrop();

// Called after the current directory changed: listings cached under relative names are
// forgotten, since those names now stand for other directories.
void namecachecwd();

}  // namespace dosmake
