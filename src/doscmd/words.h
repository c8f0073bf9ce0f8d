// Blanks, switches and letter case in command arguments.
#pragma once

namespace doscmd {

// The first character of s that is not a blank or tab.
char* skipblanks(char* s);

// Whether a word is a switch such as "/b" or "/-y": the switch character and a letter, with an
// optional '-'. A longer word after '/' is a host path, not a switch.
bool isswitch(const char* word);

// Equality of two words, ignoring ASCII letter case.
bool sameword(const char* a, const char* b);

// Equality of the first n characters of a and b, ignoring ASCII letter case.
bool samestart(const char* a, const char* b, unsigned n);

}  // namespace doscmd
