// The forms a word of a makefile line takes: in quotes, or with a directory after it.
#pragma once

#include <cstring>

namespace dosmake {

// A word of the extended dialect that begins and ends with a double quote and holds at least
// one character between them, without its quotes (cut in place); any other word as it is.
// Inline: it takes every word of every target and dependency line.
inline char* unquote(char* word) {
  size_t len = std::strlen(word);
  if (len < 3 || word[0] != '"' || word[len - 1] != '"') return word;
  word[len - 1] = 0;
  return word + 1;
}

// Cuts a trailing "<dir>" off word; returns the directory (ending in a separator) or "".
char* splitdir(char* word);

}  // namespace dosmake
