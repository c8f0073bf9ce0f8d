// Deep recursion: runs a routine on a thread of its own with a stack of a chosen size.
#pragma once

namespace dosmake {

// Runs fn(arg) on a new thread whose stack holds size bytes and waits for it to end. When the
// host cannot make such a thread, runs fn(arg) on the calling thread instead.
void runonstack(void (*fn)(void*), void* arg, unsigned long size);

}  // namespace dosmake
