/*
 * Wraps one file handle, with INVALID_HANDLE_VALUE meaning closed. Open gets the handle, the other
 * calls work on it, and Close or the destructor gives it back. Failures show in return values; the
 * constructor that opens a file is the one place that throws.
 */
#include "mfc/cfile.h"

#include "win32/error.h"
#include "win32/sync.h"

int CFileException::OsErrorToException(LONG osError) {
  switch (osError) {
    case ERROR_SUCCESS: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILENAME_EXCED_RANGE: return badPath;
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    case ERROR_NEGATIVE_SEEK: return badSeek;
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT: return hardIO;
    default: return genericException;
  }
}

CFile::CFile(LPCWSTR fileName, UINT openFlags) {
  CFileException error;
  // Thrown as a pointer, in the MFC manner: the handler catches CFileException* and must delete
  // it.
  if (!Open(fileName, openFlags, &error)) throw new CFileException(error);
}

CFile::~CFile() { Close(); }

BOOL CFile::Open(LPCWSTR fileName, UINT openFlags, CFileException* error) {
  // The previous file is closed even if the new one then fails to open.
  Close();
  DWORD access = 0;
  switch (openFlags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    case modeReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      if (error) *error = CFileException(CFileException::genericException, ERROR_INVALID_PARAMETER, fileName);
      return FALSE;
  }
  DWORD creation = OPEN_EXISTING;
  // modeNoTruncate matters together with modeCreate: both keep an existing file's contents,
  // modeCreate alone empties it. Without modeCreate the file must exist.
  if (openFlags & modeCreate) creation = (openFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
  HANDLE h = CreateFileW(fileName, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, creation, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // Read at once, before another call can replace it.
    DWORD code = GetLastError();
    if (error)
      *error = CFileException(CFileException::OsErrorToException(static_cast<LONG>(code)), static_cast<LONG>(code),
                              fileName);
    return FALSE;
  }
  m_hFile = h;
  m_strFileName = fileName;
  return TRUE;
}

void CFile::Close() {
  if (m_hFile == INVALID_HANDLE_VALUE) return;
  CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
}

// Returns 0 both at the end of the file and on a failed read.
UINT CFile::Read(void* buffer, UINT count) {
  DWORD read = 0;
  if (!ReadFile(m_hFile, buffer, count, &read, nullptr)) return 0;
  return read;
}

// Drops the outcome; callers that need it use WriteChecked, which also counts a partial write as
// failure.
void CFile::Write(const void* buffer, UINT count) { WriteChecked(buffer, count); }

BOOL CFile::WriteChecked(const void* buffer, UINT count) {
  DWORD written = 0;
  return WriteFile(m_hFile, buffer, count, &written, nullptr) && written == count;
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER pos;
  // Any origin other than current or end counts from the beginning.
  DWORD method = from == current ? FILE_CURRENT : from == end ? FILE_END : FILE_BEGIN;
  if (!SetFilePointerEx(m_hFile, distance, &pos, method)) return static_cast<ULONGLONG>(-1);
  return static_cast<ULONGLONG>(pos.QuadPart);
}

ULONGLONG CFile::GetLength() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(m_hFile, &size)) return 0;
  return static_cast<ULONGLONG>(size.QuadPart);
}

ULONGLONG CFile::GetPosition() const {
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  // Moving by zero from the current place reports the position without changing it.
  LARGE_INTEGER pos;
  if (!SetFilePointerEx(m_hFile, zero, &pos, FILE_CURRENT)) return 0;
  return static_cast<ULONGLONG>(pos.QuadPart);
}

// Leaves the file position at the new end, and changes nothing when the seek fails.
void CFile::SetLength(ULONGLONG length) {
  if (Seek(static_cast<LONGLONG>(length), begin) == static_cast<ULONGLONG>(-1)) return;
  SetEndOfFile(m_hFile);
}

void CFile::Flush() {
  if (m_hFile != INVALID_HANDLE_VALUE) FlushFileBuffers(m_hFile);
}
