/*
 * Converts between FILETIME, a count of 100-nanosecond ticks since 1601 in two 32-bit halves, and
 * calendar fields or local time, and reads the system clock. The halves are joined into one number
 * and moved to seconds since 1970, where std::chrono and localtime_r do the calendar work. A
 * refused conversion returns FALSE with ERROR_INVALID_PARAMETER and leaves the output untouched.
 */
#include "win32/filetime.h"

#include <chrono>
#include <ctime>

namespace {

constexpr long long kTicksPerSecond = 10000000LL;
// 134774 days of 86400 seconds.
constexpr long long kSecondsFrom1601To1970 = 11644473600LL;
// The largest count that fits a signed 64-bit number, so the casts to long long cannot turn
// negative.
constexpr unsigned long long kMaxTicks = 0x7FFFFFFFFFFFFFFFULL;

unsigned long long Ticks(const FILETIME& t) {
  return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

FILETIME FromTicks(unsigned long long ticks) {
  FILETIME t;
  t.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  t.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return t;
}

}  // namespace

void GetSystemTimeAsFileTime(FILETIME* time) {
  if (!time) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  *time = FromTicks(
      static_cast<unsigned long long>((now.tv_sec + kSecondsFrom1601To1970) * kTicksPerSecond + now.tv_nsec / 100));
}

BOOL FileTimeToSystemTime(const FILETIME* time, LPSYSTEMTIME out) {
  if (!time || !out || Ticks(*time) > kMaxTicks) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  using namespace std::chrono;
  const unsigned long long ticks = Ticks(*time);
  const long long seconds = static_cast<long long>(ticks / kTicksPerSecond) - kSecondsFrom1601To1970;
  const sys_seconds instant{std::chrono::seconds(seconds)};
  // Rounds down and not towards zero, which matters before 1970: second -1 belongs to 31 December
  // 1969, at 23:59:59.
  const sys_days day = floor<days>(instant);
  const year_month_day date{day};
  const hh_mm_ss<std::chrono::seconds> clock{instant - day};
  out->wYear = static_cast<WORD>(static_cast<int>(date.year()));
  out->wMonth = static_cast<WORD>(static_cast<unsigned>(date.month()));
  out->wDay = static_cast<WORD>(static_cast<unsigned>(date.day()));
  out->wDayOfWeek = static_cast<WORD>(weekday{day}.c_encoding());
  out->wHour = static_cast<WORD>(clock.hours().count());
  out->wMinute = static_cast<WORD>(clock.minutes().count());
  out->wSecond = static_cast<WORD>(clock.seconds().count());
  // A millisecond is 10000 ticks and the finer rest is dropped: 1234567 ticks give 123.
  out->wMilliseconds = static_cast<WORD>((ticks % kTicksPerSecond) / 10000);
  return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* out) {
  using namespace std::chrono;
  if (!time || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const year_month_day date{year{time->wYear}, month{time->wMonth}, day{time->wDay}};
  // ok() refuses dates such as 30 February. wDayOfWeek is not looked at. The whole of year 30827
  // still fits a signed 64-bit count.
  if (time->wYear < 1601 || time->wYear > 30827 || !date.ok() || time->wHour > 23 || time->wMinute > 59 ||
      time->wSecond > 59 || time->wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const long long seconds = sys_days{date}.time_since_epoch().count() * 86400LL + time->wHour * 3600LL +
                            time->wMinute * 60LL + time->wSecond + kSecondsFrom1601To1970;
  *out = FromTicks(static_cast<unsigned long long>(seconds * kTicksPerSecond + time->wMilliseconds * 10000LL));
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
  if (!utc || !local) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const unsigned long long ticks = Ticks(*utc);
  const time_t seconds = static_cast<time_t>(static_cast<long long>(ticks / kTicksPerSecond) - kSecondsFrom1601To1970);
  tm parts{};
  if (!localtime_r(&seconds, &parts)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The offset is the one in force at that moment, summer time included; one hour east adds
  // 36000000000 ticks. Shifting the ticks keeps the fraction of a second.
  const long long shifted = static_cast<long long>(ticks) + static_cast<long long>(parts.tm_gmtoff) * kTicksPerSecond;
  // A time just after the start of 1601 falls before it in zones west of UTC, and FILETIME cannot
  // hold that.
  if (shifted < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *local = FromTicks(static_cast<unsigned long long>(shifted));
  return TRUE;
}
