// Paths and known folders: full paths, extensions, the temporary folder, the program's file,
// the shell folders and free disk space.

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "win32/codepage.h"
#include "win32/error.h"
#include "win32/file_errors.h"
#include "win32/files.h"
#include "win32/path_pieces.h"

using win32::files_detail::Fail;
using win32::files_detail::FailWith;

namespace {

std::atomic<win32::ModuleFileResolver> g_moduleResolver{nullptr};

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Copies text into a caller's buffer the way the path functions do: the length without the NUL
// when it fits, else the size needed including the NUL (and the buffer is left alone).
DWORD CopyOut(const std::wstring& text, LPWSTR buffer, DWORD bufferLength) {
  if (!buffer || text.size() + 1 > bufferLength) return static_cast<DWORD>(text.size() + 1);
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = L'\0';
  return static_cast<DWORD>(text.size());
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  std::vector<char> buffer(16384);
  passwd pw{};
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
    return result->pw_dir;
  return "/";
}

std::string ConfigHome() {
  if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && *c == '/') return c;
  return HomeFolder() + "/.config";
}

// One entry of user-dirs.dirs ("XDG_DOCUMENTS_DIR" and so on): a double-quoted value that is
// either an absolute path or "$HOME/..." with backslash escapes. Empty when absent or invalid.
std::string UserDir(const std::string& key) {
  std::ifstream in(ConfigHome() + "/user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    std::string::size_type start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    if (line.compare(start, key.size(), key) != 0) continue;
    std::string::size_type eq = start + key.size();
    if (eq >= line.size() || line[eq] != '=') continue;
    std::string raw = line.substr(eq + 1);
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\r')) raw.pop_back();
    if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') return {};
    std::string value;
    for (size_t i = 1; i + 1 < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 2 < raw.size()) ++i;
      value += raw[i];
    }
    if (value == "$HOME" || value.rfind("$HOME/", 0) == 0) return HomeFolder() + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
    return {};
  }
  return {};
}

// What the documents folder is worked out from: the environment and the status of user-dirs.dirs
// (a rewritten file has a new size, change time or file), and the answer they gave.
struct DocumentsLookup {
  std::string home;
  std::string configHome;
  struct stat userDirs {};
  bool hasUserDirs = false;
  std::wstring folder;

  bool SameInputs(const DocumentsLookup& other) const {
    auto sameTime = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
    if (home != other.home || configHome != other.configHome || hasUserDirs != other.hasUserDirs) return false;
    if (!hasUserDirs) return true;
    const struct stat& a = userDirs;
    const struct stat& b = other.userDirs;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && sameTime(a.st_mtim, b.st_mtim) &&
           sameTime(a.st_ctim, b.st_ctim);
  }
};

DocumentsLookup CurrentDocumentsLookup() {
  DocumentsLookup lookup;
  if (const char* home = std::getenv("HOME")) lookup.home = home;
  if (const char* config = std::getenv("XDG_CONFIG_HOME")) lookup.configHome = config;
  lookup.hasUserDirs = stat((ConfigHome() + "/user-dirs.dirs").c_str(), &lookup.userDirs) == 0;
  return lookup;
}

std::string StripTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolders(const std::string& path) {
  if (IsFolder(path)) return true;  // the common case: one look-up instead of one per step
  std::string partial;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    partial = path.substr(0, pos);
    if (partial.empty()) continue;
    if (mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  return IsFolder(path);
}

// The folder behind a CSIDL value; empty for one this layer does not know.
std::string ShellFolder(int csidl) {
  switch (csidl & 0xFF) {
    case CSIDL_PERSONAL: return win32::ToSystemPath(win32::DocumentsFolder());
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: {
      std::string desktop = UserDir("XDG_DESKTOP_DIR");
      return StripTrailingSeparators(desktop.empty() ? HomeFolder() + "/Desktop" : desktop);
    }
    case CSIDL_APPDATA: return StripTrailingSeparators(ConfigHome());
    case CSIDL_LOCAL_APPDATA: {
      const char* data = std::getenv("XDG_DATA_HOME");
      return StripTrailingSeparators(data && *data == '/' ? data : HomeFolder() + "/.local/share");
    }
    default: return {};
  }
}

}  // namespace

namespace win32 {

void SetModuleFileResolver(ModuleFileResolver resolver) { g_moduleResolver.store(resolver); }

std::wstring ProgramFilePath() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buffer.size()) return FromSystemPath(std::string_view(buffer.data(), n));
    buffer.resize(buffer.size() * 2);
  }
}

std::wstring ProgramFolder() {
  std::wstring file = ProgramFilePath();
  std::wstring::size_type slash = file.rfind(L'/');
  return slash == std::wstring::npos ? std::wstring() : file.substr(0, slash + 1);
}

