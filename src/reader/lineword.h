// The forms a word of a makefile line takes: in quotes, or with a directory after it.
#pragma once

namespace dosmake {

// A word of the extended dialect that begins and ends with a double quote and holds at least
// one character between them, without its quotes (cut in place); any other word as it is.
char* unquote(char* word);

// Cuts a trailing "<dir>" off word; returns the directory (ending in a separator) or "".
char* splitdir(char* word);

}  // namespace dosmake
