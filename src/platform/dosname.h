// The DOS name rules that every host shares: letter case, directory separators, device names and
// wildcards. Plain text rules, no host service: the make and the command interpreter reach them
// here.
#pragma once

namespace dosmake {

// A character of a DOS name in lower case: the letters A to Z alone have a case, so that names
// compare without regard to it byte for byte otherwise.
inline char doslower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A character of a DOS name in capitals, as DOS keeps its names.
inline char dosupper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether the character separates the directories of a DOS name: '\' or '/'.
inline bool isdossep(char c) {
  return c == '\\' || c == '/';
}

// Devices a file name can stand for: NUL, CON and the ports PRN, AUX, LPT1 to LPT3 and COM1 to
// COM4, in any case, with or without a ':' or an extension, as the last component of the name
// ("nul", "sub\NUL.txt", "con:", "lpt1"). What a port does is the host's business (dosfs.h).
enum devkind { notdevice, nuldevice, condevice, portdevice };
devkind devicename(const char* dosname);

// Whether the name holds a '*' or '?'.
bool haswild(const char* name);

// Whether a file name matches a DOS pattern, ignoring ASCII case. Base name and extension (split
// at the last '.') are matched separately: '?' matches one character or the end of the field,
// '*' the rest of the field. A pattern without '.' matches only names without an extension.
bool wildmatch(const char* pattern, const char* name);

// The name that a rename or copy pattern makes of a file name: per field, '?' takes the
// character at that position, '*' the rest of the field, other characters stand for themselves.
// False when out (of size n) is too small.
bool wildrename(const char* name, const char* pattern, char* out, unsigned n);

}  // namespace dosmake
