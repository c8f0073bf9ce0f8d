// The Windows host's own files only: the name the system is given for a DOS name.
#pragma once

#include <string>

namespace dosmake {

// COM5 to COM9 and LPT4 to LPT9 (with any extension, as the last component) are devices of the
// system but plain files on DOS: such a name comes back as the full path "\\?\C:\DIR\COM5",
// which the system takes literally, with no device looked for. Any other name comes back as it
// is.
std::string winname(const char* dosname);

}  // namespace dosmake
