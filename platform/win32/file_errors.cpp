/*
 * Gives file operations their failure codes and path helpers. Fail turns an errno into a code
 * through FileError, which handles the file-specific cases and leaves the rest to ErrorFromErrno;
 * FailWith then stores it.
 */
#include "win32/file_errors.h"

#include <cerrno>
#include <sys/stat.h>

#include "win32/error.h"
#include "win32/files.h"

namespace win32::files_detail {

FILETIME ToFileTime(const timespec& ts) {
  // 100-ns intervals since 1601-01-01.
  constexpr ULONGLONG kEpochDifference = 11644473600ull;
  // The epoch shift comes before scaling, so a time before 1970 also works: -1 wraps as unsigned
  // and the sum comes back to 11644473599 seconds.
  ULONGLONG ticks =
      (static_cast<ULONGLONG>(ts.tv_sec) + kEpochDifference) * 10000000ull + static_cast<ULONGLONG>(ts.tv_nsec) / 100;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return ft;
}

std::string ParentOf(const std::string& sysPath) {
  std::string::size_type end = sysPath.size();
  while (end > 1 && sysPath[end - 1] == '/') --end;  // "a/b/" has the parent "a"
  std::string::size_type slash = sysPath.rfind('/', end - 1);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return sysPath.substr(0, slash);
}

bool IsReadOnlyFile(const std::string& sysPath) {
  struct stat st {};
  if (stat(sysPath.c_str(), &st) != 0) return false;
  // Any one of the owner, group or other write bits makes the file count as writable.
  return !S_ISDIR(st.st_mode) && (st.st_mode & 0222) == 0;
}

DWORD FileError(int err, const std::string& sysPath) {
  switch (err) {
    // A failure reported with errno 0 still needs an error code.
    case 0: return ERROR_GEN_FAILURE;
    case ENOENT: {
      if (sysPath.empty()) return ERROR_FILE_NOT_FOUND;
      struct stat st {};
      std::string parent = ParentOf(sysPath);
      // For a missing "a/b/c", the code depends on whether "a/b" exists and is a folder.
      if (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
      return ERROR_FILE_NOT_FOUND;
    }
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    default: {
      DWORD code = ErrorFromErrno(err);
      return code == ERROR_SUCCESS ? ERROR_GEN_FAILURE : code;
    }
  }
}

BOOL Fail(int err, const std::string& sysPath) { return FailWith(FileError(err, sysPath)); }

BOOL FailWith(DWORD code) {
  // Keeps a FALSE return from being paired with a success code.
  SetLastError(code == ERROR_SUCCESS ? ERROR_GEN_FAILURE : code);
  return FALSE;
}

}  // namespace win32::files_detail
