#include "net/qx_winhttp.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "core/settings.h"
#include "net/reply_limits.h"
#include "win32/codepage.h"
#include "win32/error.h"
#include "win32/winhttp.h"

namespace {

// Closes a WinHTTP handle when it goes out of scope.
struct InternetHandle {
  explicit InternetHandle(HINTERNET h) : handle(h) {}
  ~InternetHandle() {
    if (handle) WinHttpCloseHandle(handle);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET handle;
};

thread_local int tExchangeTimeoutMs = kServerExchangeTimeoutMs;
std::atomic<int> gPhaseTimeoutOverrideMs{0};

int PhaseTimeoutMs() {
  int overrideMs = gPhaseTimeoutOverrideMs.load();
  return overrideMs > 0 ? overrideMs : CQXWinHTTP::kPhaseTimeoutMs;
}

}  // namespace

void CQXWinHTTP::SetPhaseTimeoutForTesting(std::chrono::milliseconds timeout) {
  gPhaseTimeoutOverrideMs.store(static_cast<int>(timeout.count()));
}

CQXWinHTTP::ScopedExchangeTimeout::ScopedExchangeTimeout(int totalMs) : m_previous(tExchangeTimeoutMs) {
  tExchangeTimeoutMs = totalMs;
}

CQXWinHTTP::ScopedExchangeTimeout::~ScopedExchangeTimeout() { tExchangeTimeoutMs = m_previous; }

CString Utf8ToWide(const char* text) {
  if (text == nullptr) return CString();
  return CString(win32::Utf8ToWide(text).c_str());
}

char* WideToUtf8(const wchar_t* text) {
  std::string bytes = win32::WideToUtf8(text ? text : L"");
  char* out = new char[bytes.size() + 1];
  std::memset(out, 0, bytes.size() + 1);
  std::memcpy(out, bytes.data(), bytes.size());
  return out;
}

int CQXWinHTTP::ParseUrl(const CString& url, CString& host, CString& path, WORD& port) {
  URL_COMPONENTS uc;
  uc.dwSchemeLength = uc.dwHostNameLength = uc.dwUrlPathLength = uc.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.GetString(), 0, 0, &uc)) return 0;
  std::wstring pathText(uc.lpszUrlPath);  // from the path to the end: the query included
  std::wstring hostText(uc.lpszHostName, uc.lpszUrlPath - uc.lpszHostName);
  size_t colon = hostText.find(L':');
  if (colon != std::wstring::npos) hostText.erase(colon);
  host = hostText.c_str();
  path = pathText.c_str();
  port = uc.nPort;
  return 1;
}

int CQXWinHTTP::SendRequest(CString& reply, const CString& url, const CString& params, bool utf8) {
  CString request;
  request.Format(L"%s%s%s", url.GetString(), L"?", params.GetString());
  CString host, path;
  WORD port = 0;
  if (!ParseUrl(request, host, path, port)) return 0;
  bool secure = request.GetLength() >= 8 && request.Left(8).CompareNoCase(L"https://") == 0;
  m_statusCode = 0;

  int result = 1;
  InternetHandle session(
      WinHttpOpen(kAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  const int phaseMs = PhaseTimeoutMs();
  if (session.handle) WinHttpSetTimeouts(session.handle, phaseMs, phaseMs, phaseMs, phaseMs);
  else WriteRunLog(L"连接失败!", 123);
  InternetHandle connection(session.handle ? WinHttpConnect(session.handle, host, port, 0) : nullptr);
  if (!connection.handle) {
    DWORD error = GetLastError();  // taken before the log write can change it
    CString text;
    text.Format(L"连接失败!%u", error);
    WriteRunLog(text, 123);
    result = 0;
  }
  InternetHandle handle(connection.handle
                            ? WinHttpOpenRequest(connection.handle, L"GET", path, nullptr, WINHTTP_NO_REFERER,
                                                 WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                 WINHTTP_FLAG_REFRESH | (secure ? WINHTTP_FLAG_SECURE : 0))
                            : nullptr);
  if (!handle.handle) result = 0;
  if (handle.handle) {
    win32::WinHttpSetExchangeTimeout(handle.handle, tExchangeTimeoutMs);
    win32::WinHttpSetBodyLimit(handle.handle, kMaxServerReplyBytes);
  }
  if (handle.handle && !m_strCookie.IsEmpty()) {
    CString cookie = L"Cookie: " + m_strCookie;
    WinHttpAddRequestHeaders(handle.handle, cookie, static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_ADD);
  }
  bool received =
      handle.handle &&
      WinHttpSendRequest(handle.handle, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
      WinHttpReceiveResponse(handle.handle, nullptr);
  if (handle.handle && !received) {
    CString text;
    text.Format(L"CQXWinHTTP::SendRequest %s failed: %u", host.GetString(), GetLastError());
    WriteRunLog(text, 123);
    result = 0;
  }

  std::string body;
  if (received) {
    DWORD status = 0, size = sizeof status;
    if (WinHttpQueryHeaders(handle.handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
      m_statusCode = status;
    DWORD available = 0;
    do {
      available = 0;
      if (!WinHttpQueryDataAvailable(handle.handle, &available)) {
        const DWORD error = GetLastError();
        m_strLastError.Format(L"Error %u in WinHttpQueryDataAvailable.\n", error);
        if (error == ERROR_FILE_TOO_LARGE) body.clear();  // over its bound: nothing of it is kept
        result = 0;
        break;
      }
      if (available == 0) break;
      std::unique_ptr<char[]> chunk(new (std::nothrow) char[available + 1]);
      if (!chunk) {
        m_strLastError = L"Out of memory\n";
        result = 0;
        break;
      }
      std::memset(chunk.get(), 0, available + 1);
      DWORD read = 0;
      if (!WinHttpReadData(handle.handle, chunk.get(), available, &read)) {
        m_strLastError.Format(L"Error %u in WinHttpReadData.\n", GetLastError());
        result = 0;
      } else {
        body.append(chunk.get(), read);
      }
    } while (available > 0);
    if (m_statusCode < 200 || m_statusCode > 299) {
      CString text;
      text.Format(L"CQXWinHTTP::SendRequest %s: HTTP %u", host.GetString(), m_statusCode);
      WriteRunLog(text, 123);
      result = 0;
    }
    if (!m_strLastError.IsEmpty()) WriteRunLog(m_strLastError, 123);
  }

  if (utf8) {
    reply = win32::Utf8ToWide(body).c_str();
    reply.Replace(L"encoding=\"utf-8\"", L"encoding=\"GB2312\"");
  } else {
    reply = win32::AnsiToWide(body).c_str();
  }
  return result;
}
