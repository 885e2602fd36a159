#pragma once
// System information: computer and user names, memory, processors.

#include "win32/error.h"
#include "win32/types.h"

using DWORDLONG = std::uint64_t;

#define MAX_COMPUTERNAME_LENGTH 15
#define UNLEN 256
#define ERROR_BUFFER_OVERFLOW 111L

// The computer's short name as Windows gives its NetBIOS name: the host name up to its first '.',
// in capitals, cut to MAX_COMPUTERNAME_LENGTH characters. `size` is in characters: in, the buffer
// size; out, the name length without the NUL. A buffer too small for name + NUL gets FALSE,
// ERROR_BUFFER_OVERFLOW and the needed size (with the NUL) in `size`.
BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);
BOOL GetComputerNameA(LPSTR buffer, LPDWORD size);  // the same in the ANSI code page (size in bytes)

// The login name of the calling user. `size` counts characters with the NUL, in and out; a buffer
// too small gets FALSE, ERROR_INSUFFICIENT_BUFFER and the needed size.
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);

struct MEMORYSTATUSEX {
  DWORD dwLength = sizeof(MEMORYSTATUSEX);
  DWORD dwMemoryLoad = 0;  // percent of physical memory in use
  DWORDLONG ullTotalPhys = 0;
  DWORDLONG ullAvailPhys = 0;
  DWORDLONG ullTotalPageFile = 0;  // physical memory plus swap
  DWORDLONG ullAvailPageFile = 0;
  DWORDLONG ullTotalVirtual = 0;  // the address space of this process
  DWORDLONG ullAvailVirtual = 0;
  DWORDLONG ullAvailExtendedVirtual = 0;
};
using LPMEMORYSTATUSEX = MEMORYSTATUSEX*;

// From /proc/meminfo (MemTotal, MemAvailable, SwapTotal, SwapFree). dwLength must be set
// (ERROR_INVALID_PARAMETER otherwise).
BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status);

#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_ARM 5
#define PROCESSOR_ARCHITECTURE_AMD64 9
#define PROCESSOR_ARCHITECTURE_ARM64 12
#define PROCESSOR_ARCHITECTURE_UNKNOWN 0xFFFF

struct SYSTEM_INFO {
  WORD wProcessorArchitecture = 0;
  WORD wReserved = 0;
  DWORD dwPageSize = 0;
  LPVOID lpMinimumApplicationAddress = nullptr;
  LPVOID lpMaximumApplicationAddress = nullptr;
  DWORD_PTR dwActiveProcessorMask = 0;
  DWORD dwNumberOfProcessors = 0;
  DWORD dwProcessorType = 0;
  DWORD dwAllocationGranularity = 0;
  WORD wProcessorLevel = 0;
  WORD wProcessorRevision = 0;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;

void GetSystemInfo(LPSYSTEM_INFO info);        // architecture, page size, online processors
void GetNativeSystemInfo(LPSYSTEM_INFO info);  // the same here
