// The command runner: expands, echoes and runs the command block of one out-of-date target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exec/inlinefiles.h"
#include "graph/graph.h"

namespace dosmake {

// Runs each command of block with file-name macros from macrofile; on a failed command deletes
// target and ends the run with status 1 (keeping going, answers false instead). In the extended
// dialect node's dependencies give $**, after source, the file an implicit rule found (null for an
// explicit rule's commands); $? the dependencies (and the source) newer than age, the target's time
// before the rebuild, srctime being the source's time.
bool runcommands(const char* macrofile, cmdnode* block, const char* target, filenode* node,
                 const char* source, uint32_t age = 0, uint32_t srctime = 0);

// Expands the text from start up to end of an implicit rule's stored command into the line
// buffer, as runcommands would expand that part of it for the target; a part too long for the
// buffer is cut without a message.
void expandfor(const char* start, const char* end, const char* macrofile, const char* target,
               filenode* node, const char* source, uint32_t age, uint32_t srctime);

// Prints (under -n) or runs the command formed in the line buffer for the count targets of one
// batch, as runcommands runs each command; when it fails, deletes every target, names them all
// in one line and ends the run with status 1.
// precious[i]: the i-th target is precious, kept and named in a keeping line instead.
bool runbatchline(const char* const* targets, int count, const bool* precious);

// Keeping going (keepflag), a failed command ends its block instead of the run: runcommands,
// runbatchline and runprepared answer false, and the count of failed commands grows.
extern int32_t failures;

// Forgets the count of failed commands, for a fresh run.
void runnerreset();

// A command made ready to run: expanded, its inline files written, its prefixes read.
struct preparedcmd {
  std::string line;  // the expanded line, as echoed
  std::vector<inlinefile> inlines;
  bool silent;
  int16_t cutoff;
  bool tointerp;  // sent to the interpreter by the make's own reading
  std::string word, args;
  const char* refusal;  // the fatal message the command meets before it runs, or null
};

// Expands the commands of block as runcommands would (inline files written) into out, stopping
// after the first that is refused; answers that one's index, or -1.
int preparecommands(const char* macrofile, cmdnode* block, const char* target, filenode* node,
                    const char* source, uint32_t age, uint32_t srctime,
                    std::vector<preparedcmd>* out);

// The command formed in the line buffer, made ready, with the inline files last written.
preparedcmd preparedline();

// Echoes the refused command as the runner would and ends the run with its message.
[[noreturn]] void refuse(const preparedcmd& c);

// Runs a prepared command as runcommands runs each of its commands.
bool runprepared(preparedcmd* c, const char* const* targets, int count, const bool* precious);

// Deletes the targets of a failed command, but the precious ones, and writes the lines that
// name them.
void failed(int code, const char* const* targets, int count, const bool* precious);

}  // namespace dosmake
