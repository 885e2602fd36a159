/*
 * Turns attribute text into numbers, rectangles, sizes, colours and flags without reporting
 * errors: null text gives zeros or false. The integer parsers share ReadLong, which reads short
 * numbers itself and leaves the rest to wcstol.
 */
#include "duilib/ui_attributes.h"

#include <cwchar>

namespace DuiLib {
namespace {

// wcstol in base 10, read directly for the short plain numbers skins hold.
long ReadLong(const wchar_t* text, wchar_t** end) {
  const wchar_t* p = text;
  const bool negative = *p == L'-';
  if (*p == L'-' || *p == L'+') ++p;
  constexpr int kSafeDigits = 9;  // cannot overflow
  long value = 0;
  int digits = 0;
  for (; digits <= kSafeDigits && *p >= L'0' && *p <= L'9'; ++p, ++digits) value = value * 10 + (*p - L'0');
  // Leading spaces, missing digits or ten digits and more go to wcstol, which starts over at text.
  if (digits == 0 || digits > kSafeDigits) return std::wcstol(text, end, 10);
  if (end) *end = const_cast<wchar_t*>(p);
  return negative ? -value : value;
}

}  // namespace

RECT ParseRect(LPCTSTR value) {
  RECT r;
  if (!value) return r;
  LONG* parts[4] = {&r.left, &r.top, &r.right, &r.bottom};
  const wchar_t* p = value;
  for (LONG* part : parts) {
    wchar_t* end = nullptr;
    long v = ReadLong(p, &end);
    if (end == p) break;
    *part = static_cast<LONG>(v);
    p = end;
    while (*p == L' ') ++p;
    // "4, 6" sets left to 4 and top to 6, then stops here at the end and leaves right and bottom
    // as they were.
    if (*p != L',') break;
    ++p;
  }
  return r;
}

SIZE ParseSize(LPCTSTR value) {
  SIZE s;
  if (!value) return s;
  wchar_t* end = nullptr;
  s.cx = static_cast<LONG>(ReadLong(value, &end));
  if (end && *end == L',') s.cy = static_cast<LONG>(ReadLong(end + 1, nullptr));
  return s;
}

DWORD ParseColor(LPCTSTR value) {
  if (!value) return 0;
  const wchar_t* p = value;
  while (*p == L' ') ++p;
  if (*p == L'#') ++p;
  else if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X')) p += 2;
  wchar_t* end = nullptr;
  unsigned long v = std::wcstoul(p, &end, 16);
  if (end == p) return 0;
  // "#FF8000" has 6 digits and becomes 0xFFFF8000; "#80FF8000" has 8 and keeps its alpha of 0x80.
  if (end - p <= 6) v |= 0xFF000000ul;  // no alpha given: opaque
  return static_cast<DWORD>(v);
}

bool ParseBool(LPCTSTR value) { return value && std::wcscmp(value, L"true") == 0; }

int ParseInt(LPCTSTR value) { return value ? static_cast<int>(ReadLong(value, nullptr)) : 0; }

}  // namespace DuiLib
