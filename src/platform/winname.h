// The Windows host's own files only: the name the system is given for a DOS name, the news of a
// file the process made for the listings of directories (files_win32.cc), and their knob.
#pragma once

#include <string>

namespace dosmake {

// COM5 to COM9 and LPT4 to LPT9 (with any extension, as the last component) are devices of the
// system but plain files on DOS: such a name comes back as the full path "\\?\C:\DIR\COM5",
// which the system takes literally, with no device looked for. Any other name comes back as it
// is.
std::string winname(const char* dosname);

// The process made (or may have made) a file of this name: the cached listings of directories,
// which tell names missing without asking the host, take it in. Called after each file the
// layer creates; a change to a directory itself (made, renamed) drops them instead
// (namecachedrop).
void namemade(const char* dosname);

// The system looks names up by letter case itself, searching the directory for a name missing or
// in another case than its entry's: the first names it searches a directory for (ten, or the
// given number) are asked of it, and the next one reads the directory. For tests of both ways.
void nameprobes(long perdirectory);

}  // namespace dosmake
