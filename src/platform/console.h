// Console output: bytes to standard output only, buffered, flushed before launches and exits.
#pragma once

#include <string>

namespace dosmake {

// Writes one byte to standard output. When standard output is a terminal, a line feed flushes.
void conputc(int c);

// Writes every buffered byte to standard output.
void conflush();

// Sends all further output to sink instead of standard output (null: standard output again).
// Lets tests read exactly what was written.
void concapture(std::string* sink);

}  // namespace dosmake
