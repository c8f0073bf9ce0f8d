// The DOS timestamp packing, the same on every host.
#include "platform/clock.h"

namespace dosmake {

uint32_t packtime(int year, int month, int day, int hour, int minute, int second) {
  uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | (month << 5) | day);
  uint32_t time = static_cast<uint32_t>((hour << 11) | (minute << 5) | (second / 2));
  return (date << 16) | time;
}

uint32_t packclamped(const struct tm& tm) {
  int year = tm.tm_year + 1900;
  if (year < 1980) return packtime(1980, 1, 1, 0, 0, 0);
  if (year > 2107) return packtime(2107, 12, 31, 23, 59, 58);
  return packtime(year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// A time too far out for the broken-down form is beyond one end of the range or the other.
uint32_t packbeyond(long long seconds) {
  return seconds < 0 ? packtime(1980, 1, 1, 0, 0, 0) : packtime(2107, 12, 31, 23, 59, 58);
}

}  // namespace dosmake