std::wstring DocumentsFolder() {
  // Asked for by every run-log line: the answer is kept while the environment and user-dirs.dirs
  // stay as they were, which costs one status look-up instead of reading the file.
  static std::mutex mutex;
  static std::optional<DocumentsLookup> last;
  DocumentsLookup now = CurrentDocumentsLookup();
  std::lock_guard<std::mutex> lock(mutex);
  if (last && last->SameInputs(now)) return last->folder;
  std::string documents = UserDir("XDG_DOCUMENTS_DIR");
  if (documents.empty()) documents = HomeFolder() + "/Documents";
  now.folder = FromSystemPath(StripTrailingSeparators(documents));
  last = now;
  return now.folder;
}

}  // namespace win32

DWORD GetFullPathNameW(LPCWSTR path, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart) {
  if (filePart) *filePart = nullptr;
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::wstring input(path);
  if (!IsSeparator(input[0])) {
    std::vector<char> cwd(PATH_MAX);
    if (!getcwd(cwd.data(), cwd.size())) {
      Fail(errno);
      return 0;
    }
    input = win32::FromSystemPath(cwd.data()) + L"/" + input;
  }
  // Lexical clean-up, as Windows does: "." pieces go, ".." removes the piece before it.
  const bool trailing = IsSeparator(input.back());
  const std::vector<std::wstring> pieces = win32::FoldedPathPieces(input);
  std::wstring full;
  for (const auto& p : pieces) full += L"/" + p;
  if (full.empty() || trailing) full += L"/";
  DWORD result = CopyOut(full, buffer, bufferLength);
  if (filePart && result < bufferLength && !trailing && !pieces.empty())
    *filePart = buffer + (full.size() - pieces.back().size());
  return result;
}

LPCWSTR PathFindFileNameW(LPCWSTR path) {
  if (!path) return nullptr;
  LPCWSTR name = path;
  for (LPCWSTR p = path; *p; ++p)
    if (IsSeparator(*p) && p[1]) name = p + 1;
  return name;
}

LPWSTR PathFindExtensionW(LPCWSTR path) {
  if (!path) return nullptr;
  LPCWSTR dot = nullptr;
  LPCWSTR p = path;
  for (; *p; ++p) {
    if (IsSeparator(*p)) dot = nullptr;
    else if (*p == L'.') dot = p;
  }
  return const_cast<LPWSTR>(dot ? dot : p);
}

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer) {
  std::string folder = "/tmp";
  if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp == '/') folder = tmp;
  folder = StripTrailingSeparators(folder);
  if (folder != "/") folder += "/";
  return CopyOut(win32::FromSystemPath(folder), buffer, bufferLength);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  std::wstring path;
  win32::ModuleFileResolver resolver = g_moduleResolver.load();
  if (!module || !resolver || !resolver(module, path)) path = win32::ProgramFilePath();
  if (path.empty()) {
    FailWith(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path.size() >= size) {
    // Cut to the buffer, terminated, and reported as the full buffer (Windows Vista and later).
    std::copy(path.begin(), path.begin() + (size - 1), buffer);
    buffer[size - 1] = L'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::copy(path.begin(), path.end(), buffer);
  buffer[path.size()] = L'\0';
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}

BOOL SHGetSpecialFolderPathW(HWND, LPWSTR path, int csidl, BOOL create) {
  if (!path) return FailWith(ERROR_INVALID_PARAMETER);
  std::string folder = ShellFolder(csidl);
  if (folder.empty()) return FailWith(ERROR_FILE_NOT_FOUND);
  // The documents and desktop folders always exist on Windows; callers create folders inside them.
  const int kind = csidl & 0xFF;
  const bool alwaysThere = kind == CSIDL_PERSONAL || kind == CSIDL_DESKTOP || kind == CSIDL_DESKTOPDIRECTORY;
  if ((create || alwaysThere || (csidl & CSIDL_FLAG_CREATE)) && !MakeFolders(folder)) return Fail(errno, folder);
  std::wstring wide = win32::FromSystemPath(folder);
  if (wide.size() >= MAX_PATH) return FailWith(ERROR_FILENAME_EXCED_RANGE);
  std::copy(wide.begin(), wide.end(), path);
  path[wide.size()] = L'\0';
  return TRUE;
}

HRESULT SHGetFolderPathW(HWND owner, int csidl, HANDLE, DWORD, LPWSTR path) {
  if (!path) return E_INVALIDARG;
  if (ShellFolder(csidl).empty()) return E_INVALIDARG;
  if (!SHGetSpecialFolderPathW(owner, path, csidl, (csidl & CSIDL_FLAG_CREATE) ? TRUE : FALSE)) return E_FAIL;
  return S_OK;
}

BOOL GetDiskFreeSpaceExW(LPCWSTR directory, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* total,
                         ULARGE_INTEGER* totalFree) {
  std::string sys = directory && *directory ? win32::ToSystemPath(directory) : std::string(".");
  struct statvfs vfs {};
  if (statvfs(sys.c_str(), &vfs) != 0) return Fail(errno, sys);
  const ULONGLONG unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  if (freeToCaller) freeToCaller->QuadPart = static_cast<ULONGLONG>(vfs.f_bavail) * unit;
  if (total) total->QuadPart = static_cast<ULONGLONG>(vfs.f_blocks) * unit;
  if (totalFree) totalFree->QuadPart = static_cast<ULONGLONG>(vfs.f_bfree) * unit;
  return TRUE;
}
