// The update engine: brings targets up to date by recursive timestamp comparison.
#pragma once

#include <cstdint>

#include "graph/graph.h"

namespace dosmake {

// Brings target up to date; returns its timestamp afterwards. The recursion runs on a stack of
// its own, deep enough for a chain of a million targets. Ends the run with a fatal error when a
// dependency cycle leads back to a target being made.
uint32_t make(filenode* target);

// After the last target, keeping going: once every job has ended, one line for each target not
// made because a target it depends on failed, then the end of the run with status 1 when any
// command failed.
void makeend();

// Forgets the chain of targets being made, as after a run that ended inside make.
void makereset();

}  // namespace dosmake
