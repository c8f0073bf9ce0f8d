// The console: output as bytes to standard output only, buffered, flushed before launches and
// exits; input a line at a time from standard input.
#pragma once

#include <string>

namespace dosmake {

// Writes one byte to standard output. When standard output is a terminal, a line feed flushes.
void conputc(int c);

// Writes every buffered byte to standard output.
void conflush();

// Sets the mark that output was lost (standard output refused bytes, as a full disk does) and
// returns the mark it replaces. The command interpreter reads it around a redirection.
bool conswaplost(bool lost);

// Sends all further output to sink instead of standard output (null: standard output again).
// Lets tests read exactly what was written.
void concapture(std::string* sink);

// Drops any buffered output unwritten, ends a capture, and asks again whether standard output is
// a terminal.
void conreset();

// Reads one line from standard input into buf (size n) without its line end; returns its length,
// or -1 at the end of input. Flushes output first, so a question shows before its answer is
// awaited. Reads byte by byte, so the rest stays for programs run later.
int conreadline(char* buf, unsigned n);

// Writes text and a line end to standard error when it is a terminal, after flushing the
// output; nothing otherwise (a pipe, a file, every test).
void conhint(const char* text);

// Whether standard input is a terminal (which then echoes what is typed).
bool coninteractive();

}  // namespace dosmake
