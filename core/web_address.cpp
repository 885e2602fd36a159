#include "core/web_address.h"

#include "core/settings.h"
#include "win32/shell.h"
#include "win32/winuser.h"

namespace {

std::function<void(const CString&)>& Opener() {
  static std::function<void(const CString&)> opener;
  return opener;
}

bool StartsWithNoCase(const CString& text, const wchar_t* prefix) {
  int n = static_cast<int>(wcslen(prefix));
  return text.GetLength() >= n && text.Left(n).CompareNoCase(prefix) == 0;
}

}  // namespace

bool IsWebAddress(const CString& url) {
  int hostStart = 0;
  if (StartsWithNoCase(url, L"http://")) hostStart = 7;
  else if (StartsWithNoCase(url, L"https://")) hostStart = 8;
  else return false;
  if (url.GetLength() <= hostStart) return false;
  wchar_t first = url[hostStart];
  if (first == L'/' || first == L'\\' || first == L'?' || first == L'#' || first == L'@') return false;
  for (int i = 0; i < url.GetLength(); ++i) {
    wchar_t c = url[i];
    if (c <= 0x20 || c == 0x7F || c == L'\\') return false;
  }
  return true;
}

bool OpenWebAddress(const CString& url) {
  if (!IsWebAddress(url)) {
    CString shown = url.GetLength() > 200 ? url.Left(200) + L"..." : url;
    for (int i = 0; i < shown.GetLength(); ++i)
      if (shown[i] < 0x20 || shown[i] == 0x7F) shown.SetAt(i, L'?');  // one log line, whatever the text
    WriteRunLog(L"不是网页地址，未打开:" + shown, 100);
    return false;
  }
  if (Opener()) Opener()(url);
  else ShellExecuteW(nullptr, nullptr, url, nullptr, nullptr, SW_SHOWNORMAL);
  return true;
}

void OpenLocalPage(const CString& path) {
  if (Opener()) Opener()(path);
  else ShellExecuteW(nullptr, L"open", path, nullptr, nullptr, SW_SHOWNORMAL);
}

void SetShellOpenerForTesting(std::function<void(const CString& target)> opener) { Opener() = std::move(opener); }
