// The local clock on a POSIX host, packed in the DOS form or broken down.
#include <ctime>

#include "platform/clock.h"

namespace dosmake {

namespace {

constexpr long MONTH = 30L * 24 * 60 * 60;
constexpr int PROBES = 8;  // months looked at on each side: longer than any summer time lasts

// The last standard offset found, for daylight-saving times of one offset in one year: the files
// of a project mostly fall in a few such stretches, and each needs the search below only once.
struct {
  bool known;
  long dstoffset;
  int year;
  long offset;
} laststandard;

// The zone's standard offset from UTC at t, whose local time is daylight-saving time at the
// offset dstoffset: the offset of the nearest time, a month or more away on either side, that is
// not daylight-saving time. A zone that keeps daylight-saving time all year has only that one.
long standardoffset(time_t t, long dstoffset, int year) {
  if (laststandard.known && laststandard.dstoffset == dstoffset && laststandard.year == year)
    return laststandard.offset;
  long offset = dstoffset;
  for (int k = 1; k <= PROBES * 2; ++k) {
    time_t probe = k % 2 ? t + (k + 1) / 2 * MONTH : t - k / 2 * MONTH;
    struct tm tm;
    if (localtime_r(&probe, &tm) && tm.tm_isdst == 0) {
      offset = tm.tm_gmtoff;
      break;
    }
  }
  laststandard = {true, dstoffset, year, offset};
  return offset;
}

// The times last packed, by their seconds: the files of a tree mostly share a few seconds (a
// checkout writes them at once, a build its objects), and the zone's conversion of each costs more
// than a look-up here. A slot holds the last time packed whose seconds fall into it.
constexpr unsigned PACKED = 1024;  // slots, a power of two: the seconds of some 17 minutes
struct packedslot {
  long long seconds;
  uint32_t packed;  // 0: the slot is empty (no time packs to 0)
};
packedslot packed[PACKED];

uint32_t packzone(long long seconds) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tm;
  if (!localtime_r(&t, &tm)) return packbeyond(seconds);
  if (tm.tm_isdst <= 0) return packclamped(tm);
  // Daylight-saving time is packed as the zone's standard time: the hour that the clock repeats
  // when summer time ends would otherwise pack smaller than the hour before it, and a file
  // written then would be taken as older than one written before it.
  time_t standard = t + standardoffset(t, tm.tm_gmtoff, tm.tm_year);
  if (!gmtime_r(&standard, &tm)) return packbeyond(seconds);
  return packclamped(tm);
}

}  // namespace

uint32_t packclock(long long seconds) {
  packedslot* slot = &packed[static_cast<unsigned long long>(seconds) & (PACKED - 1)];
  if (slot->packed && slot->seconds == seconds) return slot->packed;
  *slot = {seconds, packzone(seconds)};
  return slot->packed;
}

uint32_t packlocal(long long seconds) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tm;
  if (!localtime_r(&t, &tm)) return packbeyond(seconds);
  return packclamped(tm);
}

void clockreset() {
  laststandard = {};
  for (packedslot& slot : packed) slot = {};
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
