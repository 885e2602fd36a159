// Which addresses a browser view may load.
#include <cwctype>

#include "win32/canvas.h"

namespace win32 {
namespace {

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (static_cast<wchar_t>(std::towlower(static_cast<wint_t>(text[i]))) != prefix[i]) return false;
  return true;
}

}  // namespace

bool IsBrowsableUrl(std::wstring_view url) {
  for (wchar_t c : url)
    if (c < 0x20 || c == 0x7F) return false;  // no control characters anywhere
  if (StartsWithNoCase(url, L"http://") || StartsWithNoCase(url, L"https://")) return url.size() > 8;
  if (StartsWithNoCase(url, L"file://")) return true;
  return url.size() == 11 && StartsWithNoCase(url, L"about:blank");
}

}  // namespace win32
