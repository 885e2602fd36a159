/*
 * Checks the calls that turn a 64-bit count of 100-nanosecond ticks since 1601 into calendar
 * fields and back, and from UTC into local time. At and Ticks carry a count into and out of the
 * two 32-bit halves of a FILETIME, so the expectations can be plain integers. The zone test works
 * by changing TZ for the whole process.
 */
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

#include "win32/filetime.h"

namespace {

FILETIME At(unsigned long long ticks) {
  FILETIME t;
  t.dwLowDateTime = static_cast<DWORD>(ticks);
  t.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return t;
}

unsigned long long Ticks(const FILETIME& t) {
  // The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
  return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

}  // namespace

TEST(FileTime, ConvertsToAndFromCalendarTime) {
  struct Case {
    unsigned long long ticks;
    SYSTEMTIME st;  // year, month, day of week, day, hour, minute, second, ms
  } cases[] = {
      {0, {1601, 1, 1, 1, 0, 0, 0, 0}},
      {116444736000000000ULL, {1970, 1, 4, 1, 0, 0, 0, 0}},
      {133536836967890000ULL, {2024, 2, 4, 29, 12, 34, 56, 789}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.st.wYear);
    SYSTEMTIME st;
    FILETIME ft = At(c.ticks);
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ(st.wYear, c.st.wYear);
    EXPECT_EQ(st.wMonth, c.st.wMonth);
    EXPECT_EQ(st.wDay, c.st.wDay);
    EXPECT_EQ(st.wDayOfWeek, c.st.wDayOfWeek);
    EXPECT_EQ(st.wHour, c.st.wHour);
    EXPECT_EQ(st.wMinute, c.st.wMinute);
    EXPECT_EQ(st.wSecond, c.st.wSecond);
    EXPECT_EQ(st.wMilliseconds, c.st.wMilliseconds);
    FILETIME back;
    ASSERT_TRUE(SystemTimeToFileTime(&c.st, &back));
    EXPECT_EQ(Ticks(back), c.ticks);
  }
  // 2023 is not a leap year, so 29 February must be refused.
  SYSTEMTIME bad{2023, 2, 0, 29, 0, 0, 0, 0};
  FILETIME out;
  EXPECT_FALSE(SystemTimeToFileTime(&bad, &out));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(FileTime, LocalTimeAddsTheZoneOffset) {
  const char* saved = std::getenv("TZ");
  std::string savedValue = saved ? saved : "";
  // POSIX counts TZ offsets westward, so "CST-8" lies eight hours ahead of UTC and local time is
  // the larger count.
  setenv("TZ", "CST-8", 1);
  tzset();
  FILETIME utc = At(116444736000000000ULL), local;
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  EXPECT_EQ(Ticks(local) - Ticks(utc), 8ULL * 3600 * 10000000ULL);
  if (saved) setenv("TZ", savedValue.c_str(), 1);
  else unsetenv("TZ");
  tzset();

  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  // This bound falls on 28 February 2024, so a clock set earlier fails here.
  EXPECT_GT(Ticks(now), 133536200967890000ULL);
}
