// Brace batching: consecutive targets of one implicit rule whose command has brace groups are made
// by one command, the braced parts of every member joined.
#pragma once

#include <cstdint>

#include "graph/graph.h"

namespace dosmake {

// Whether the targets that rule r rebuilds are batched: the extended dialect is on at making,
// and the rule's commands are one line that holds a brace group and opens no inline file.
bool batchable(const rulenode* r);

// Takes target t, rebuilt by rule r from source, into the pending batch, or runs the pending
// batch first and starts a new one with t when its text outside the groups differs or the joined
// line would outgrow the line buffer. The trace shows "batch(NAME)".
// age and srctime: the times of t and the source before the rebuild, for $?.
void batchadd(filenode* t, const char* source, rulenode* r, uint32_t age, uint32_t srctime);

// Runs the pending batch, if any (under -n prints it): "runbatch(N)" in the trace, then the
// command as any other. A batch of one runs exactly its command with the braces removed.
void runbatch();

// Runs the pending batch when name is, byte for byte, the target name of one of its members,
// so that its file's time is asked for only after it was made. The name buffer is kept.
void batchfor(const char* name);

// Forgets the pending batch without running it.
void bracesreset();

}  // namespace dosmake
