// The byte copies of the command interpreter's host services, the same on every host: a copy
// that ends text at its first Ctrl-Z (the DOS end-of-file mark), and the search for that mark.
// The host reads and writes its own descriptors through the functions it hands over.
#pragma once

namespace dosmake {

// Reads one block from the descriptor into buf (size n): the count read, 0 at the end of the
// data, -1 on failure (an interrupted read is tried again).
using blockread = long (*)(int fd, char* buf, unsigned n);

// Writes all n bytes to the descriptor; false when they could not all be written.
using blockwrite = bool (*)(int fd, const char* buf, unsigned long n);

// Copies what in holds, from its offset to its end (with text, to its first Ctrl-Z, which is
// left out), to out; with out -1 it is only read. False when a write failed.
bool copyblocks(int in, int out, bool text, blockread rd, blockwrite wr);

// The offset from the descriptor's current one of the first Ctrl-Z in what it holds; -1 when it
// holds none, -2 when reading failed.
long long findctrlz(int fd, blockread rd);

}  // namespace dosmake
