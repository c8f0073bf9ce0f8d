// File times as the update engine asks for them: a file made by a pending batch or job first.
#pragma once

#include <cstdint>

namespace dosmake {

constexpr uint32_t TIMEREBUILD = 0xffffffffu;  // newer than every real timestamp

// The file's packed timestamp, or 0 when there is no such file. A file that the pending batch
// or a running job is making is made first; the trace shows "age of NAME is HHHH:LLLL".
uint32_t fileage(const char* name);

// The current date and time, packed.
uint32_t timenow();

}  // namespace dosmake
