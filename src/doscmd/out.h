// Output of the command interpreter: formatted text with CR LF line ends, and raw bytes.
#pragma once

namespace doscmd {

// Formats as printf does and writes the text to standard output, each line feed as CR LF.
void say(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Writes n bytes unchanged (file contents for type).
void sayraw(const char* s, unsigned long n);

// Writes the message and a line end; returns 1, the status of a failed command.
int fail(const char* msg);

}  // namespace doscmd
