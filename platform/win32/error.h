#pragma once
// Per-thread last-error code, with the mapping from errno.

#include "win32/types.h"

DWORD GetLastError();
void SetLastError(DWORD code);

namespace win32 {
// The Win32 error code that best matches a POSIX errno value (never 0 for a non-zero errno).
DWORD ErrorFromErrno(int err);
// Sets the last error from errno and returns FALSE, for failure paths.
BOOL FailFromErrno();
}  // namespace win32
