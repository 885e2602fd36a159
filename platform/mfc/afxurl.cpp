/*
 * Cuts a URL apart from left to right on a trimmed local copy: scheme, authority, then object. The
 * outputs are reset first and filled after the last check, so a failure at any step leaves them in
 * the reset state.
 */
#include "mfc/afxurl.h"

#include <cwctype>
#include <string>

namespace {

std::wstring Lower(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

}  // namespace

BOOL AfxParseURL(const wchar_t* url, DWORD& serviceType, CString& server, CString& object, INTERNET_PORT& port) {
  serviceType = AFX_INET_SERVICE_UNK;
  server.Empty();
  object.Empty();
  port = 0;
  if (url == nullptr) return FALSE;
  std::wstring text(url);
  size_t first = text.find_first_not_of(L" \t");
  size_t last = text.find_last_not_of(L" \t");
  if (first == std::wstring::npos) return FALSE;
  text = text.substr(first, last - first + 1);

  size_t schemeEnd = text.find(L"://");
  if (schemeEnd == std::wstring::npos || schemeEnd == 0) return FALSE;
  std::wstring scheme = Lower(text.substr(0, schemeEnd));
  DWORD type;
  INTERNET_PORT defaultPort;
  if (scheme == L"http") {
    type = AFX_INET_SERVICE_HTTP;
    defaultPort = INTERNET_DEFAULT_HTTP_PORT;
  } else if (scheme == L"https") {
    type = AFX_INET_SERVICE_HTTPS;
    defaultPort = INTERNET_DEFAULT_HTTPS_PORT;
  } else if (scheme == L"ftp") {
    type = AFX_INET_SERVICE_FTP;
    defaultPort = INTERNET_DEFAULT_FTP_PORT;
  } else {
    return FALSE;
  }

  size_t authorityStart = schemeEnd + 3;
  size_t authorityEnd = text.find_first_of(L"/?#", authorityStart);
  std::wstring authority = text.substr(
      authorityStart, authorityEnd == std::wstring::npos ? std::wstring::npos : authorityEnd - authorityStart);
  size_t at = authority.rfind(L'@');
  // Cuts at the last @, so an @ inside the user information does not end up in the server.
  if (at != std::wstring::npos) authority = authority.substr(at + 1);
  std::wstring host = authority;
  INTERNET_PORT number = defaultPort;
  size_t colon = authority.rfind(L':');
  // A colon with a ] after it lies inside a bracketed IPv6 host and is no port separator:
  // [::1]:8080 gives [::1] and 8080, while [::1] alone keeps the default port. A colon with
  // nothing after it also keeps the default.
  if (colon != std::wstring::npos && authority.find(L']', colon) == std::wstring::npos) {
    host = authority.substr(0, colon);
    std::wstring digits = authority.substr(colon + 1);
    if (!digits.empty()) {
      unsigned long value = 0;
      for (wchar_t c : digits) {
        // The bound is tested before the multiplication, so value stays at 655359 or less and a
        // long run of digits cannot wrap around to a valid port.
        if (c < L'0' || c > L'9' || value > 65535) return FALSE;
        value = value * 10 + static_cast<unsigned long>(c - L'0');
      }
      if (value == 0 || value > 65535) return FALSE;
      number = static_cast<INTERNET_PORT>(value);
    }
  }
  if (host.empty()) return FALSE;

  std::wstring rest = authorityEnd == std::wstring::npos ? std::wstring() : text.substr(authorityEnd);
  size_t hash = rest.find(L'#');
  if (hash != std::wstring::npos) rest = rest.substr(0, hash);
  if (rest.empty() || rest[0] != L'/') rest = L"/" + rest;

  serviceType = type;
  server = host.c_str();
  object = rest.c_str();
  port = number;
  return TRUE;
}
