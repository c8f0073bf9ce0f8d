// The stand-in's own messages: DOS-style lines ended by CR LF on standard output, and the trace
// of dropped options and host commands on standard error.
#pragma once

#include <string>
#include <vector>

namespace dostool {

// Prints "Fatal: TEXT" and gives the status of the stand-in's own failures, 1.
int fatal(const std::string& text);
// Prints "Error: TEXT".
void error(const std::string& text);
// Prints "Warning: TEXT".
void warning(const std::string& text);
// A plain line of the administrator's (names, help), on standard output.
void line(const std::string& text);
// A warning of the administrator's, on standard error: "Warning: TEXT".
void adminwarning(const std::string& text);
// With DOSTOOL_TRACE=1, "dostool: TEXT" on standard error.
void trace(const std::string& text);
// With DOSTOOL_TRACE=1, "dostool: dropped WORD (WHAT)".
void dropped(const std::string& word, const char* what);
// With DOSTOOL_TRACE=1, "dostool: run ARGV...".
void traced(const std::vector<std::string>& argv);

}  // namespace dostool
