// The makefile input stream: blocks of 64 KiB, push-back, and the character reader nextch.
#include "base/input.h"

#include "base/diag.h"
#include "platform/files.h"

namespace dosmake {

static const int MAXPENDING = 4;

static int handle = -1;
unsigned char inblock[BLOCKSIZE];
unsigned inblocklen, inblockpos;
static int pending[MAXPENDING];
int inpending;

int openfile(const char* name) {
  int h = fileopen(name);
  if (h < 0) return 0;
  if (handle >= 0) fileclose(handle);
  handle = h;
  inblocklen = inblockpos = 0;
  inpending = 0;
  return 1;
}

void closefile() {
  if (handle >= 0) fileclose(handle);
  handle = -1;
  inblocklen = inblockpos = 0;
  inpending = 0;
}

void inputreset() {
  closefile();
}

int readch() {
  if (inpending) {
    int c = pending[--inpending];
    if (c == '\n') ++lineno;
    return c;
  }
  for (;;) {
    if (inblockpos == inblocklen) {
      if (handle < 0) return EOFCH;
      int n = fileread(handle, inblock, BLOCKSIZE);
      if (n <= 0) return EOFCH;  // end of data or failure; a later read tries again
      inblocklen = static_cast<unsigned>(n);
      inblockpos = 0;
    }
    int c = inblock[inblockpos++];
    if (c == '\r') continue;
    if (c == '\n') ++lineno;
    if (c == 26) return EOFCH;  // Ctrl-Z ends this read only
    return c;
  }
}

void unreadch(int c) {
  if (c == EOFCH) return;
  if (inpending < MAXPENDING) pending[inpending++] = c;
  if (c == '\n') --lineno;
}

int32_t tellfile() {
  long pos = handle >= 0 ? filetell(handle) : 0;
  return static_cast<int32_t>(pos - (inblocklen - inblockpos) - inpending);
}

int reopenfile(const char* name, int32_t offset) {
  closefile();
  int h = fileopen(name);
  if (h < 0) return 0;
  if (!fileseek(h, offset)) {
    fileclose(h);
    return 0;
  }
  handle = h;
  return 1;
}

// White space between the words of a line: blanks, and the vertical tab and form feed, which a
// run of them turns into one blank too.
static bool iswhite(int c) {
  return c == ' ' || c == '\t' || c == 11 || c == 12;
}

// Takes a comment to its end; returns the line feed, zero byte or -1 that ends it.
static int skipcomment() {
  int c;
  do c = readch();
  while (c != '\n' && c != 0 && c != EOFCH);
  return c;
}

int nextchfull() {
  for (;;) {
    int c = readch();
    if (c == '\\') {
      int d = readch();
      if (d == '?') return '?';
      if (d == '\n') continue;  // a continuation line: both characters vanish
      unreadch(d);
      return '\\';
    }
    if (iswhite(c)) {
      int d;
      do d = readch();
      while (iswhite(d));
      if (d == '#') return skipcomment();
      unreadch(d);
      return ' ';
    }
    if (c == '#') return skipcomment();
    return c;
  }
}

}  // namespace dosmake
