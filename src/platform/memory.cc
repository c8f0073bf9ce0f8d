// The memory pool, the same on every host: 1 MiB chunks from the allocator, carved in order.
#include "platform/memory.h"

#include <cstdlib>

namespace dosmake {

static const unsigned CHUNK = 1u << 20;
static char* chunk;
static unsigned chunkleft;
static unsigned long long taken;

void* poolget(unsigned n) {
  if (n > ~0u - 7) return nullptr;  // no such block could be given
  n = (n + 7) & ~7u;                // keep every record aligned
  if (n > chunkleft) {
    unsigned size = n > CHUNK ? n : CHUNK;
    char* p = static_cast<char*>(std::malloc(size));
    if (!p) return nullptr;
    chunk = p;
    chunkleft = size;
    taken += size;
  }
  void* p = chunk;
  chunk += n;
  chunkleft -= n;
  return p;
}

unsigned long long pooltaken() {
  return taken;
}

}  // namespace dosmake
