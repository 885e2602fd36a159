/*
 * Keeps the last-error code and translates errno values into it.
 */
#include "win32/error.h"

#include <cerrno>

namespace {
// Thread-local, so a failure on one thread cannot overwrite the code another is about to read.
thread_local DWORD g_lastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return g_lastError; }
void SetLastError(DWORD code) { g_lastError = code; }

namespace win32 {

DWORD ErrorFromErrno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ENOSPC: return ERROR_WRITE_FAULT;
    case EIO: return ERROR_READ_FAULT;
    // The added bit keeps the errno recoverable from the low bits: 40 becomes 0x20000028.
    default: return 0x20000000u | static_cast<DWORD>(err);  // customer bit: an errno with no Win32 twin
  }
}

BOOL FailFromErrno() {
  // Call this straight after the failing call, before anything else can change errno.
  SetLastError(ErrorFromErrno(errno));
  return FALSE;
}

}  // namespace win32
