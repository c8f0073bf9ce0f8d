// The include shadow: where a source's include spellings find a file only the DOS way (letter
// case ignored, '\' between directories), a forwarding header under exactly that spelling, in
// a directory the host compiler searches before its system directories.
#pragma once

#include <string>
#include <vector>

namespace dostool {

// Scans the source (a host path) and, recursively, every header it finds for its #include lines
// and makes the forwarding headers its spellings need under dir (made when needed, held for
// removal). incdirs are the -I directories as host paths, in order. Gives the host options that
// hand the shadow over: "-iquote DIR/q" and "-I DIR/a", each only when it holds an entry.
std::vector<std::string> shadowfor(const std::string& source,
                                   const std::vector<std::string>& incdirs, const std::string& dir);

}  // namespace dostool
