#include "userfiles/oss_time.h"

#include <cstdint>
#include <cwchar>
#include <string>

namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned DaysInMonth(int64_t y, unsigned m) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Reads exactly `digits` decimal digits at `at`.
bool ReadNumber(const CString& text, int& at, int digits, int& value) {
  value = 0;
  for (int i = 0; i < digits; ++i, ++at) {
    if (at >= text.GetLength()) return false;
    wchar_t c = text.GetAt(at);
    if (c < L'0' || c > L'9') return false;
    value = value * 10 + (c - L'0');
  }
  return true;
}

bool Expect(const CString& text, int& at, wchar_t c) {
  if (at >= text.GetLength() || text.GetAt(at) != c) return false;
  ++at;
  return true;
}

// A number that is not negative, with leading zeros up to `width` digits.
void AppendPadded(std::wstring& out, int64_t value, int width) {
  wchar_t digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<wchar_t>(L'0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (int i = count; i < width; ++i) out += L'0';
  while (count > 0) out += digits[--count];
}

}  // namespace

CString ConvertOssTime(const CString& ossTime) {
  const CString invalid = L"Invalid DateTime";
  CString text = ossTime;
  text.Replace(L'T', L' ');
  int dot = text.Find(L'.');
  if (dot > 0) text = text.Left(dot);
  text.Trim();
  if (!text.IsEmpty() && (text.GetAt(text.GetLength() - 1) == L'Z')) text = text.Left(text.GetLength() - 1);
  int at = 0, year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!ReadNumber(text, at, 4, year) || !Expect(text, at, L'-') || !ReadNumber(text, at, 2, month) ||
      !Expect(text, at, L'-') || !ReadNumber(text, at, 2, day))
    return invalid;
  if (at < text.GetLength()) {
    if (!Expect(text, at, L' ') || !ReadNumber(text, at, 2, hour) || !Expect(text, at, L':') ||
        !ReadNumber(text, at, 2, minute))
      return invalid;
    if (at < text.GetLength() && (!Expect(text, at, L':') || !ReadNumber(text, at, 2, second))) return invalid;
    if (at != text.GetLength()) return invalid;
  }
  if (month < 1 || month > 12 || day < 1 || static_cast<unsigned>(day) > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59)
    return invalid;
  int64_t seconds = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                    hour * 3600 + minute * 60 + second + 8 * 3600;
  int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  int64_t rest = seconds - days * 86400;
  int64_t y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(days, y, m, d);
  // "YYYY-MM-DD hh:mm:ss", written digit by digit: a listing converts one time per object.
  std::wstring result;
  result.reserve(19);
  AppendPadded(result, y, 4);
  result += L'-';
  AppendPadded(result, m, 2);
  result += L'-';
  AppendPadded(result, d, 2);
  result += L' ';
  AppendPadded(result, rest / 3600, 2);
  result += L':';
  AppendPadded(result, rest % 3600 / 60, 2);
  result += L':';
  AppendPadded(result, rest % 60, 2);
  return CString(result.c_str(), static_cast<int>(result.size()));
}
