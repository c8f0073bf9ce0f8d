// Inline files while reading: the "&&X" openers of a command line and the content lines after it.
#pragma once

#include <cstdint>

#include "graph/graph.h"

namespace dosmake {

// For a command just stored from a line read in the extended dialect, whose line ended at line:
// finds its openers and reads each one's content up to its closing line, appending what follows
// each closing X to the command's text. At the end of the input first: "Unexpected end of file in
// inline file started at line N". Traces "readinline(X, count)" after each closing line.
void readinline(cmdnode* cmd, int32_t line);

}  // namespace dosmake
