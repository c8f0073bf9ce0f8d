// The host commands the stand-ins run: found along PATH passing over the stand-in itself, traced,
// started from an argument vector (no shell), their status turned into the stand-in's.
#pragma once

#include <string>
#include <vector>

namespace dostool {

// What runs a host command: argv (argv[0] the tool word as configured), standard output to
// outfile when not null. Gives the status word of the launch (exit code, 128 plus a signal,
// 0x100 after a break, -1 when it cannot be started).
using runner = int (*)(const std::vector<std::string>& argv, const char* outfile);
// The runner used from now on (null: the host's, realrun). For tests: a recorder.
void setrunner(runner r);
// The host's runner: finds argv[0] as a host tool and runs it.
int realrun(const std::vector<std::string>& argv, const char* outfile);
// Runs a host command, traced. Gives 0, or the stand-in's status for its failure: the host
// tool's code, 128 plus a signal, or 1 (with "Unable to execute") when it cannot be started.
// After a break the held files go and the process ends as a Ctrl-C would.
int hostrun(const std::vector<std::string>& argv, const char* outfile = nullptr);
// Whether the host tool word can be found (the run's PATH search, passing over the stand-in).
bool hostfound(const std::string& word);
// The runner as at the start of a process.
void runreset();

}  // namespace dostool
