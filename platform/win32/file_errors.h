#pragma once
// Internal to the file layer: errno to Win32 error codes for file operations, and path helpers.

#include <string>
#include <ctime>

#include "win32/types.h"

namespace win32::files_detail {

// The Win32 code for a failed file operation on `sysPath`. ENOENT becomes ERROR_PATH_NOT_FOUND
// when the folder that should hold the file is itself missing. Never returns 0.
DWORD FileError(int err, const std::string& sysPath = {});
// Sets the last error with FileError and returns FALSE.
BOOL Fail(int err, const std::string& sysPath = {});
BOOL FailWith(DWORD code);

// The folder part of a system path ("." when it has none).
std::string ParentOf(const std::string& sysPath);
// True when the path names an existing non-folder without any write permission bit.
bool IsReadOnlyFile(const std::string& sysPath);

// A file system time as a FILETIME.
FILETIME ToFileTime(const timespec& ts);

}  // namespace win32::files_detail
