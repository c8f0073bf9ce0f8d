// The local clock on a POSIX host, packed in the DOS form or broken down.
#include <ctime>

#include "platform/clock.h"

namespace dosmake {

uint32_t packclock(long long seconds) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tm;
  // A time too far out for the broken-down form is beyond one end of the range or the other.
  if (!localtime_r(&t, &tm))
    return seconds < 0 ? packtime(1980, 1, 1, 0, 0, 0) : packtime(2107, 12, 31, 23, 59, 58);
  int year = tm.tm_year + 1900;
  if (year < 1980) return packtime(1980, 1, 1, 0, 0, 0);
  if (year > 2107) return packtime(2107, 12, 31, 23, 59, 58);
  return packtime(year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

uint32_t clocknow() {
  return packclock(time(nullptr));
}

void clockread(dosclock* out) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm;
  localtime_r(&ts.tv_sec, &tm);
  out->year = tm.tm_year + 1900;
  out->month = tm.tm_mon + 1;
  out->day = tm.tm_mday;
  out->weekday = tm.tm_wday;
  out->hour = tm.tm_hour;
  out->minute = tm.tm_min;
  out->second = tm.tm_sec;
  out->hundredths = static_cast<int>(ts.tv_nsec / 10000000);
}

}  // namespace dosmake
