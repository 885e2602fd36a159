#include "net/download_file.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

#include "mfc/afxurl.h"
#include "net/http_socket.h"
#include "net/reply_limits.h"
#include "win32/codepage.h"

namespace {

constexpr long kReceiveBlock = 1024;
constexpr char kErrorPagePrefix[] = "<!DOCTYPE HTML PUBLIC";
constexpr size_t kWriteBuffer = 1 << 20;  // file writes are gathered; receives stay 1024 bytes

// The temporary file beside the target; removed unless committed.
class TempFile {
 public:
  // Failure is reported through ok(), not by an exception. If mkstemp fails, path_ stays empty and
  // the destructor has nothing to unlink; if only fdopen fails, path_ is set and the file is
  // removed.
  explicit TempFile(const std::string& target) : target_(target) {
    std::string pattern = target + ".part-XXXXXX";
    std::unique_ptr<char[]> name(new char[pattern.size() + 1]);
    std::memcpy(name.get(), pattern.c_str(), pattern.size() + 1);
    int fd = ::mkstemp(name.get());
    if (fd < 0) return;
    // mkstemp creates the file readable by its owner only. The umask can be read only by setting
    // it, hence the two calls; with a umask of 022 the file gets mode 0644, as an ordinarily
    // created file would.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    path_ = name.get();
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
      ::close(fd);
      return;
    }
    buffer_.reset(new char[kWriteBuffer]);
    std::setvbuf(file_, buffer_.get(), _IOFBF, kWriteBuffer);
  }
  ~TempFile() {
    // Closing may still flush through buffer_, so it must come before the members are destroyed;
    // setvbuf needs the buffer alive until fclose.
    if (file_) std::fclose(file_);
    if (!path_.empty() && !committed_) ::unlink(path_.c_str());
  }
  bool ok() const { return file_ != nullptr; }
  bool Write(const char* data, size_t n) { return std::fwrite(data, 1, n, file_) == n; }
  bool Commit() {
    // The rename makes the file appear whole or not at all to this and other processes.
    bool failed = std::fflush(file_) != 0;
    // The |= runs fclose even after a failed flush, so the descriptor is released either way.
    // file_ is then cleared to keep the destructor from closing it again.
    failed |= std::fclose(file_) != 0;
    file_ = nullptr;
    if (failed || ::rename(path_.c_str(), target_.c_str()) != 0) return false;
    committed_ = true;
    return true;
  }

 private:
  std::string target_;
  std::string path_;
  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  bool committed_ = false;
};

}  // namespace

const char* DownloadResultText(DownloadResult result) {
  switch (result) {
    case DownloadResult::kOk: return "ok";
    case DownloadResult::kBadUrl: return "bad url";
    case DownloadResult::kConnectFailed: return "cannot connect";
    case DownloadResult::kNoResponse: return "no response header";
    case DownloadResult::kHttpStatus: return "http status outside 2xx";
    case DownloadResult::kNoContentLength: return "no content length";
    case DownloadResult::kErrorPage: return "html error page";
    case DownloadResult::kShortBody: return "body shorter than content length";
    case DownloadResult::kFileError: return "file error";
    case DownloadResult::kTooLarge: return "larger than allowed";
    case DownloadResult::kTimedOut: return "took longer than allowed";
    case DownloadResult::kStopped: return "stopped";
  }
  return "?";
}

bool DownloadCatalogueIcon(const CString& url, const CString& filePath, CDownloadStop* stop) {
  return DownloadFileBySocketEx(url, filePath, {kMaxIconBytes, kIconDownloadTimeoutMs, stop}) == DownloadResult::kOk;
}

bool DownloadFileBySocket(const CString& url, const CString& filePath) {
  return DownloadFileBySocketEx(url, filePath) == DownloadResult::kOk;
}

