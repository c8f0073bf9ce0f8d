// The memory pool: grows in large host chunks, never frees.
#pragma once

namespace dosmake {

// Returns n fresh bytes carved from the pool, or null when the host refuses more memory.
void* poolget(unsigned n);

// The bytes obtained from the host so far, in chunks.
unsigned long long pooltaken();

// The bytes the host could still give, as a signed 32-bit count capped at 2147483647.
long poolfree();

}  // namespace dosmake
