// The local clock on a Windows host, packed in the DOS form or broken down.
#include <windows.h>

#include <ctime>

#include "platform/clock.h"

namespace dosmake {

// One conversion for file times and the clock alike: the runtime's, which applies the rules in
// force at the time converted (the host's own file-time conversion applies today's bias to every
// time). Daylight-saving time is packed as the zone's standard time, which the runtime knows
// as one offset from UTC, so that a later time never packs smaller.
uint32_t packclock(long long seconds) {
  __time64_t t = static_cast<__time64_t>(seconds);
  struct tm tm;
  if (_localtime64_s(&tm, &t) != 0) return packbeyond(seconds);
  if (tm.tm_isdst <= 0) return packclamped(tm);
  __time64_t standard = t - _timezone;  // seconds west of UTC, set by the conversion above
  if (_gmtime64_s(&tm, &standard) != 0) return packbeyond(seconds);
  return packclamped(tm);
}

uint32_t packlocal(long long seconds) {
  __time64_t t = static_cast<__time64_t>(seconds);
  struct tm tm;
  if (_localtime64_s(&tm, &t) != 0) return packbeyond(seconds);
  return packclamped(tm);
}

// The runtime reads the zone when it converts; nothing is kept here.
void clockreset() {}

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
