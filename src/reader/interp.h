// The line interpreter: classifies each logical line of a makefile and records what it says.
#pragma once

#include "graph/graph.h"

namespace dosmake {

struct ifframe;

extern const char* curfile;  // the name under which the file being read was opened
extern ifframe* ifstack;     // the open !if chains of the file being read, innermost first

// Reads the current input file (already opened) to its end, then closes it.
void process(const char* name);

// Forgets the file being read and its open !if chains.
void interpreset();

// Interprets the expanded rule line in the line buffer.
void interprule();

// Records the targets at the start of text (cut in place); the last target's node, or null.
filenode* definetargets(char* text);

// Whether text is a macro definition line: a name up to a blank, "=" or separating ":", then
// optional blanks and "=".
bool isdefinition(const char* text);

// Reads the command block after a rule header; its first command, or null.
cmdnode* readcmds();

// Stores the line buffer as a command after previous; returns the new command.
cmdnode* interpcmd(cmdnode* previous);

}  // namespace dosmake
