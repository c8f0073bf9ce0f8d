// The local clock in the packed DOS form, and broken down for display.
#pragma once

#include <cstdint>

namespace dosmake {

// Packs a broken-down local time into the DOS timestamp: date word high, time word low.
uint32_t packtime(int year, int month, int day, int hour, int minute, int second);

// Packs a host time (seconds since the epoch) as local time, clamped to 1980-01-01 00:00:00 ..
// 2107-12-31 23:59:58; 0 when the host cannot break it down.
uint32_t packclock(long long seconds);

// The current local date and time, packed.
uint32_t clocknow();

// The local date and time, broken down; weekday 0 is Sunday.
struct dosclock {
  int year, month, day, weekday, hour, minute, second, hundredths;
};
void clockread(dosclock* out);

}  // namespace dosmake
