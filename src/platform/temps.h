// Files the run makes for itself (inline files): exclusive creation, writing, and removal at
// whatever end the run comes to, signals included.
#pragma once

namespace dosmake {

constexpr int TEMPTAKEN = -2;  // tempcreate: the name is taken by an existing file

// Whether the name is taken, so that tempcreate answers TEMPTAKEN for it: by an existing file,
// or by any entry of that name, a symbolic link that leads nowhere included. The -n listing asks
// this to pass over the same names as the run.
bool temptaken(const char* dosname);

// Creates the file dosname exclusively (an existing file is never opened) and holds it: until
// tempremove, it is removed by tempsweep and when SIGINT, SIGQUIT, SIGTERM or SIGHUP arrives
// while the system itself runs, under the absolute host path it was created with. Returns a
// slot for the other calls, TEMPTAKEN when the name exists, -1 on any other failure.
// With replace, an existing file of that name is emptied and held instead (a named inline file).
int tempcreate(const char* dosname, bool replace = false);

// The absolute host path the held file of slot was created under.
const char* temppath(int slot);

// Lets the held file of slot go without removing it (closing it first if still open): the run
// keeps it.
void tempkeep(int slot);

// Writes n bytes to the held file of slot; false when they could not all be written.
bool tempwrite(int slot, const char* buf, unsigned n);

// Closes the held file of slot (it stays held); false when its data could not be stored.
bool tempclose(int slot);

// Removes the held file of slot, closing it first if still open, and forgets it.
void tempremove(int slot);

// Removes every held file and forgets them: the end of the run in any way.
void tempsweep();

// Removes every held file using only what a signal handler may call (close, unlink), for a
// handler that ends the process; the files stay recorded.
void tempsweepnow();

// Forgets every held file without removing it, as at the start of a process.
void tempreset();

// Called by the launch around the wait for a program. While a program runs with files held,
// SIGTERM and SIGHUP are noted instead of ending the run, so that the program, which may be
// reading them, is waited for. At the end of the wait (running false): whether one was noted.
bool tempchild(bool running);

}  // namespace dosmake
