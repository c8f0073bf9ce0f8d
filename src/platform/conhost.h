// The host's half of the console: the calls on the system by which platform/console.cc (the
// output buffer, its capture and the mark of output lost, and line input, which every host
// shares) writes standard output, reads standard input and asks what the standard descriptors
// are. Each host implements them in its console file.
#pragma once

namespace dosmake {

// Writes up to n bytes of buf to standard output: the number written, 0 or less when it refused
// them (a reader gone, a full disk). An interrupted write is tried again, and output in
// non-blocking mode is waited for. Safe in a handler that ends the process.
int conwrite(const char* buf, unsigned n);

// Reads one byte from standard input into c: 1, or 0 or less at the end of input or on failure.
// An interrupted read is tried again.
int conread(char* c);

// Whether the standard descriptor fd (0, 1 or 2) is a terminal.
bool conterm(int fd);

// Writes text and the host's line end to standard error.
void conerrline(const char* text);

}  // namespace dosmake
