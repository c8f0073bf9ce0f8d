// Parallel builds: the blocks of commands that the update engine queues as jobs, the output of
// each kept as one unit in the walk's order, and the end of a run with jobs running.
#pragma once

#include <cstdint>

#include "graph/graph.h"

namespace dosmake {

// The time of a target whose job has not ended yet.
constexpr uint32_t TIMEPENDING = 0xfffffffeu;

// The count given by -j, which wins over every definition of DOSMAKE_JOBS ("auto" for -j alone).
void setjobsarg(const char* value);

// -k: keep going after a failed target, as DOSMAKE_KEEPGOING=1 says.
void setkeeparg();

// Takes the job count once reading has ended, from -j or the macro DOSMAKE_JOBS: digits (blanks
// around them trimmed) or "auto"; unset, empty, 0 or 1 is the sequential build. Any other value
// ends the run with "Bad DOSMAKE_JOBS value 'VALUE'". With 2 or more, and not under -n, the
// build runs in parallel from here on.
void jobsetup();

// The number of programs a parallel build runs at once; 0 in a sequential build.
extern int jobcount;

// Runs or queues the command block of node as runcommands runs it: queued as a job (node's time
// is then TIMEPENDING until it ends), or, when a command of it may change the current directory,
// run once every job has ended, as in the sequential build.
void parblock(const char* macrofile, cmdnode* block, const char* target, filenode* node,
              const char* source, uint32_t age, uint32_t srctime);

// The same for the batched command formed in the line buffer, for the count targets of nodes.
void parbatch(const char* const* targets, filenode* const* nodes, int count);

// Waits for the job that makes the file name (byte for byte a target's name), if one is pending.
void parfor(const char* name);

// Waits for the jobs of t's pending dependencies.
void parwaitdeps(filenode* t);

// Waits for t's job, when t is pending; t's time is then known.
void parwait(filenode* t);

// Waits until every job has ended.
void parwaitall();

// Forgets every job, unit and count, as at the start of a process.
void parallelreset();

}  // namespace dosmake
