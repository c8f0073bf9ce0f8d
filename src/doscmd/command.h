// What every command of the interpreter shares: its signature, the status it returns when it
// runs nothing of its own, and the size of the line buffers it works in.
#pragma once

namespace doscmd {

struct batch;

// The size of a line buffer: a command line or batch line holds up to 16,400 characters (as
// much as the make hands over); a longer one is refused whole with "Line too long".
constexpr unsigned linemax = 16401;

// The status a command returns when it runs nothing of its own (rem, goto, shift, an if, which
// leaves the status to the command it runs).
constexpr int keepstatus = -1;

// A command: gets the text after its name and the batch it runs in (or null); returns its
// status, or keepstatus.
typedef int (*command)(char* args, batch* b);

}  // namespace doscmd
