#include "userfiles/cloud_download_thread.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cwchar>
#include <string>

#include "core/download_registry.h"
#include "mfc/afxurl.h"
#include "net/http_socket.h"
#include "shell/callback_message.h"
#include "userfiles/cloud_commands.h"
#include "userfiles/result_sink.h"
#include "win32/codepage.h"
#include "win32/window.h"

namespace {

constexpr long kBlockSize = 1024;
constexpr size_t kWriteBufferSize = 256 * 1024;
constexpr int kMaxNameAttempts = 100;
constexpr auto kProgressInterval = std::chrono::milliseconds(50);

// RFC 3986 percent-encoding of the path's UTF-8 bytes; "/" stays. The request line then carries
// the key exactly, whatever "#", "?", "%" or blanks the name holds.
std::string EncodePath(const std::string& utf8) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : utf8) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~' || c == '/') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

bool PathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Makes the folder (and its parents) when missing.
bool EnsureFolder(const std::string& folder) {
  if (folder.empty()) return false;
  std::string partial;
  for (size_t i = 0; i <= folder.size(); ++i) {
    if (i == folder.size() || folder[i] == '/') {
      partial = folder.substr(0, i);
      if (!partial.empty() && !PathExists(partial) && ::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
        return false;
    }
  }
  struct stat st;
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "name", then "name_1", "name_2", ... : the first that is not taken in the folder.
std::string FreeTarget(const std::string& folder, const std::string& name) {
  std::string candidate = folder + "/" + name;
  for (int n = 1; n <= kMaxNameAttempts && PathExists(candidate); ++n)
    candidate = folder + "/" + name + "_" + std::to_string(n);
  return PathExists(candidate) ? std::string() : candidate;
}

// Moves the finished part file to its name without ever replacing a file.
bool MoveIntoPlace(const std::string& part, const std::string& target) {
  if (::renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(part.c_str(), target.c_str()) != 0) return false;
  ::unlink(part.c_str());
  return true;
}

class ProgressReporter {
 public:
  explicit ProgressReporter(CloudDownloadRow* record) : record_(record) {}
  void Report(long long maximum, long long value, bool force) {
    auto now = std::chrono::steady_clock::now();
    if (!force && now - last_ < kProgressInterval) return;
    last_ = now;
    if (!record_->progressWindow) return;
    LPARAM packed = static_cast<LPARAM>((static_cast<uint64_t>(maximum & 0x7fffffff) << 32) |
                                        static_cast<uint64_t>(value & 0xffffffff));
    PostMessageW(record_->progressWindow, WM_CLOUD_DOWNLOAD_PROGRESS, reinterpret_cast<WPARAM>(record_), packed);
  }

 private:
  CloudDownloadRow* record_;
  std::chrono::steady_clock::time_point last_{};
};

struct Outcome {
  int result = 0;  // 0 ended well or cancelled, 1 failed
  CString text;    // a box text, when the user has to be told why
};

Outcome Download(CloudDownloadRow* record, ProgressReporter& progress) {
  Outcome failed{1, CString()};
  progress.Report(10000, 0, true);
  CString name = SafeDownloadName(record->name);
  DWORD service = 0;
  CString server, object;
  INTERNET_PORT port = 0;
  if (record->url.IsEmpty() || !AfxParseURL(record->url.GetString(), service, server, object, port) ||
      service != AFX_INET_SERVICE_HTTP)
    return failed;
  std::string serverBytes = win32::WideToUtf8(server.GetString());
  std::string objectBytes = EncodePath(win32::WideToUtf8(object.GetString()));
  CHttpSocket socket;
  long headerLength = 0;
  if (!socket.FormatRequestHeader(serverBytes.data(), objectBytes.data(), headerLength) || headerLength <= 0)
    return failed;
  if (!socket.Socket()) return failed;
  // From here a stop shuts the socket down; detached before the socket closes with the object.
  struct Attached {
    CDownloadStop& stop;
    ~Attached() { stop.DetachSocket(); }
  } attached{*record->stop};
  record->stop->AttachSocket(socket.GetSocket());
  if (!socket.Connect(serverBytes.data(), port)) {
    if (record->cancelRequested.load() != 0) return Outcome{0, CString()};
    return Outcome{1, L"下载失败!请检查网络"};
  }
  socket.SetTimeout(10000, 0);
  if (!socket.SendRequest()) return record->cancelRequested.load() != 0 ? Outcome{0, CString()} : failed;
  // An error reply's body is no file.
  if (socket.GetServerState() != 200) return failed;
  wchar_t lengthText[32] = {};
  long long total = -1;
  if (socket.GetField(L"Content-Length", lengthText, 31) > 0) total = std::wcstoll(lengthText, nullptr, 10);
  wchar_t coding[64] = {};
  // Chunk framing would be written into the file as if it were data.
  if (socket.GetField(L"Transfer-Encoding", coding, 63) > 0 && std::wcsstr(coding, L"chunked")) return failed;
  long long maximum = total > 0 ? std::max(1LL, total / 1024) : 1;
  progress.Report(maximum, 0, true);

  std::string folder = win32::ToSystemPath(record->folder.GetString());
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::string target = EnsureFolder(folder) ? FreeTarget(folder, win32::ToSystemPath(name.GetString())) : "";
  std::string part = target.empty() ? "" : target + ".part";
  int fd = part.empty() ? -1 : ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    CString text = L"下载失败!无法写入文件夹：";
    return Outcome{1, text + record->folder};
  }
  FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    ::close(fd);
    ::unlink(part.c_str());
    return failed;
  }
  std::setvbuf(file, nullptr, _IOFBF, kWriteBufferSize);  // the 1 KiB blocks go out in large writes
  CGlobalCounter::CRunningDownload counted;               // lowered when this download ends
  char buffer[kBlockSize];
  long long received = 0;
  bool ok = true;
  while (record->cancelRequested.load() == 0) {
    if (total >= 0 && received >= total) break;
    long want = kBlockSize;
    if (total >= 0 && total - received < want) want = static_cast<long>(total - received);
    long got = socket.Receive(buffer, want);
    if (got <= 0) {
      // Without a length the body ends when the peer closes; with one, an early end is a failure.
      ok = total < 0 && got == 0 && received > 0;
      break;
    }
    if (std::fwrite(buffer, 1, static_cast<size_t>(got), file) != static_cast<size_t>(got)) {
      ok = false;  // out of space, or the file became unwritable
      break;
    }
    received += got;
    progress.Report(maximum, received / 1024, false);
  }
  bool closed = std::fflush(file) == 0;
  closed = std::fclose(file) == 0 && closed;
  if (record->cancelRequested.load() != 0) {
    ::unlink(part.c_str());
    return Outcome{0, CString()};
  }
  if (!ok || !closed || (total >= 0 && received != total) || !MoveIntoPlace(part, target)) {
    ::unlink(part.c_str());
    return failed;
  }
  progress.Report(maximum, total >= 0 ? maximum : received / 1024, true);
  record->savedPath = CString(win32::FromSystemPath(target));
  return Outcome{0, CString()};
}

}  // namespace

CString SafeDownloadName(const CString& name) {
  CString safe;
  for (int i = 0; i < name.GetLength(); ++i) {
    wchar_t c = name.GetAt(i);
    bool bad = c < 0x20 || c == 0x7f || wcschr(L"\\/:*?\"<>|", c) != nullptr;
    safe.AppendChar(bad ? L'_' : c);
  }
  if (safe.IsEmpty() || safe == L"." || safe == L"..") safe = L"_";
  return safe;
}

void CloudFileDownloadThreadProc(CloudDownloadRow* record) {
  auto* message = new CCallBakMessage_Base;
  message->page = reinterpret_cast<CTabPageBase*>(record->sink ? record->sink->page() : nullptr);
  message->data = record;
  Outcome outcome{1, CString()};
  if (!record->job || record->name.IsEmpty()) {
    outcome.result = 1;
  } else {
    ProgressReporter progress(record);
    outcome = Download(record, progress);
  }
  message->result = outcome.result;
  message->SetText(outcome.text);
  record->ended = true;
  if (record->sink) record->sink->Post(kResDownloadEnded, message);
  else delete message;
}