DownloadResult DownloadFileBySocketEx(const CString& url, const CString& filePath, const DownloadLimits& limits) {
  // The clock starts before the URL is parsed, so time spent on name look-up and connecting is
  // taken from the total.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.totalTimeoutMs);
  auto timedOut = [&] { return limits.totalTimeoutMs > 0 && std::chrono::steady_clock::now() >= deadline; };
  if (url.IsEmpty() || filePath.IsEmpty()) return DownloadResult::kBadUrl;
  DWORD service = 0;
  CString server, object;
  INTERNET_PORT port = 0;
  if (!AfxParseURL(url, service, server, object, port) || service != AFX_INET_SERVICE_HTTP)
    return DownloadResult::kBadUrl;
  std::string serverUtf8 = win32::WideToUtf8(server.GetString());
  std::string objectUtf8 = win32::WideToUtf8(object.GetString());

  CHttpSocket http;
  // The stop shuts down a duplicate descriptor of the socket, held until the download ends: the
  // socket itself may be closed at any time, and a shut-down must never reach whatever reuses
  // its number.
  struct StopScope {
    // Declared after http and so destroyed before it: the stop lets go of the descriptor first,
    // then the duplicate is closed, then http closes its own socket.
    CDownloadStop* stop = nullptr;
    int socket = -1;
    ~StopScope() {
      if (stop) stop->DetachSocket();
      if (socket >= 0) ::close(socket);
    }
  } scope;
  auto stopped = [&] { return limits.stop && limits.stop->IsStopRequested(); };
  long headerLength = 0;
  http.FormatRequestHeader(serverUtf8.data(), objectUtf8.data(), headerLength, nullptr, nullptr, 0, 0, 0);
  if (headerLength <= 0) return DownloadResult::kBadUrl;
  if (!http.Socket()) return DownloadResult::kConnectFailed;
  if (limits.stop) {
    scope.socket = ::dup(http.GetSocket());
    scope.stop = limits.stop;
    limits.stop->AttachSocket(scope.socket);
    // Tested after attaching, so a request made before the stop knew the socket ends the download
    // here, before any connection is tried.
    if (stopped()) return DownloadResult::kStopped;
  }
  if (!http.Connect(serverUtf8.data(), port))
    return stopped() ? DownloadResult::kStopped : DownloadResult::kConnectFailed;
  if (limits.totalTimeoutMs > 0) http.SetDeadline(deadline);
  if (!http.SendRequest()) {
    if (stopped()) return DownloadResult::kStopped;
    return timedOut() ? DownloadResult::kTimedOut : DownloadResult::kNoResponse;
  }
  http.SetTimeout(10000, 0);
  char line[256];
  while (http.GetResponseLine(line, sizeof line) != -1) {
  }
  if (!http.IsResponseHeaderComplete() && stopped()) return DownloadResult::kStopped;
  if (!http.IsResponseHeaderComplete() && timedOut()) return DownloadResult::kTimedOut;
  int status = http.GetServerState();
  if (status < 200 || status > 299) return DownloadResult::kHttpStatus;
  wchar_t lengthText[30] = {0};
  long long size = 0;
  if (http.GetField(L"Content-Length", lengthText, 30) <= 0 || !ParseContentLength(lengthText, size))
    return DownloadResult::kNoContentLength;
  if (limits.maxBytes > 0 && static_cast<unsigned long long>(size) > limits.maxBytes) return DownloadResult::kTooLarge;

  TempFile file(win32::ToSystemPath(filePath.GetString()));
  if (!file.ok()) return DownloadResult::kFileError;
  char block[kReceiveBlock];
  long long received = 0;
  bool first = true;
  while (received < size) {
    // Never asks for more than the announced length: a size of 2500 is asked for as 1024, 1024 and
    // 452 bytes if each block arrives full.
    long want = size - received < kReceiveBlock ? static_cast<long>(size - received) : kReceiveBlock;
    long n = http.Receive(block, want);
    if (n <= 0) break;
    // Only the first block is compared, before anything is written. A first block shorter than the
    // 21 prefix bytes is taken as ordinary content.
    if (first) {
      first = false;
      constexpr size_t prefix = sizeof kErrorPagePrefix - 1;
      if (static_cast<size_t>(n) >= prefix && std::memcmp(block, kErrorPagePrefix, prefix) == 0)
        return DownloadResult::kErrorPage;
    }
    if (!file.Write(block, static_cast<size_t>(n))) return DownloadResult::kFileError;
    received += n;
  }
  // Receive gives the same kind of result for a stop, a passed deadline and a closed peer, so the
  // cause is worked out here, with the stop taking precedence.
  if (received != size) {
    if (stopped()) return DownloadResult::kStopped;
    return timedOut() ? DownloadResult::kTimedOut : DownloadResult::kShortBody;
  }
  if (!file.Commit()) return DownloadResult::kFileError;
  return DownloadResult::kOk;
}
