// Response files and the words of a command: the text of an @file, its words, and a compiler's
// command line with every @file read in place.
#pragma once

#include <string>
#include <vector>

namespace dostool {

constexpr int MAXNEST = 8;  // @files within @files, at most this deep

// The text of the response file (a DOS name), as bytes, ended at a Ctrl-Z; false when it does not
// open.
bool readtext(const std::string& dosname, std::string* text);
// The words of a text: blanks, tabs and line ends separate; a pair of double quotes that begins
// a word groups blanks into it and is removed, a pair after other characters of a word is kept.
std::vector<std::string> textwords(const std::string& text);
// The words with each "@NAME" (and, when plus is set, each "+NAME") replaced by the words of
// that file, read in place, nested up to MAXNEST deep. False, with the name as written in
// missing, when a file does not open.
bool expand(const std::vector<std::string>& words, bool plus, std::vector<std::string>* out,
            std::string* missing);

}  // namespace dostool
