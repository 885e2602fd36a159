// ShellExecuteW / ShellExecuteExW: programs run directly with an argument vector, ".exe" files
// through wine, documents, folders and web addresses through xdg-open.

#include "win32/shell.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win32/codepage.h"
#include "win32/error.h"
#include "win32/process.h"
#include "win32/sync.h"

namespace {

constexpr INT_PTR kSuccess = 42;  // any value above 32 means success

wchar_t AsciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; }

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

bool IsOpenVerb(LPCWSTR verb) {
  if (!verb || !*verb) return true;
  return EqualsNoCase(verb, L"open") || EqualsNoCase(verb, L"runas") || EqualsNoCase(verb, L"explore");
}

// The scheme of an address ("http" for "http://..."), or "" for a path. One letter before ':' is
// a drive, not a scheme.
std::wstring UrlScheme(std::wstring_view file) {
  size_t colon = file.find(L':');
  if (colon == std::wstring_view::npos || colon < 2) return {};
  auto isAlpha = [](wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); };
  if (!isAlpha(file[0])) return {};
  for (size_t i = 1; i < colon; ++i) {
    wchar_t c = file[i];
    if (!isAlpha(c) && !(c >= L'0' && c <= L'9') && c != L'+' && c != L'-' && c != L'.') return {};
  }
  return std::wstring(file.substr(0, colon));
}

bool HasControlCharacters(std::wstring_view text) {
  for (wchar_t c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i]) return false;
  return true;
}

// A file that the system can run itself: executable for us, and an ELF image or a "#!" script.
bool IsRunnableProgram(const std::string& path) {
  if (::access(path.c_str(), X_OK) != 0) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char head[4] = {};
  ssize_t n = ::read(fd, head, sizeof(head));
  ::close(fd);
  return (n == 4 && std::memcmp(head,
                                "\x7f"
                                "ELF",
                                4) == 0) ||
         (n >= 2 && head[0] == '#' && head[1] == '!');
}

// The full path of a program found on PATH, or "".
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string_view::npos) end = dirs.size();
    std::string dir(dirs.substr(start, end - start));
    if (!dir.empty()) {
      std::string candidate = dir + "/" + name;
      struct stat st {};
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    start = end + 1;
  }
  return {};
}

std::string CurrentFolder() {
  char buffer[4096];
  return ::getcwd(buffer, sizeof(buffer)) ? buffer : "/";
}

INT_PTR ShellCodeFor(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY: return SE_ERR_PNF;
    case ERROR_ACCESS_DENIED: return SE_ERR_ACCESSDENIED;
    case ERROR_NOT_ENOUGH_MEMORY: return SE_ERR_OOM;
    case ERROR_BAD_EXE_FORMAT: return ERROR_BAD_FORMAT;
    default: return SE_ERR_NOASSOC;
  }
}

struct Launch {
  std::vector<std::string> argv;
  std::string directory;
  DWORD error = ERROR_SUCCESS;  // set when nothing can be launched
};

Launch Plan(LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory) {
  Launch launch;
  if (!file || !*file) {
    launch.error = ERROR_FILE_NOT_FOUND;
    return launch;
  }
  if (!IsOpenVerb(verb)) {
    launch.error = ERROR_NO_ASSOCIATION;
    return launch;
  }
  if (directory && *directory) launch.directory = win32::ToSystemPath(directory);

  std::wstring_view target(file);
  std::wstring scheme = UrlScheme(target);
  if (!scheme.empty()) {
    // Only web addresses reach the desktop's opener; "file:", "javascript:" and the rest are refused.
    if (!(EqualsNoCase(scheme, L"http") || EqualsNoCase(scheme, L"https")) || HasControlCharacters(target)) {
      launch.error = ERROR_ACCESS_DENIED;
      return launch;
    }
    launch.argv = {"xdg-open", win32::WideToUtf8(target)};
    return launch;
  }

  std::string path = win32::ToSystemPath(target);
  if (path.empty() || path[0] != '/') {
    std::string base = launch.directory.empty() ? CurrentFolder() : launch.directory;
    path = base + (base.back() == '/' ? "" : "/") + path;  // absolute, so never read as an option
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    launch.error = ERROR_FILE_NOT_FOUND;
    return launch;
  }
  std::vector<std::string> args;
  if (parameters)
    for (const std::wstring& a : win32::SplitArguments(parameters)) args.push_back(win32::WideToUtf8(a));

  if (S_ISREG(st.st_mode) && EndsWithNoCase(path, ".exe")) {
    std::string wine = FindOnPath("wine");
    if (wine.empty()) {
      launch.error = ERROR_NO_ASSOCIATION;  // a Windows program, and no wine to run it
      return launch;
    }
    launch.argv = {wine, path};
  } else if (S_ISREG(st.st_mode) && IsRunnableProgram(path)) {
    launch.argv = {path};
  } else {
    launch.argv = {"xdg-open", path};
    return launch;  // documents and folders take no parameters
  }
  launch.argv.insert(launch.argv.end(), args.begin(), args.end());
  return launch;
}

// Starts what Plan chose; the process handle on success, nullptr with the last error set.
HANDLE Run(LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory) {
  Launch launch = Plan(verb, file, parameters, directory);
  if (launch.error != ERROR_SUCCESS) {
    SetLastError(launch.error);
    return nullptr;
  }
  HANDLE process = win32::StartProcess(launch.argv, launch.directory);
  if (!process && launch.argv[0] == "xdg-open" && GetLastError() == ERROR_FILE_NOT_FOUND)
    SetLastError(ERROR_NO_ASSOCIATION);  // the desktop's opener is not installed
  return process;
}

}  // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT) {
  HANDLE process = Run(verb, file, parameters, directory);
  if (!process) return reinterpret_cast<HINSTANCE>(ShellCodeFor(GetLastError()));
  CloseHandle(process);
  return reinterpret_cast<HINSTANCE>(kSuccess);
}

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info) {
  if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->hProcess = nullptr;
  HANDLE process = Run(info->lpVerb, info->lpFile, info->lpParameters, info->lpDirectory);
  if (!process) {
    DWORD error = GetLastError();
    info->hInstApp = reinterpret_cast<HINSTANCE>(ShellCodeFor(error));
    SetLastError(error);
    return FALSE;
  }
  info->hInstApp = reinterpret_cast<HINSTANCE>(kSuccess);
  if (info->fMask & SEE_MASK_NOCLOSEPROCESS) {
    info->hProcess = process;
  } else {
    CloseHandle(process);
  }
  return TRUE;
}
