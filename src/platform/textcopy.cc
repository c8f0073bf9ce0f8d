// The byte copies of the command interpreter, in blocks of the host's reading and writing.
#include "platform/textcopy.h"

#include <cstring>

namespace dosmake {

// Both functions pull data block by block through this one shared buffer and scan it for 0x1A, so
// calls must not overlap.
static char block[65536];

bool copyblocks(int in, int out, bool text, blockread rd, blockwrite wr) {
  for (;;) {
    long r = rd(in, block, sizeof block);
    if (r <= 0) return true;
    bool end = false;
    if (text) {
      if (const void* eof = std::memchr(block, 0x1A, static_cast<unsigned long>(r))) {
        // A mark at index 5 leaves r at 5: the bytes before it are still written.
        r = static_cast<const char*>(eof) - block;
        end = true;
      }
    }
    if (out >= 0 && !wr(out, block, static_cast<unsigned long>(r))) return false;
    if (end) return true;
  }
}

long long findctrlz(int fd, blockread rd) {
  long long at = 0;
  for (;;) {
    long r = rd(fd, block, sizeof block);
    if (r < 0) return -2;
    if (r == 0) return -1;
    if (const void* eof = std::memchr(block, 0x1A, static_cast<unsigned long>(r)))
      return at + (static_cast<const char*>(eof) - block);
    // Counts earlier blocks, so index 10 after one full block gives 65546.
    at += r;
  }
}

}  // namespace dosmake
