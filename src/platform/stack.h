// Deep recursion: runs a routine on a thread of its own with a stack of a chosen size, and tells
// a recursive routine when the stack it runs on is about to run out.
#pragma once

namespace dosmake {

// Runs fn(arg) on a new thread whose stack holds size bytes (or less, down to 16 MiB, when the
// host cannot give that much) and waits for it to end; the caller goes on with the signal mask
// the routine ended with. When the host cannot make such a thread, runs fn(arg) on the calling
// thread instead.
void runonstack(void (*fn)(void*), void* arg, unsigned long size);

// True when the calling thread's stack has no more than a safety margin left.
bool stackshort();

}  // namespace dosmake
