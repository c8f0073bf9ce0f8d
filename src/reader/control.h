// Directives: !include, !undef, !error and the !if/!elif/!else/!endif chains.
#pragma once

#include <cstdint>

namespace dosmake {

struct ifframe {
  ifframe* next;  // the enclosing open chain
  int16_t state;  // 1: a true branch is read; 2: the else part is read
  int32_t line;   // line of the directive that began the branch being read
};

// Carries out the directive whose "!" was just read, consuming its line.
void control();

// Forgets the directive word read last and the depth of nested includes.
void controlreset();

// Reads the directive word into the name buffer and sets the directive kind; returns the first
// character of the argument (a line feed when there is none) or -1.
int parsecntrl();

enum skipmode { SKIPSEEK, SKIPREST, SKIPELSE };
enum skipresult { SKIPATELSE, SKIPATELIF, SKIPATENDIF, SKIPATEOF };

// Skips the lines of a branch that is not read; says where the skip stopped.
skipresult skipbranch(skipmode mode);

// Opens a frame for a branch that begins on the line just read.
void pushif(int16_t state);

}  // namespace dosmake
