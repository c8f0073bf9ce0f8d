// The packed clock: in every zone a later host time never packs smaller, and a time outside
// summer time (all of them, in a zone without it) packs as the clock shows it.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>

#include "objwriter.h"
#include "scratch.h"

namespace dosmake {
namespace {

// Sets TZ for the test and puts back the zone the process had.
class zonetest : public testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    had = tz != nullptr;
    if (had) old = tz;
  }
  void TearDown() override {
    envset("TZ", had ? old.c_str() : nullptr);
    tzset();
    clockreset();
  }
  // Zones by their names, from the system's zone data: a POSIX host's.
  static bool usezone(const char* tz) {
    if (!std::filesystem::exists("/usr/share/zoneinfo/" + std::string(tz))) return false;
    envset("TZ", tz);
    tzset();
    clockreset();
    return true;
  }
  bool had = false;
  std::string old;
};

TEST_F(zonetest, LaterTimesNeverPackSmaller) {
#ifdef _WIN32
  // The runtime takes no zone by its name: the zone the process has.
  const char* zones[] = {nullptr};
#else
  // Summer time north and south, a half-hour shift, one that is negative in winter, none.
  const char* zones[] = {"America/New_York",
                         "Europe/London",
                         "Australia/Sydney",
                         "Australia/Lord_Howe",
                         "Europe/Dublin",
                         "Asia/Tokyo",
                         "UTC"};
#endif
  const std::time_t from = 1735689600;  // 2025-01-01 00:00 UTC, a year in steps of 20 minutes
  for (const char* tz : zones) {
    SCOPED_TRACE(tz ? tz : "the process's zone");
    if (tz && !usezone(tz)) {
      std::printf("no time zone data for %s: skipped\n", tz);
      continue;
    }
    uint32_t last = 0;
    for (std::time_t t = from; t < from + 366 * 86400; t += 1200) {
      uint32_t packed = packclock(t);
      ASSERT_LT(last, packed) << t;
      last = packed;
      struct tm tm;
      objwriter::localform(t, &tm);
      if (tm.tm_isdst <= 0) {
        ASSERT_EQ(packed, packlocal(t)) << t;
      }
    }
  }
}

// A time packed again, after others that share its place among the times kept, packs as it did
// when first met: in winter and in summer, and across the change between them.
TEST_F(zonetest, TimesPackedAgainPackAlike) {
#ifndef _WIN32
  if (!usezone("Europe/London")) GTEST_SKIP() << "no time zone data for Europe/London";
#endif
  const std::time_t winter = 1735689600, summer = 1751328000;  // 2025-01-01, 2025-07-01
  const std::time_t times[] = {
      winter,        winter + 1024,      summer,    summer + 1024, summer + 2048,
      winter + 4096, summer + 1024 * 99, winter + 1};
  uint32_t fresh[std::size(times)];
  for (size_t i = 0; i < std::size(times); ++i) {
    clockreset();
    fresh[i] = packclock(times[i]);
  }
  clockreset();
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < std::size(times); ++i) EXPECT_EQ(packclock(times[i]), fresh[i]) << i;
}

#ifndef _WIN32
TEST_F(zonetest, SummerTimePacksAsStandardTime) {
  if (!usezone("America/New_York")) GTEST_SKIP() << "no time zone data for America/New_York";
  struct {
    std::time_t t;
    uint32_t clock, local;  // as packclock and as packlocal pack it
  } cases[] = {
      // 2025-07-01 16:00 UTC is 12:00 summer time, 11:00 standard time.
      {1751385600, packtime(2025, 7, 1, 11, 0, 0), packtime(2025, 7, 1, 12, 0, 0)},
      // Either side of the end of summer time, 2025-11-02 06:00 UTC.
      {1762062600, packtime(2025, 11, 2, 0, 50, 0), packtime(2025, 11, 2, 1, 50, 0)},
      {1762063800, packtime(2025, 11, 2, 1, 10, 0), packtime(2025, 11, 2, 1, 10, 0)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(packclock(c.t), c.clock) << c.t;
    EXPECT_EQ(packlocal(c.t), c.local) << c.t;
  }
  if (!usezone("Australia/Sydney")) return;
  // 1980-01-01 00:30 summer time in Sydney is 1979-12-31 23:30 standard time.
  EXPECT_EQ(packclock(315495000), packtime(1980, 1, 1, 0, 0, 0));
  EXPECT_EQ(packlocal(315495000), packtime(1980, 1, 1, 0, 30, 0));
}
#endif

}  // namespace
}  // namespace dosmake
