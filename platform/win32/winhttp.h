#pragma once
// The WinHTTP subset of the program's request client: a synchronous HTTP/1.1 client over
// Boost.Beast.
//
// - Handles: a session (WinHttpOpen) gives connections (WinHttpConnect), which give requests
//   (WinHttpOpenRequest). Each handle copies what it needs from its parent, so they may be
//   closed in any order. A handle is used by one thread at a time.
// - WinHttpConnect opens no connection: name look-up, connecting, the TLS handshake and sending
//   happen in WinHttpSendRequest; the response header in WinHttpReceiveResponse; the body is read
//   on demand by WinHttpQueryDataAvailable / WinHttpReadData.
// - Time-outs (WinHttpSetTimeouts) bound each phase: resolve, connect (TCP and TLS handshake),
//   send, and every single receive. 0 means no bound; the defaults are WinHTTP's own.
// - Chunked and Content-Length bodies are decoded; a body that ends early fails the read with
//   ERROR_WINHTTP_CONNECTION_ERROR. Redirects (301, 302, 303, 307, 308) are followed for up to
//   10 hops, never from https to http.
// - HTTPS (WINHTTP_FLAG_SECURE) verifies the server certificate against the system trust store
//   (OpenSSL's default paths, so SSL_CERT_FILE / SSL_CERT_DIR apply) and the host name, and sends
//   SNI.
// - Names ending in ".localhost" (and "localhost") connect to 127.0.0.1 (RFC 6761).
// - Control characters in the object name are refused (ERROR_WINHTTP_INVALID_URL); spaces are
//   sent as %20.
// - Extensions of this layer (below, in namespace win32): a bound on the whole exchange, a bound
//   on the body's size, and cancelling every exchange of a thread from another thread.
// Errors are reported through GetLastError with WinHTTP's codes.

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <functional>

#include "win32/types.h"

using HINTERNET = void*;
using INTERNET_PORT = WORD;
using INTERNET_SCHEME = int;

#define INTERNET_DEFAULT_PORT 0
#define INTERNET_DEFAULT_HTTP_PORT 80
#define INTERNET_DEFAULT_HTTPS_PORT 443
#define INTERNET_SCHEME_HTTP 1
#define INTERNET_SCHEME_HTTPS 2

#define WINHTTP_ACCESS_TYPE_DEFAULT_PROXY 0
#define WINHTTP_ACCESS_TYPE_NO_PROXY 1
#define WINHTTP_NO_PROXY_NAME nullptr
#define WINHTTP_NO_PROXY_BYPASS nullptr
#define WINHTTP_NO_REFERER nullptr
#define WINHTTP_DEFAULT_ACCEPT_TYPES nullptr
#define WINHTTP_NO_ADDITIONAL_HEADERS nullptr
#define WINHTTP_NO_REQUEST_DATA nullptr
#define WINHTTP_HEADER_NAME_BY_INDEX nullptr
#define WINHTTP_NO_HEADER_INDEX nullptr

#define WINHTTP_FLAG_REFRESH 0x00000100u
#define WINHTTP_FLAG_SECURE 0x00800000u
#define WINHTTP_ADDREQ_FLAG_ADD 0x20000000u
#define WINHTTP_ADDREQ_FLAG_REPLACE 0x80000000u

#define WINHTTP_QUERY_CONTENT_LENGTH 5u
#define WINHTTP_QUERY_CONTENT_TYPE 1u
#define WINHTTP_QUERY_STATUS_CODE 19u
#define WINHTTP_QUERY_STATUS_TEXT 20u
#define WINHTTP_QUERY_RAW_HEADERS_CRLF 22u
#define WINHTTP_QUERY_CUSTOM 65535u
#define WINHTTP_QUERY_FLAG_NUMBER 0x20000000u

#define ERROR_WINHTTP_TIMEOUT 12002L
#define ERROR_WINHTTP_INTERNAL_ERROR 12004L
#define ERROR_WINHTTP_OPERATION_CANCELLED 12017L
#define ERROR_WINHTTP_INVALID_URL 12005L
#define ERROR_WINHTTP_UNRECOGNIZED_SCHEME 12006L
#define ERROR_WINHTTP_NAME_NOT_RESOLVED 12007L
#define ERROR_WINHTTP_INCORRECT_HANDLE_TYPE 12018L
#define ERROR_WINHTTP_INCORRECT_HANDLE_STATE 12019L
#define ERROR_WINHTTP_CANNOT_CONNECT 12029L
#define ERROR_WINHTTP_CONNECTION_ERROR 12030L
#define ERROR_WINHTTP_HEADER_NOT_FOUND 12150L
#define ERROR_WINHTTP_INVALID_SERVER_RESPONSE 12152L
#define ERROR_WINHTTP_REDIRECT_FAILED 12156L
#define ERROR_WINHTTP_SECURE_FAILURE 12175L

