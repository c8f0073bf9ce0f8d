// The file comparisons: comp, byte by byte, and fc, line by line (or byte by byte with /b).
#pragma once

namespace doscmd {

struct batch;

// The status of a comparison: every pair the same, a pair that differs, or a file that could
// not be read or a command that could not be carried out (the worst of the pairs counts).
enum { comparesame = 0, comparediffer = 1, comparetrouble = 2 };

int cmdcomp(char* args, batch* b);
int cmdfc(char* args, batch* b);

}  // namespace doscmd
