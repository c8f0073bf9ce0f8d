// The local clock in the packed DOS form.
#pragma once

#include <cstdint>

namespace dosmake {

// Packs a broken-down local time into the DOS timestamp: date word high, time word low.
uint32_t packtime(int year, int month, int day, int hour, int minute, int second);

// The current local date and time, packed.
uint32_t clocknow();

}  // namespace dosmake
