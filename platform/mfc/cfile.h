#pragma once
// CFile and CFileException: a binary file over the Win32 file layer.

#include "mfc/cstring.h"
#include "win32/files.h"
#include "win32/types.h"

class CFileException {
 public:
  enum {
    none = 0,
    genericException = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
  };

  CFileException() = default;
  CFileException(int cause, LONG osError, LPCWSTR fileName = nullptr)
      : m_cause(cause), m_lOsError(osError), m_strFileName(fileName ? fileName : L"") {}

  static int OsErrorToException(LONG osError);
  void Delete() { delete this; }  // for exceptions thrown by the throwing constructor

  int m_cause = none;
  LONG m_lOsError = 0;
  CString m_strFileName;
};

class CFile {
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };
  enum SeekPosition { begin = 0, current = 1, end = 2 };

  CFile() = default;
  CFile(LPCWSTR fileName, UINT openFlags);  // throws CFileException* (caller deletes) on failure
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  virtual ~CFile();  // closes the file

  // FALSE when the file cannot be opened; the cause goes into `error` when given.
  virtual BOOL Open(LPCWSTR fileName, UINT openFlags, CFileException* error = nullptr);
  virtual void Close();
  void Abort() { Close(); }  // closes without reporting errors

  // Read returns the number of bytes read (0 at the end or on failure). Write writes everything
  // or stops at the failure. Neither throws; GetLastError holds the cause of a failure.
  virtual UINT Read(void* buffer, UINT count);
  virtual void Write(const void* buffer, UINT count);
  BOOL WriteChecked(const void* buffer, UINT count);  // same as Write, with the outcome

  virtual ULONGLONG Seek(LONGLONG offset, UINT from);  // the new position; (ULONGLONG)-1 on failure
  ULONGLONG SeekToEnd() { return Seek(0, end); }
  void SeekToBegin() { Seek(0, begin); }
  virtual ULONGLONG GetLength() const;
  virtual ULONGLONG GetPosition() const;
  virtual void SetLength(ULONGLONG length);
  virtual void Flush();

  CString GetFilePath() const { return m_strFileName; }
  BOOL IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }

  HANDLE m_hFile = INVALID_HANDLE_VALUE;

 protected:
  CString m_strFileName;
};
