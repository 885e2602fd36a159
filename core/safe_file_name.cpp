#include "core/safe_file_name.h"

#include <cwchar>

namespace {

bool IsReservedDeviceName(CString base) {
  int dot = base.Find(L'.');
  if (dot >= 0) base = base.Left(dot);
  base.MakeUpper();
  static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL"};
  for (const wchar_t* device : kDevices)
    if (base == device) return true;
  if (base.GetLength() == 4 && (base.Left(3) == L"COM" || base.Left(3) == L"LPT") && base[3] >= L'1' && base[3] <= L'9')
    return true;
  return false;
}

}  // namespace

CString SafeFileNamePart(const CString& name, const CString& fallback) {
  CString out;
  for (int i = 0; i < name.GetLength(); ++i) {
    wchar_t c = name[i];
    if (c < 0x20 || c == 0x7F || std::wcschr(L"\\/:*?\"<>|", c)) continue;
    out += c;
  }
  while (!out.IsEmpty() && (out[out.GetLength() - 1] == L'.' || out[out.GetLength() - 1] == L' '))
    out = out.Left(out.GetLength() - 1);
  while (!out.IsEmpty() && out[0] == L' ') out = out.Mid(1);
  if (out.IsEmpty() || out == L"." || out == L".." || IsReservedDeviceName(out)) return fallback;
  return out;
}
