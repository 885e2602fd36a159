#pragma once
// DownloadFileBySocket: one file fetched over CHttpSocket into a local path.
//
// A download succeeds only when the server answers 2xx with a Content-Length and exactly that
// many body bytes arrive. The body is written under a temporary name in the target's folder and
// renamed over the target only then, so a failed download never leaves a partial or replaced
// file: the target keeps what it held before. A body that begins with "<!DOCTYPE HTML PUBLIC"
// is a server error page and fails too. Blocks the caller for the whole transfer; every wait is
// bounded by the socket's time-outs (10 s receive).

#include "core/download_stop.h"
#include "mfc/cstring.h"
#include "win32/types.h"

enum class DownloadResult {
  kOk,
  kBadUrl,           // empty, not http://, or the server/object cannot be sent
  kConnectFailed,    // name look-up or connection failed
  kNoResponse,       // the request could not be sent or the response header was not read whole
  kHttpStatus,       // a status outside 2xx
  kNoContentLength,  // no usable Content-Length (e.g. a chunked reply)
  kErrorPage,        // the body is an HTML error page
  kShortBody,        // the peer closed or timed out before Content-Length bytes arrived
  kFileError,        // the temporary file could not be made, written or renamed
  kTooLarge,         // the Content-Length is above the caller's bound
  kTimedOut,         // the caller's deadline for the whole download passed
  kStopped,          // the caller's CDownloadStop was asked to stop
};

// Bounds a caller may put on one download on top of the socket's time-outs; 0 (null): none.
struct DownloadLimits {
  unsigned long long maxBytes = 0;
  DWORD totalTimeoutMs = 0;
  CDownloadStop* stop = nullptr;  // a stop request ends the download at once
};

// Empty URL, http:// only. The body is received in blocks of at most 1024 bytes.
bool DownloadFileBySocket(const CString& url, const CString& filePath);
DownloadResult DownloadFileBySocketEx(const CString& url, const CString& filePath, const DownloadLimits& limits = {});
const char* DownloadResultText(DownloadResult result);
// A catalogue icon: a download within the icon bounds of net/reply_limits.h.
bool DownloadCatalogueIcon(const CString& url, const CString& filePath, CDownloadStop* stop = nullptr);
