// Dot-directives of the extended dialect that say where files are and which rule goes first:
// ".suffixes: .c .asm" and ".path.c = src;..\lib".
#pragma once

namespace dosmake {

// Interprets the expanded rule line in the line buffer when it is one of these directives and
// returns true; false, with the line untouched, when it is neither.
bool interpdot();

}  // namespace dosmake