struct URL_COMPONENTS {
  DWORD dwStructSize = sizeof(URL_COMPONENTS);
  LPWSTR lpszScheme = nullptr;
  DWORD dwSchemeLength = 0;
  INTERNET_SCHEME nScheme = 0;
  LPWSTR lpszHostName = nullptr;
  DWORD dwHostNameLength = 0;
  INTERNET_PORT nPort = 0;
  LPWSTR lpszUserName = nullptr;
  DWORD dwUserNameLength = 0;
  LPWSTR lpszPassword = nullptr;
  DWORD dwPasswordLength = 0;
  LPWSTR lpszUrlPath = nullptr;
  DWORD dwUrlPathLength = 0;
  LPWSTR lpszExtraInfo = nullptr;
  DWORD dwExtraInfoLength = 0;
};
using LPURL_COMPONENTS = URL_COMPONENTS*;

HINTERNET WinHttpOpen(LPCWSTR agent, DWORD accessType, LPCWSTR proxyName, LPCWSTR proxyBypass, DWORD flags);
BOOL WinHttpSetTimeouts(HINTERNET handle, int resolveMs, int connectMs, int sendMs, int receiveMs);
HINTERNET WinHttpConnect(HINTERNET session, LPCWSTR server, INTERNET_PORT port, DWORD reserved);
HINTERNET WinHttpOpenRequest(HINTERNET connection, LPCWSTR verb, LPCWSTR object, LPCWSTR version, LPCWSTR referrer,
                             LPCWSTR* acceptTypes, DWORD flags);
// Headers are "Name: value" lines separated by CR LF; a length of (DWORD)-1 means NUL-terminated.
BOOL WinHttpAddRequestHeaders(HINTERNET request, LPCWSTR headers, DWORD length, DWORD modifiers);
BOOL WinHttpSendRequest(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength,
                        DWORD totalLength, DWORD_PTR context);
BOOL WinHttpReceiveResponse(HINTERNET request, LPVOID reserved);
// WINHTTP_QUERY_STATUS_CODE (with or without WINHTTP_QUERY_FLAG_NUMBER), STATUS_TEXT,
// CONTENT_LENGTH, CONTENT_TYPE, RAW_HEADERS_CRLF and CUSTOM (by name). Text answers are wide and
// NUL-terminated, sizes in bytes; a buffer too small fails with ERROR_INSUFFICIENT_BUFFER and
// the size needed.
BOOL WinHttpQueryHeaders(HINTERNET request, DWORD infoLevel, LPCWSTR name, LPVOID buffer, LPDWORD bufferLength,
                         LPDWORD index);
BOOL WinHttpQueryDataAvailable(HINTERNET request, LPDWORD available);
BOOL WinHttpReadData(HINTERNET request, LPVOID buffer, DWORD toRead, LPDWORD read);
BOOL WinHttpCloseHandle(HINTERNET handle);
// With component lengths set non-zero and null pointers, the answers point into the URL.
BOOL WinHttpCrackUrl(LPCWSTR url, DWORD urlLength, DWORD flags, LPURL_COMPONENTS components);

#ifndef ERROR_FILE_TOO_LARGE
#define ERROR_FILE_TOO_LARGE 223L
#endif

namespace win32 {

// Bounds the whole exchange of `request`, from WinHttpSendRequest to the last body byte and over
// every redirect, on top of the per-phase time-outs: a server that trickles its reply still ends
// it (ERROR_WINHTTP_TIMEOUT). 0: no bound. Set before WinHttpSendRequest.
BOOL WinHttpSetExchangeTimeout(HINTERNET request, int totalMs);
// Bounds the body of the reply: a Content-Length above `maxBytes`, or more body bytes than that,
// fail the call that meets them with ERROR_FILE_TOO_LARGE. Set before WinHttpReceiveResponse.
BOOL WinHttpSetBodyLimit(HINTERNET request, std::uint64_t maxBytes);

// Cancels the exchanges of the threads it is installed on. Cancel() may come from any thread:
// the call of an exchange that waits ends at once with ERROR_WINHTTP_OPERATION_CANCELLED, and so
// does every exchange such a thread starts afterwards.
class HttpCancellation {
 public:
  void Cancel();
  bool IsCancelled() const;

  // For the exchanges: `cancel` runs (once, from Cancel's thread) unless withdrawn first; it runs
  // at once when the cancellation has already happened. Returns the id to withdraw with.
  int Enlist(std::function<void()> cancel);
  void Withdraw(int id);

 private:
  mutable std::mutex lock_;
  bool cancelled_ = false;
  int nextId_ = 0;
  std::unordered_map<int, std::function<void()>> enlisted_;
};

// Installs `cancellation` for the exchanges of the calling thread for its lifetime.
class ScopedHttpCancellation {
 public:
  explicit ScopedHttpCancellation(std::shared_ptr<HttpCancellation> cancellation);
  ~ScopedHttpCancellation();
  ScopedHttpCancellation(const ScopedHttpCancellation&) = delete;
  ScopedHttpCancellation& operator=(const ScopedHttpCancellation&) = delete;

 private:
  std::shared_ptr<HttpCancellation> previous_;
};

// The cancellation installed on the calling thread (null when none).
std::shared_ptr<HttpCancellation> CurrentHttpCancellation();

}  // namespace win32
