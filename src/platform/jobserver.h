// The job server: the slots of a parallel build shared with the makes and build tools above and
// below this one, as tokens (bytes) of a pipe whose descriptors, or a named pipe whose path, the
// environment entry MAKEFLAGS carries ("--jobserver-auth=R,W", "--jobserver-fds=R,W",
// "--jobserver-auth=fifo:PATH"). Every program of the make beyond its first holds a token.
#pragma once

#include <string>

namespace dosmake {

// The server that the value of MAKEFLAGS names: the value of its last --jobserver-auth= or
// --jobserver-fds= word before a "--" word (after which come definitions), in out. False when
// it names none.
bool flagsauth(const char* flags, std::string* out);

// The value of MAKEFLAGS that a server of count slots hands its programs, its pipe named by auth
// ("R,W"): flags with its -j..., --jobserver-auth=... and --jobserver-fds=... words taken out
// and " -jCOUNT --jobserver-auth=AUTH" added after the rest, before a "--" word when it has one.
std::string flagsserved(const char* flags, int count, const char* auth);

// Checks the server that the entry MAKEFLAGS of envp names, at the very start of the process,
// before any file of its own is opened (a descriptor it names that is closed would otherwise
// be one of the make's own files): its descriptors open on a pipe, or its named pipe opened.
void jobserverstart(char** envp);

// The server as MAKEFLAGS names it ("" for none), and whether it can be used.
const char* jobservername();
bool jobserverusable();

// Makes this make the server of count slots: a pipe holding count-1 tokens, its descriptors
// kept open in the programs it starts, and MAKEFLAGS amended in the environment they receive
// (flagsserved). False when no server can be made on this host.
bool jobserverserve(int count);

// Whether one more program may start beside the running ones: with a server, it needs a token
// for every program beyond the first, taken here without waiting. When none is there, the next
// wait for news of the programs (jobnext) also wakes when one may have come.
bool jobslot(int running);

// Gives back the tokens beyond those that running programs need (all of them for none).
void jobslotsfit(int running);

// The descriptor the wait for news watches for a token, once asked by jobslot (then no longer),
// or -1.
int jobserverwatch();

// The server's descriptors that every program started keeps open under their own numbers, in
// fds (room for 2): answers how many.
int jobserverkeep(int* fds);

// Gives back every token and forgets the server, as at the start of a process.
void jobserverreset();

}  // namespace dosmake
