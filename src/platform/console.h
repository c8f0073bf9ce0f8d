// Console output: bytes to standard output only, buffered, flushed before launches and exits.
#pragma once

namespace dosmake {

// Writes one byte to standard output. When standard output is a terminal, a line feed flushes.
void conputc(int c);

// Writes every buffered byte to standard output.
void conflush();

}  // namespace dosmake
