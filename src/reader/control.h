// Directives: !include, !undef, !error and the !if/!elif/!else/!endif chains.
#pragma once

#include <cstdint>

namespace dosmake {

// A branch of an open !if chain; the reader reports a chain its file leaves open.
struct ifframe {
  ifframe* next;  // the enclosing open chain
  int16_t state;  // 1: a true branch is read; 2: the else part is read
  int32_t line;   // line of the directive that began the branch being read
};

// Carries out the directive whose "!" was just read, consuming its line.
void control();

// Forgets the directive word read last and the depth of nested includes.
void controlreset();

}  // namespace dosmake
