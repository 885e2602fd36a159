#pragma once
// Shell execution: ShellExecuteW, ShellExecuteExW and the Windows command-line rules.
//
// What runs. The verbs "open", "runas", "explore", "" and a null verb all open; other verbs give
// SE_ERR_NOASSOC. lpFile may use '\\' or '/'; a relative path is taken from lpDirectory (else the
// current folder). Then:
// - an "http:" or "https:" address opens with xdg-open; every other address scheme ("file:",
//   "javascript:", "mailto:", ...) is refused with SE_ERR_ACCESSDENIED / ERROR_ACCESS_DENIED;
// - a path ending in ".exe" (any case) runs through `wine` when wine is on PATH, else fails with
//   SE_ERR_NOASSOC / ERROR_NO_ASSOCIATION;
// - an executable program file (executable mode bit and an ELF or "#!" header) runs directly;
// - any other existing file, and folders, open with xdg-open (lpParameters is not passed);
// - a missing file gives SE_ERR_FNF / ERROR_FILE_NOT_FOUND.
// Programs get lpParameters split by the Windows command-line rules into separate arguments and
// run in lpDirectory. No shell string is ever built; a file path reaches xdg-open as one absolute
// argument. nShow is ignored.
//
// Results follow Windows: ShellExecuteW returns a value above 32 on success and an SE_ERR_* code
// otherwise; ShellExecuteExW returns TRUE/FALSE, sets hInstApp the same way and, with
// SEE_MASK_NOCLOSEPROCESS, hProcess to the started process (wine, the program, or xdg-open), which
// the caller closes with CloseHandle. GetLastError is set on every failure.

#include <string>
#include <string_view>
#include <vector>

#include "win32/process.h"
#include "win32/error.h"
#include "win32/types.h"

using HLOCAL = void*;

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_DLLNOTFOUND 32
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31

#define ERROR_NO_ASSOCIATION 1155L

#define LMEM_FIXED 0x0000u
#define LMEM_ZEROINIT 0x0040u
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

#define SEE_MASK_DEFAULT 0x00000000u
#define SEE_MASK_NOCLOSEPROCESS 0x00000040u
#define SEE_MASK_NOASYNC 0x00000100u
#define SEE_MASK_FLAG_DDEWAIT SEE_MASK_NOASYNC
#define SEE_MASK_FLAG_NO_UI 0x00000400u

struct SHELLEXECUTEINFOW {
  DWORD cbSize = sizeof(SHELLEXECUTEINFOW);
  ULONG fMask = 0;
  HWND hwnd = nullptr;
  LPCWSTR lpVerb = nullptr;
  LPCWSTR lpFile = nullptr;
  LPCWSTR lpParameters = nullptr;
  LPCWSTR lpDirectory = nullptr;
  int nShow = 0;
  HINSTANCE hInstApp = nullptr;
  void* lpIDList = nullptr;
  LPCWSTR lpClass = nullptr;
  HKEY hkeyClass = nullptr;
  DWORD dwHotKey = 0;
  HANDLE hIcon = nullptr;  // also the monitor on Windows; unused here
  HANDLE hProcess = nullptr;
};
using LPSHELLEXECUTEINFOW = SHELLEXECUTEINFOW*;
using SHELLEXECUTEINFO = SHELLEXECUTEINFOW;
using LPSHELLEXECUTEINFO = SHELLEXECUTEINFOW*;

HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT showCmd);
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);

// Splits a command line as the Microsoft C runtime does: argument 0 is the program name (quotes
// only group, no escapes), then arguments separated by blanks, where "..." groups, 2n backslashes
// before a quote give n backslashes, 2n+1 give n and a literal quote, and "" inside a quoted
// part gives a literal quote. An empty or null line gives one argument, the program's own path.
// The result is one block, freed with LocalFree; nullptr with ERROR_INVALID_PARAMETER when
// numArgs is null.
LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* numArgs);
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);  // LMEM_ZEROINIT zeroes; the memory does not move
HLOCAL LocalFree(HLOCAL memory);              // nullptr on success, as on Windows

namespace win32 {

// The same rules as separate pieces: SplitCommandLine treats the first argument as the program
// name; SplitArguments applies the argument rules from the start (for ShellExecute parameters).
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);
std::vector<std::wstring> SplitArguments(std::wstring_view arguments);
// Quotes one argument so that SplitArguments gives it back unchanged (empty → "").
std::wstring QuoteArgument(std::wstring_view argument);

}  // namespace win32
