// The run log: boxRun.log in the data root, one line per event.

#include <string>
#include <string_view>
#include <utility>

#include "core/general_helpers.h"
#include "core/settings.h"
#include "win32/codepage.h"
#include "win32/files.h"

namespace {

constexpr wchar_t kRunLogName[] = L"boxRun.log";

// The log file kept open between lines. Each line checks that the path still names the open file:
// a log deleted, renamed away or replaced, or a data root that moved, makes the next line open the
// file at the path again (creating it), so no line goes into a file nobody finds. Only used under
// the settings lock.
class RunLogFile {
 public:
  RunLogFile() = default;
  RunLogFile(const RunLogFile&) = delete;
  RunLogFile& operator=(const RunLogFile&) = delete;
  ~RunLogFile() { Close(); }

  // Appends the bytes at the end of the log in the data root. False when there is no data root or
  // the log cannot be opened or written.
  bool Append(std::string_view bytes) {
    if (!IsOpenAt(NameUserDataDir() + kRunLogName)) {
      // Worked out again as every opening does, making a missing documents folder.
      const CString dataDir = GetUserDataDir();
      // No data folder: the log has no place, and never the working folder.
      if (dataDir.IsEmpty() || !Open(dataDir + kRunLogName)) return false;
    }
    DWORD written = 0;
    return WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
  }

 private:
  bool IsOpenAt(const CString& path) const {
    if (file_ == INVALID_HANDLE_VALUE || path != path_) return false;
    BY_HANDLE_FILE_INFORMATION atPath;
    return win32::GetFileInformationByPath(path.str(), atPath) && win32::IsSameFile(atPath, opened_);
  }

  bool Open(const CString& path) {
    Close();
    // Made by the first line, opened as it is by every later one.
    // Append-only, so a line lands after what another program appended since the last one.
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    if (!GetFileInformationByHandle(file, &opened_)) {
      CloseHandle(file);
      return false;
    }
    file_ = file;
    path_ = path;
    return true;
  }

  void Close() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    path_.Empty();
  }

  HANDLE file_ = INVALID_HANDLE_VALUE;
  CString path_;
  BY_HANDLE_FILE_INFORMATION opened_;
};

// "year.month.day hour:minute:second..." without leading zeros.
void AppendStamp(std::string& out, const SYSTEMTIME& t) {
  const std::pair<WORD, const char*> fields[] = {{t.wYear, "."}, {t.wMonth, "."},  {t.wDay, " "},
                                                 {t.wHour, ":"}, {t.wMinute, ":"}, {t.wSecond, "..."}};
  for (const auto& [value, after] : fields) {
    out += std::to_string(value);
    out += after;
  }
}

}  // namespace

int WriteRunLog(const CString& text, UINT code) {
  // The text up to its first NUL, in the ANSI code page; ASCII around it stays as it is.
  const std::string message = win32::WideToAnsi(std::wstring_view(text.GetString()));
  CQXRITICAL_SECTION_Lock lock(GetSettingsLock());
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::string line;
  line.reserve(message.size() + 40);
  AppendStamp(line, now);
  line += message;
  line += ',';
  line += std::to_string(code);
  line += " \r\n";
  // Lives as long as the process: threads that log during shutdown still find it.
  static RunLogFile* const log = new RunLogFile;
  return log->Append(line) ? 1 : 0;
}

int WriteRunLogA(const char* text) {
  wchar_t* wide = AnsiToWide(text);
  WriteRunLog(CString(wide), 123);
  delete[] wide;
  return 1;
}
