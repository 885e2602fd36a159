#pragma once
// Files, folders and paths: the Win32 file functions over POSIX.
//
// Every function accepts '\\' and '/' as separators ('\\' becomes '/' at the system call) and sets
// the last error from errno on failure, never leaving it 0 when the call fails. File handles are
// kernel objects closed by CloseHandle; search handles are closed by FindClose. There are no share
// modes: every open shares everything.

#include <cstdint>
#include <string>
#include <vector>
#include <string_view>

#include "win32/sync.h"
#include "win32/types.h"

// Error codes of the file functions (beyond those in types.h).
#ifndef ERROR_GEN_FAILURE
#define ERROR_GEN_FAILURE 31L
#endif
#ifndef ERROR_SHARING_VIOLATION
#define ERROR_SHARING_VIOLATION 32L
#endif
#ifndef ERROR_DISK_FULL
#define ERROR_DISK_FULL 112L
#endif
#ifndef ERROR_NEGATIVE_SEEK
#define ERROR_NEGATIVE_SEEK 131L
#endif
#ifndef ERROR_FILENAME_EXCED_RANGE
#define ERROR_FILENAME_EXCED_RANGE 206L
#endif
#ifndef ERROR_NOT_SAME_DEVICE
#define ERROR_NOT_SAME_DEVICE 17L
#endif
#ifndef NO_ERROR
#define NO_ERROR 0L
#endif

// Attributes.
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

// Access, share and creation.
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define FILE_APPEND_DATA 0x00000004u  // alone: every write goes to the end of the file
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u

// Seeking and sizes.
#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu

// Moving.
#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

// Shell folders.
#define CSIDL_DESKTOP 0x0000
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_FLAG_CREATE 0x8000
#define SHGFP_TYPE_CURRENT 0u

// Overlapped I/O is not supported; the structure exists so calls compile with nullptr.
struct OVERLAPPED {
  ULONG_PTR Internal = 0;
  ULONG_PTR InternalHigh = 0;
  DWORD Offset = 0;
  DWORD OffsetHigh = 0;
  HANDLE hEvent = nullptr;
};
using LPOVERLAPPED = OVERLAPPED*;

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes = 0;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh = 0;
  DWORD nFileSizeLow = 0;
  DWORD dwReserved0 = 0;
  DWORD dwReserved1 = 0;
  WCHAR cFileName[MAX_PATH] = {};
  WCHAR cAlternateFileName[14] = {};
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;
using PWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

// What GetFileInformationByHandle reports. The volume serial number and the file index together
// name one file: two handles (or a handle and a path) with equal ones refer to the same file.
struct BY_HANDLE_FILE_INFORMATION {
  DWORD dwFileAttributes = 0;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD dwVolumeSerialNumber = 0;
  DWORD nFileSizeHigh = 0;
  DWORD nFileSizeLow = 0;
  DWORD nNumberOfLinks = 0;  // 0 once the file was deleted while open
  DWORD nFileIndexHigh = 0;
  DWORD nFileIndexLow = 0;
};
using LPBY_HANDLE_FILE_INFORMATION = BY_HANDLE_FILE_INFORMATION*;

// Attributes and folders. A file is read-only when it has no write permission bit; as on Windows,
// a read-only file cannot be opened for writing, replaced or deleted (also by root).
DWORD GetFileAttributesW(LPCWSTR path);                            // INVALID_FILE_ATTRIBUTES when missing
BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes);           // only READONLY changes anything (mode bits)
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES attrs);  // ERROR_ALREADY_EXISTS when present
BOOL RemoveDirectoryW(LPCWSTR path);
BOOL DeleteFileW(LPCWSTR path);  // ERROR_ACCESS_DENIED for a read-only file or a folder
BOOL PathFileExistsW(LPCWSTR path);

// Copying and moving. A copy that replaces a file writes a temporary file and renames it into place.
BOOL CopyFileW(LPCWSTR existing, LPCWSTR target, BOOL failIfExists);
BOOL MoveFileW(LPCWSTR existing, LPCWSTR target);  // fails when target exists
BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags);

