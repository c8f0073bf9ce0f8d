// The makefile input stream: a block reader with push-back, and the character reader.
#pragma once

#include <cstdint>

namespace dosmake {

constexpr int EOFCH = -1;  // end of the text or of the input

// Whether c is a blank of a makefile's text: a space or a tab.
inline bool isblank(int c) {
  return c == ' ' || c == '\t';
}

// Opens a makefile as the current input; 1 on success, 0 (stream unchanged) on failure.
int openfile(const char* name);

// Closes the current makefile.
void closefile();

// Closes the current makefile, if any, and empties the stream.
void inputreset();

// The next raw character: carriage returns dropped, Ctrl-Z and end of data give -1.
int readch();

// Pushes c back (nothing for -1); a pushed-back line feed takes one off lineno.
void unreadch(int c);

// The offset of the next character that reading will deliver.
int32_t tellfile();

// Opens name and continues at offset; 1 on success. On failure no file is current and every
// read gives -1.
int reopenfile(const char* name, int32_t offset);

constexpr unsigned BLOCKSIZE = 65536;  // bytes read from the makefile at a time

// The block being read, where the next character stands in it, and how many characters are
// pushed back: for the inline path of nextch.
extern unsigned char inblock[BLOCKSIZE];
extern unsigned inblocklen, inblockpos;
extern int inpending;

// nextch for a character that may need more than its delivery.
int nextchfull();

// The next character of makefile text: comments removed, blank runs folded into one space,
// continuation lines joined, "\?" delivered as "?". Inline for the plain characters (none of
// blank, control, '\\' or '#' and nothing pushed back), which make up most of a makefile.
inline int nextch() {
  if (!inpending && inblockpos < inblocklen) {
    int c = inblock[inblockpos];
    if (c > ' ' && c != '\\' && c != '#') {
      ++inblockpos;
      return c;
    }
  }
  return nextchfull();
}

}  // namespace dosmake
