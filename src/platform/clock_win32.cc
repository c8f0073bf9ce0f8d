// The local clock on a Windows host, packed in the DOS form or broken down.
#include <windows.h>

#include <ctime>

#include "platform/clock.h"

namespace dosmake {

// One conversion for file times and the clock alike: the runtime's local time, which applies
// the rules in force at the time converted (the host's own file-time conversion applies today's).
uint32_t packclock(long long seconds) {
  __time64_t t = static_cast<__time64_t>(seconds);
  struct tm tm;
  if (_localtime64_s(&tm, &t) != 0)
    return seconds < 0 ? packtime(1980, 1, 1, 0, 0, 0) : packtime(2107, 12, 31, 23, 59, 58);
  int year = tm.tm_year + 1900;
  if (year < 1980) return packtime(1980, 1, 1, 0, 0, 0);
  if (year > 2107) return packtime(2107, 12, 31, 23, 59, 58);
  return packtime(year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

uint32_t clocknow() {
  return packclock(_time64(nullptr));
}

void clockread(dosclock* out) {
  SYSTEMTIME st;
  GetLocalTime(&st);
  out->year = st.wYear;
  out->month = st.wMonth;
  out->day = st.wDay;
  out->weekday = st.wDayOfWeek;
  out->hour = st.wHour;
  out->minute = st.wMinute;
  out->second = st.wSecond;
  out->hundredths = st.wMilliseconds / 10;
}

}  // namespace dosmake
