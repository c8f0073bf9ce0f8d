// Macro expansion into the line buffer: $(NAME), $d(NAME) and the file-name macros.
#pragma once

namespace dosmake {

constexpr int LINESIZE = 2048;  // characters the line buffer holds
constexpr int NAMESIZE = 512;   // bytes of the name buffer, terminator included

extern char linebuf[LINESIZE + 1];
extern char* outpos;
extern char namebuf[NAMESIZE];

// Empties the line and name buffers and forgets the text being expanded.
void expandreset();

// Empties the line buffer (outpos at its start, terminator stored).
void clearline();

// Appends c to the line buffer; when it is full the character is dropped and the overflow
// message in force is reported as an error.
void outch(int c);

// Expands the rest of a directive line ($(NAME) undefined gives "0"; $d(NAME)) from the stream,
// starting with the character c already read. Overflow: "If statement too long".
void expanddirective(int c);

// Expands a rule line from the stream starting with c. Overflow: "Rule line too long".
void expandrule(int c);

// Expands a stored command with the file-name macros taken from filename.
// Overflow: "Command too long".
void expandcommand(const char* command, const char* filename);

}  // namespace dosmake