// Handles.
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES attrs, DWORD creation,
                   DWORD flagsAndAttributes, HANDLE templateFile);  // INVALID_HANDLE_VALUE on failure
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped);
DWORD SetFilePointer(HANDLE file, LONG distanceLow, LONG* distanceHigh, DWORD method);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD method);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info);

// Folder listing. Patterns are "folder\\*", "folder\\*.ext" or any '*'/'?' pattern in the last piece
// (matched without regard to case, like Windows; "*.*" matches every name). "." and ".." come first.
// Entries that are symbolic links are never reported as folders: a link to a folder has only
// FILE_ATTRIBUTE_REPARSE_POINT, so a walker that descends into folders never follows one (no loops).
// A link to a file reports its target's attributes and size plus FILE_ATTRIBUTE_REPARSE_POINT.
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);  // INVALID_HANDLE_VALUE on failure
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data);         // FALSE + ERROR_NO_MORE_FILES at the end
BOOL FindClose(HANDLE find);

// Paths.
DWORD GetFullPathNameW(LPCWSTR path, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart);
LPWSTR PathFindExtensionW(LPCWSTR path);  // the last "." of the last piece, or the terminating NUL
LPCWSTR PathFindFileNameW(LPCWSTR path);
DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer);  // with a trailing separator
// With a null module: the running program's file. Cut to the buffer (length - 1 characters).
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
// CSIDL_PERSONAL, CSIDL_DESKTOP(DIRECTORY), CSIDL_APPDATA, CSIDL_LOCAL_APPDATA, without a trailing
// separator. The documents and desktop folders are created when missing: on Windows they always exist.
BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create);  // path holds MAX_PATH
HRESULT SHGetFolderPathW(HWND owner, int csidl, HANDLE token, DWORD flags, LPWSTR path);
BOOL GetDiskFreeSpaceExW(LPCWSTR directory, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* total,
                         ULARGE_INTEGER* totalFree);

namespace win32 {

// The running program's file, its folder with a trailing '/', and the user's documents folder
// (XDG_DOCUMENTS_DIR from user-dirs.dirs, else $HOME/Documents), without a trailing separator.
std::wstring ProgramFilePath();
std::wstring ProgramFolder();
std::wstring DocumentsFolder();

// Replaces `path` with `bytes`: a temporary file in the same folder is written, flushed to disk
// and renamed over the target, so the old file stays whole on any failure. Keeps the old file's
// permission bits (new files get 0666 less the umask); a symbolic link keeps pointing at the new
// content. A read-only target is refused (ERROR_ACCESS_DENIED). FALSE with the last error on failure.
BOOL WriteFileAtomically(std::wstring_view path, std::string_view bytes);
// Reads a whole file. FALSE with the last error when it cannot be opened or read.
BOOL ReadWholeFile(std::wstring_view path, std::string& bytes);

// What GetFileInformationByHandle reports for a handle on `path`, without opening it (the target of
// a symbolic link). FALSE with the last error when the path names nothing.
BOOL GetFileInformationByPath(std::wstring_view path, BY_HANDLE_FILE_INFORMATION& info);
// True when both describe the same file (volume serial number and file index).
bool IsSameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b);

// Copies each file to its target the way CopyFileW(source, target, TRUE) does (an existing target
// is never replaced), but flushes the copies to disk together: the data of all of them, then each
// target folder once, instead of twice per file. Each copy still reaches its name only once its
// data is on disk. Returns how many were copied; the last error is that of the last failure.
struct FileCopy {
  std::wstring source;
  std::wstring target;
};
size_t CopyNewFiles(const std::vector<FileCopy>& copies);

// Resolver of module handles other than null (installed by the dynamic-loading layer): fills the
// module's file path and returns true. Without one, or when it returns false, every module handle
// names the running program's file.
using ModuleFileResolver = bool (*)(HMODULE module, std::wstring& path);
void SetModuleFileResolver(ModuleFileResolver resolver);

// Test hook: when set, called before each step of an atomic replace ("write", "sync", "rename");
// returning a non-zero errno makes that step fail with it. Not for production code.
using FileFaultHook = int (*)(const char* step);
void SetFileFaultHook(FileFaultHook hook);

}  // namespace win32
