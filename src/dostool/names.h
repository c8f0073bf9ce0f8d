// DOS names as the stand-ins read and form them: mapping to the host, extensions tested on the
// last component, libraries and objects found by DOS name, and the runtime table.
#pragma once

#include <string>
#include <vector>

namespace dostool {

// The host path of a DOS name: '\' to '/', each existing component in its host letter case.
std::string hostof(const std::string& dosname);
// Whether a file (or directory) of that DOS name exists.
bool present(const std::string& dosname);
// Whether a directory of that DOS name exists.
bool isdir(const std::string& dosname);
// Where the last component starts (after the last '\', '/' or drive ':').
size_t lastpart(const std::string& name);
// Whether the last component has an extension.
bool hasext(const std::string& name);
// The extension of the last component, lower-cased, without its '.'; "" when none.
std::string extof(const std::string& name);
// The name with ext (".obj") added when its last component has no extension.
std::string withext(const std::string& name, const char* ext);
// The name with the extension of its last component replaced by ext (or ext added).
std::string newext(const std::string& name, const char* ext);
// The last component without its extension: "src\Main.c" gives "Main".
std::string basename(const std::string& name);
// The text lower-cased (ASCII).
std::string lower(const std::string& text);
// The parts of a ';'-separated list, empty parts left out.
std::vector<std::string> listparts(const std::string& list);
// Whether the input is an object or library file of a DOS compiler (first byte 0x80 or 0xF0).
bool dosobject(const std::string& dosname);
// Whether the name (its last component, the default extension added) is in the runtime table:
// the DOS compiler's own startup modules and runtime libraries, whose work the host runtime does.
bool runtimename(const std::string& name, const char* ext);
// The host path of a library named name (".lib" added without an extension): as written when
// it has a directory, else in the current directory, then each of dirs, then along LIB, by DOS
// name. "" when not found.
std::string findlib(const std::string& name, const std::vector<std::string>& dirs);
// Whether a wildcard pattern ('*' any run of characters) matches the text exactly.
bool globmatch(const char* pattern, const char* text);

}  // namespace dostool
