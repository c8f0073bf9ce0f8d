// The update engine: brings targets up to date by recursive timestamp comparison.
#pragma once

#include <cstdint>

#include "graph/graph.h"

namespace dosmake {

constexpr uint32_t TIMEREBUILD = 0xffffffffu;  // newer than every real timestamp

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

// The file's packed timestamp, or 0 when there is no such file.
uint32_t fileage(const char* name);

// The current date and time, packed.
uint32_t timenow();

// The timestamp of the source that an implicit rule from source would use for the target
// (name, dir); the source's name is left in the name buffer.
uint32_t sourceage(const char* name, const char* dir, extnode* source);

}  // namespace dosmake
