#include "duilib/ui_attributes.h"

#include <cwchar>

namespace DuiLib {

RECT ParseRect(LPCTSTR value) {
  RECT r;
  if (!value) return r;
  LONG* parts[4] = {&r.left, &r.top, &r.right, &r.bottom};
  const wchar_t* p = value;
  for (LONG* part : parts) {
    wchar_t* end = nullptr;
    long v = std::wcstol(p, &end, 10);
    if (end == p) break;
    *part = static_cast<LONG>(v);
    p = end;
    while (*p == L' ') ++p;
    if (*p != L',') break;
    ++p;
  }
  return r;
}

SIZE ParseSize(LPCTSTR value) {
  SIZE s;
  if (!value) return s;
  wchar_t* end = nullptr;
  s.cx = static_cast<LONG>(std::wcstol(value, &end, 10));
  if (end && *end == L',') s.cy = static_cast<LONG>(std::wcstol(end + 1, nullptr, 10));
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
  if (end - p <= 6) v |= 0xFF000000ul;  // no alpha given: opaque
  return static_cast<DWORD>(v);
}

bool ParseBool(LPCTSTR value) { return value && std::wcscmp(value, L"true") == 0; }

int ParseInt(LPCTSTR value) { return value ? static_cast<int>(std::wcstol(value, nullptr, 10)) : 0; }

}  // namespace DuiLib
