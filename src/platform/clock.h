// The local clock in the packed DOS form, and broken down for display.
#pragma once

#include <cstdint>
#include <ctime>

namespace dosmake {

// Packs a broken-down local time into the DOS timestamp: date word high, time word low.
uint32_t packtime(int year, int month, int day, int hour, int minute, int second);

// For the hosts' packclock and packlocal: a broken-down local time packed, clamped to the range
// below; and the end of that range a host time is beyond when it cannot be broken down.
uint32_t packclamped(const struct tm& tm);
uint32_t packbeyond(long long seconds);

// Packs a host time (seconds since the epoch) as local standard time, clamped to 1980-01-01
// 00:00:00 .. 2107-12-31 23:59:58: the time of day as the clock shows it, less the daylight-saving
// shift in summer, so that a later host time never packs smaller (the hour repeated when summer
// time ends included). File times and the current time are packed this way and compare alike.
// The make's thread alone packs: the times last packed are kept without a lock.
uint32_t packclock(long long seconds);

// Packs a host time as the local clock shows it (daylight-saving time included), clamped alike:
// the time a directory listing shows, and the one another program records for a file.
uint32_t packlocal(long long seconds);

// Forgets what packclock has learnt about the time zone, for a zone changed during the run.
void clockreset();

// The current local date and time, packed as packclock does.
uint32_t clocknow();

// The local date and time, broken down; weekday 0 is Sunday.
struct dosclock {
  int year, month, day, weekday, hour, minute, second, hundredths;
};
void clockread(dosclock* out);

}  // namespace dosmake
