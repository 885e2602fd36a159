/*
 * Gives clipboard format names numbers by their place in one process-wide list: the first name
 * gets 0xC000, the next 0xC001, and a lookup turns the number back into an index. Names are only
 * appended, so a number keeps its meaning once given. Registering and looking up both hold the
 * table's mutex.
 */
#include "win32/ole.h"

#include <algorithm>
#include <cwctype>
#include <mutex>
#include <vector>

#include "win32/error.h"

namespace {

constexpr UINT kFirstRegisteredFormat = 0xC000;
constexpr UINT kLastRegisteredFormat = 0xFFFF;

struct FormatTable {
  std::mutex mutex;
  std::vector<std::wstring> names;  // index + kFirstRegisteredFormat is the format
};
FormatTable& Formats() {
  // Allocated once and not deleted, so the table still exists for code that runs during static
  // destruction.
  static auto* table = new FormatTable;
  return *table;
}

bool SameName(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
         });
}

}  // namespace

UINT RegisterClipboardFormatW(LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::wstring wanted(name);
  FormatTable& t = Formats();
  std::lock_guard<std::mutex> lock(t.mutex);
  for (size_t i = 0; i < t.names.size(); ++i)
    if (SameName(t.names[i], wanted)) return kFirstRegisteredFormat + static_cast<UINT>(i);
  // The range holds 0xFFFF - 0xC000 + 1 = 16384 names, so a size above 16383 means full.
  if (t.names.size() > kLastRegisteredFormat - kFirstRegisteredFormat) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  t.names.push_back(wanted);
  return kFirstRegisteredFormat + static_cast<UINT>(t.names.size() - 1);
}

namespace win32 {
std::wstring ClipboardFormatName(UINT format) {
  FormatTable& t = Formats();
  std::lock_guard<std::mutex> lock(t.mutex);
  // The lower bound is tested first because the unsigned subtraction would wrap for smaller
  // formats.
  if (format < kFirstRegisteredFormat || format - kFirstRegisteredFormat >= t.names.size()) return {};
  return t.names[format - kFirstRegisteredFormat];
}
}  // namespace win32

int GetClipboardFormatNameW(UINT format, LPWSTR name, int size) {
  std::wstring n = win32::ClipboardFormatName(format);
  if (n.empty() || !name || size <= 0) return 0;
  // `size` counts the terminator: a size of 4 copies at most three characters.
  size_t count = std::min(n.size(), static_cast<size_t>(size - 1));
  std::copy(n.begin(), n.begin() + static_cast<std::ptrdiff_t>(count), name);
  name[count] = L'\0';
  return static_cast<int>(count);
}
