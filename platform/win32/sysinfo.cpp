#include "win32/sysinfo.h"

#include <cstdio>
#include <cstring>
#include <pwd.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "win32/codepage.h"
#include "win32/error.h"

namespace {

std::wstring ComputerName() {
  char host[256] = {};
  if (::gethostname(host, sizeof(host) - 1) != 0) return {};
  std::string name(host);
  name = name.substr(0, name.find('.'));
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  std::wstring wide = win32::FromSystemPath(name);
  if (wide.size() > MAX_COMPUTERNAME_LENGTH) wide.resize(MAX_COMPUTERNAME_LENGTH);
  return wide;
}

// The value of one "/proc/meminfo" line in bytes; false when the line is missing.
bool MemInfo(const std::string& text, const char* field, DWORDLONG* bytes) {
  std::string key = std::string("\n") + field + ":";
  size_t at = ("\n" + text).find(key);
  if (at == std::string::npos) return false;
  unsigned long long kib = std::strtoull(text.c_str() + at + key.size() - 1, nullptr, 10);
  *bytes = static_cast<DWORDLONG>(kib) * 1024;
  return true;
}

}  // namespace

BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::wstring name = ComputerName();
  if (name.empty()) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  if (!buffer || *size < name.size() + 1) {
    *size = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
  *size = static_cast<DWORD>(name.size());
  return TRUE;
}

BOOL GetComputerNameA(LPSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::wstring wide = ComputerName();
  if (wide.empty()) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  std::string name = win32::WideToAnsi(wide);
  if (!buffer || *size < name.size() + 1) {
    *size = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size());
  return TRUE;
}

BOOL GetUserNameW(LPWSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<char> scratch(16384);
  passwd entry{};
  passwd* found = nullptr;
  std::string name;
  if (::getpwuid_r(::geteuid(), &entry, scratch.data(), scratch.size(), &found) == 0 && found) {
    name = found->pw_name;
  } else if (const char* env = std::getenv("USER")) {
    name = env;
  }
  if (name.empty()) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  std::wstring wide = win32::FromSystemPath(name);
  if (!buffer || *size < wide.size() + 1) {
    *size = static_cast<DWORD>(wide.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  *size = static_cast<DWORD>(wide.size() + 1);
  return TRUE;
}

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status) {
  if (!status || status->dwLength != sizeof(MEMORYSTATUSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::FILE* f = std::fopen("/proc/meminfo", "re");
  if (!f) return win32::FailFromErrno();
  std::string text;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0) text.append(chunk, n);
  std::fclose(f);
  DWORDLONG total = 0, available = 0, swapTotal = 0, swapFree = 0;
  if (!MemInfo(text, "MemTotal", &total)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  if (!MemInfo(text, "MemAvailable", &available)) MemInfo(text, "MemFree", &available);
  MemInfo(text, "SwapTotal", &swapTotal);
  MemInfo(text, "SwapFree", &swapFree);
  status->ullTotalPhys = total;
  status->ullAvailPhys = available;
  status->dwMemoryLoad = total ? static_cast<DWORD>((total - std::min(available, total)) * 100 / total) : 0;
  status->ullTotalPageFile = total + swapTotal;
  status->ullAvailPageFile = available + swapFree;
  rlimit limit{};
  DWORDLONG addressSpace = 1ULL << 47;  // the user half of a 48-bit address space
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) addressSpace = limit.rlim_cur;
  status->ullTotalVirtual = addressSpace;
  status->ullAvailVirtual = addressSpace;
  status->ullAvailExtendedVirtual = 0;
  return TRUE;
}

void GetSystemInfo(LPSYSTEM_INFO info) {
  if (!info) return;
  *info = SYSTEM_INFO{};
#if defined(__x86_64__)
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
#elif defined(__aarch64__)
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM64;
#elif defined(__i386__)
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
#else
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
#endif
  long page = ::sysconf(_SC_PAGESIZE);
  long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
  info->dwPageSize = page > 0 ? static_cast<DWORD>(page) : 4096;
  info->dwAllocationGranularity = 65536;
  info->dwNumberOfProcessors = cpus > 0 ? static_cast<DWORD>(cpus) : 1;
  info->dwActiveProcessorMask =
      info->dwNumberOfProcessors >= 64 ? ~DWORD_PTR{0} : ((DWORD_PTR{1} << info->dwNumberOfProcessors) - 1);
  info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<ULONG_PTR>(0x10000));
  info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<ULONG_PTR>((1ULL << 47) - 0x10001));
}

void GetNativeSystemInfo(LPSYSTEM_INFO info) { GetSystemInfo(info); }
