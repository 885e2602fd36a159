#pragma once
// Processes: the process snapshot, handles of processes this program started, exit codes and
// process times.
//
// Snapshot. CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS) lists the processes of the calling user
// only (other users' processes are left out). szExeFile is the base name of /proc/PID/exe, or the
// kernel's command name when the link cannot be read.
//
// Process handles. A process started through win32::StartProcess (and so through ShellExecute(Ex))
// has a real handle: it is signalled when the process ends, so WaitForSingleObject and
// WaitForMultipleObjects work on it, and GetExitCodeProcess gives STILL_ACTIVE (259) until then.
// Every started process is reaped by a waiter thread (no zombies), whether or not a handle is kept.
// A process that ended by a signal has exit code 128 + the signal number, unless it was ended by
// TerminateProcess, whose code it then has. OpenProcess opens only processes this program started
// (others: ERROR_ACCESS_DENIED, or ERROR_INVALID_PARAMETER when no such process exists).

#include <string>
#include <vector>

#include "win32/sync.h"
#include "win32/error.h"
#include "win32/types.h"

#define TH32CS_SNAPHEAPLIST 0x00000001u
#define TH32CS_SNAPPROCESS 0x00000002u
#define TH32CS_SNAPTHREAD 0x00000004u
#define TH32CS_SNAPMODULE 0x00000008u

#define ERROR_DIRECTORY 267L

#define PROCESS_TERMINATE 0x0001u
#define PROCESS_QUERY_INFORMATION 0x0400u
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000u
#define PROCESS_ALL_ACCESS 0x001FFFFFu

struct PROCESSENTRY32W {
  DWORD dwSize = sizeof(PROCESSENTRY32W);
  DWORD cntUsage = 0;
  DWORD th32ProcessID = 0;
  ULONG_PTR th32DefaultHeapID = 0;
  DWORD th32ModuleID = 0;
  DWORD cntThreads = 0;
  DWORD th32ParentProcessID = 0;
  LONG pcPriClassBase = 0;
  DWORD dwFlags = 0;
  WCHAR szExeFile[MAX_PATH] = {};
};
using LPPROCESSENTRY32W = PROCESSENTRY32W*;
using PROCESSENTRY32 = PROCESSENTRY32W;
using LPPROCESSENTRY32 = PROCESSENTRY32W*;

// INVALID_HANDLE_VALUE on failure; only TH32CS_SNAPPROCESS is supported (ERROR_NOT_SUPPORTED else).
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
// FALSE with ERROR_NO_MORE_FILES after the last entry; ERROR_INVALID_PARAMETER when dwSize is too small.
BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry);
BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry);
inline BOOL Process32First(HANDLE snapshot, LPPROCESSENTRY32W entry) { return Process32FirstW(snapshot, entry); }
inline BOOL Process32Next(HANDLE snapshot, LPPROCESSENTRY32W entry) { return Process32NextW(snapshot, entry); }

// The pseudo handle of the calling process (not closed; GetProcessTimes and GetExitCodeProcess take it).
HANDLE GetCurrentProcess();
HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);
BOOL TerminateProcess(HANDLE process, UINT exitCode);  // only processes this program started
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
DWORD GetProcessId(HANDLE process);
// Creation time (UTC, as a FILETIME) and CPU times; exit time is zero while the process runs.
// Supported for the calling process and for processes this program started.
BOOL GetProcessTimes(HANDLE process, FILETIME* creation, FILETIME* exit, FILETIME* kernel, FILETIME* user);

namespace win32 {

// Starts `argv[0]` (looked up on PATH when it holds no '/') with exactly these arguments, in
// `directory` when it is not empty, with this program's environment and standard streams (no other
// open file reaches it). No shell is involved.
// Returns a process handle (close it with CloseHandle), or nullptr with the last error set
// (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_BAD_EXE_FORMAT, ERROR_DIRECTORY, ...).
HANDLE StartProcess(const std::vector<std::string>& argv, const std::string& directory = {});

// The base name of the program file of process `pid` (UTF-8), or "" when it cannot be read.
std::string ProcessExeName(int pid);

}  // namespace win32
