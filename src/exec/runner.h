// The command runner: expands, echoes and runs the command block of one out-of-date target.
#pragma once

#include "graph/graph.h"

namespace dosmake {

// Runs each command of block with file-name macros from macrofile; on a failed command deletes
// target and ends the run with status 1. In the extended dialect node's dependencies give $**,
// after source, the file an implicit rule found (null for an explicit rule's commands).
void runcommands(const char* macrofile, cmdnode* block, const char* target, filenode* node,
                 const char* source);

}  // namespace dosmake
