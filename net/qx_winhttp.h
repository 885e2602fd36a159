#pragma once
// CQXWinHTTP: the synchronous HTTP GET client through which every request to the maker's request
// server travels. One object serves one request on the calling thread and keeps no shared state.
//
// It never opens a window: failures are written to the run log and returned, and the caller's
// UI thread decides what to show. A reply with an HTTP status outside 2xx fails (its body is
// still returned for the log).

#include <chrono>

#include "mfc/cstring.h"
#include "win32/types.h"

class CQXWinHTTP {
 public:
  // Per-phase bound (resolve, connect, send, each receive) of every request; the whole exchange
  // and the reply's size are bounded too (net/reply_limits.h). A thread's exchanges end at once
  // when the cancellation installed on it (win32::ScopedHttpCancellation) is cancelled.
  static constexpr int kPhaseTimeoutMs = 1000;
  static constexpr const wchar_t* kAgent = L"WinHTTP Example/1.0";

  // Tests whose local server answers on a heavily loaded machine lengthen the per-phase bound for
  // every thread; 0 restores kPhaseTimeoutMs.
  static void SetPhaseTimeoutForTesting(std::chrono::milliseconds timeout);

  CQXWinHTTP() = default;
  virtual ~CQXWinHTTP() = default;

  // GET of url + "?" + params (no percent-encoding). The reply is decoded from the ANSI code page,
  // or with `utf8` as UTF-8 with every encoding="utf-8" rewritten to encoding="GB2312". 1 when the
  // exchange succeeded with a 2xx status, else 0; the reply is set in both cases, except when the
  // URL cannot be parsed (0, reply untouched).
  int SendRequest(CString& reply, const CString& url, const CString& params, bool utf8);
  // host without port, path with its query, port (80 / 443 by scheme when none). 0, outputs
  // untouched, when the URL cannot be cracked.
  int ParseUrl(const CString& url, CString& host, CString& path, WORD& port);

  // While one lives, the exchanges of the calling thread are bounded by `totalMs` instead of
  // kServerExchangeTimeoutMs (the program's last report must not hold its end).
  class ScopedExchangeTimeout {
   public:
    explicit ScopedExchangeTimeout(int totalMs);
    ~ScopedExchangeTimeout();
    ScopedExchangeTimeout(const ScopedExchangeTimeout&) = delete;
    ScopedExchangeTimeout& operator=(const ScopedExchangeTimeout&) = delete;

   private:
    int m_previous;
  };

  const CString& GetLastErrorText() const { return m_strLastError; }
  // The HTTP status of the last exchange (0 when none arrived).
  DWORD GetStatusCode() const { return m_statusCode; }

 private:
  CString m_strLastError;
  CString m_strCookie;
  DWORD m_statusCode = 0;
};

// UTF-8 bytes to wide text (empty for null).
CString Utf8ToWide(const char* text);
// A new zero-filled buffer holding the UTF-8 form of the text; the caller frees it with delete[].
char* WideToUtf8(const wchar_t* text);
