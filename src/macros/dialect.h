// The switch of the extended dialect: the macro DOSMAKE_EXTENSIONS turns it on and off.
//
// The dialect is on while the macro table holds DOSMAKE_EXTENSIONS with a value that, spaces and
// tabs removed at both ends, is neither empty nor "0". The table keeps the state current on every
// definition and removal, so asking costs nothing:
//   - reading code asks extended() while it reads a line (a definition takes effect from the next
//     logical line on, since it is made at the end of its own line);
//   - making code asks extmaking(), the state at the end of reading, fixed for the whole making.
#pragma once

namespace dosmake {

// The name of the switch macro.
extern const char* const SWITCHNAME;

// 1 while the extended dialect is on, else 0: the state that reading follows.
int extended();

// The state at the end of reading (0 until endreading is called): the state making follows.
int extmaking();

// Fixes the making state from the state in force now; called once the last makefile is read.
void endreading();

// Both states off, as before any makefile is read.
void dialectreset();

// Whether value, as stored, turns the dialect on.
int switchvalue(const char* value);

// Sets the state (the macro table calls this after a definition or removal of the switch);
// when it changes, the trace shows "setdialect(N)".
void setdialect(int on);

}  // namespace dosmake
