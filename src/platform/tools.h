// Host services of the DOS tool stand-ins: finding and running host tools from an argument
// vector, their output, the stand-in's own name and links, and the files a run holds for itself.
#pragma once

namespace dosmake {

// Whether the file is the running executable itself (same device and inode), so that a
// stand-in never starts itself.
bool toolisself(const char* path);
// The host file of a tool word in out (size n): a word holding '/' as written, else the first
// executable regular file of that name along PATH. The running executable is passed over in
// both cases. False when there is none.
bool toolfind(const char* word, char* out, unsigned n);
// The file the running executable was started as, in out (size n): argv0 when it holds '/',
// else the first entry along PATH that is the running executable (argv0 itself when none is).
bool toolstarted(const char* argv0, char* out, unsigned n);
// Runs the host program path with the argument vector as given (argv[0] included, nothing
// mapped) and the environment received at start, and waits: the status word of hostlaunch
// (launch.h). With outfile, its standard output goes to that file (created or emptied).
int toolrun(const char* path, char* const* argv, const char* outfile = nullptr);
// Joins standard error to standard output for the programs run from now on and for this
// process, keeping the standard error received at start for toolerr.
void tooljoin();
// Writes text to the standard error received at start.
void toolerr(const char* text);
// The target of the symbolic link path in out (size n); false when path is no link or out is
// too small.
bool toollinkread(const char* path, char* out, unsigned n);
// Makes path a symbolic link holding target, replacing a link already there; false when it
// cannot be made (a file that is no link is not replaced).
bool toollinkmake(const char* target, const char* path);
// Whether path is an executable regular file.
bool toolisprogram(const char* path);
// The absolute host path of the current directory; false when out is too small.
bool toolcwd(char* out, unsigned n);
// Creates a new directory for this run under the host's place for temporary files (TMPDIR) and
// holds it: it and everything made in it by toolhold are removed by toolsweep, and when SIGINT,
// SIGQUIT, SIGTERM or SIGHUP ends the run. Its absolute path in out (size n); false on failure.
bool tooltempdir(char* out, unsigned n);
// Holds one more file or directory (made or about to be made) for removal as tooltempdir says;
// directories after the files made in them. False when the table of held names is full.
bool toolhold(const char* path);
// Removes every held name, the last held first, and forgets them.
void toolsweep();
// Forgets a held name without removing it (an output renamed into place).
void toolunhold(const char* path);
// Removes every held name and puts the four signals back as they were before the first hold.
void toolsreset();

}  // namespace dosmake
