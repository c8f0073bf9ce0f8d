// Macro expansion into the line buffer: $(NAME), $d(NAME) and the file-name macros.
#pragma once

#include <cstdint>

namespace dosmake {

constexpr int LINESIZE = 2048;    // characters the line buffer holds in the base dialect
constexpr int LINEMAX = 16384;    // characters it holds in the extended dialect: its size
constexpr int NAMEBUFSIZE = 512;  // bytes of the name buffer, terminator included

extern char linebuf[LINEMAX + 1];
extern char* outpos;
extern char namebuf[NAMEBUFSIZE];
extern int linecap;  // the characters the line buffer holds for the line being formed

// Takes the capacity for a new line from the dialect state on (1: extended): LINEMAX and one
// overflow message for the line, or LINESIZE and one message per character dropped.
void takecapacity(int on);

// Empties the line and name buffers and forgets the text being expanded.
void expandreset();

// Empties the line buffer (outpos at its start, terminator stored).
void clearline();

// What outch does with a character the full line buffer has no room for.
void outfull();

// Appends c to the line buffer; when it is full the character is dropped and the overflow
// message in force is reported as an error (in the extended dialect once per line). Inline: it
// takes every character of every line read or expanded.
inline void outch(int c) {
  if (outpos - linebuf < linecap)
    *outpos++ = static_cast<char>(c);
  else
    outfull();
  *outpos = 0;
}

// The capacity and message of each entry point below are taken from the dialect when it starts:
// the reading state for a directive or rule line, the making state for a command.

// Expands the rest of a directive line ($(NAME) undefined gives "0"; $d(NAME)) from the stream,
// starting with the character c already read. Overflow: "If statement too long".
void expanddirective(int c);

// Expands a rule line from the stream starting with c. Overflow: "Rule line too long".
void expandrule(int c);

// Expands the text of an !message directive as a rule line is expanded (undefined macros give
// nothing, $d is not recognised). Overflow: "If statement too long".
void expandmessage(int c);

// In the extended dialect a ";" after the separating ":" of a rule line ends what expandrule
// expands: the rest of the line, blanks skipped and unexpanded, is the rule's first command.
// Returns it once (null when the line expanded last had none), with the line it ended on.
const char* takeaftersemi(int32_t* line);

// Expands a stored command with the file-name macros taken from filename.
// Overflow: "Command too long". In the extended dialect at making, $@ and $** are expanded from
// the names set by setcmdnames, and the braces of an implicit rule's command are removed.
void expandcommand(const char* command, const char* filename);

// Finds the first brace group of a stored command at or after p: sets open and close to its "{"
// and "}" and returns true, or returns false when no "{" with a "}" after it is left.
bool bracegroup(const char* p, const char** open, const char** close);

// Expands the stored text from start up to end (null: its end) into the line buffer as a
// command of its own, as expandcommand expands each part of a command that braces divide. Quiet,
// a part too long for the buffer is cut without a message (the command it joins reports it).
void expandpiece(const char* start, const char* end, const char* filename, bool quiet = false);

// What the extended dialect's $@ and $** stand for in the commands of one target.
struct cmdnames {
  const char* target;                 // $@: the target's name
  void (*dependencies)(const void*);  // writes $** into the line buffer with outch
  void (*newer)(const void*);         // writes $? into the line buffer with outch
  const void* arg;                    // handed to dependencies
  bool implicit;                      // an implicit rule's command: brace groups are removed
};

// Sets the names for the commands expanded from now on (null: none, so $@ and $** give nothing
// and braces stay).
void setcmdnames(const cmdnames* names);

}  // namespace dosmake
