/*
 * Compares the system information and module calls with what the host itself reports through
 * gethostname and sysconf, or with plain bounds where no exact value is known. The name calls are
 * first made with no buffer to learn the size, then with one that fits, because their rules for
 * counting the NUL differ. Failing calls are followed at once by GetLastError.
 */
#include <cctype>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "win32/codepage.h"
#include "win32/module.h"
#include "win32/resource.h"
#include "win32/sysinfo.h"

TEST(ComputerName, IsTheShortHostNameInCapitalsWithWindowsSizeRules) {
  char host[256] = {};
  // The last byte stays zero from the initialiser, so the name is terminated even if it fills the
  // rest.
  ASSERT_EQ(::gethostname(host, sizeof(host) - 1), 0);
  std::string expected(host);
  // Without a dot, find gives npos and the whole name is kept. With a limit of 15,
  // "build-machine-01.lan" becomes "build-machine-0" and then "BUILD-MACHINE-0".
  expected = expected.substr(0, expected.find('.')).substr(0, MAX_COMPUTERNAME_LENGTH);
  for (char& c : expected) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  DWORD size = 0;
  EXPECT_FALSE(GetComputerNameW(nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
  EXPECT_EQ(size, expected.size() + 1);

  wchar_t exact[MAX_COMPUTERNAME_LENGTH + 1];
  size = static_cast<DWORD>(expected.size());  // one short: no room for the NUL
  EXPECT_FALSE(GetComputerNameW(exact, &size));
  size = static_cast<DWORD>(expected.size() + 1);
  ASSERT_TRUE(GetComputerNameW(exact, &size));
  // On success the size leaves out the NUL, while the failing call above counted it.
  EXPECT_EQ(size, expected.size());
  EXPECT_EQ(win32::WideToUtf8(exact), expected);

  char ansi[MAX_COMPUTERNAME_LENGTH + 1];
  size = sizeof(ansi);
  ASSERT_TRUE(GetComputerNameA(ansi, &size));
  EXPECT_EQ(std::string(ansi), expected);
}

TEST(UserName, CountsTheNulInAndOut) {
  DWORD size = 0;
  EXPECT_FALSE(GetUserNameW(nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_GT(size, 1u);
  std::wstring name(size, L'?');
  ASSERT_TRUE(GetUserNameW(name.data(), &size));
  EXPECT_EQ(name.size(), size);
  // Here the size includes the NUL even on success, so the string's last element is the
  // terminator.
  EXPECT_EQ(name.back(), L'\0');
}

TEST(MemoryStatus, ReadsPhysicalMemoryAndChecksTheStructureLength) {
  MEMORYSTATUSEX status;
  ASSERT_TRUE(GlobalMemoryStatusEx(&status));
  // 16 << 20 is 16 MiB, a floor meant only to catch zero or a wrong unit.
  EXPECT_GT(status.ullTotalPhys, 16ull << 20);
  EXPECT_LE(status.ullAvailPhys, status.ullTotalPhys);
  EXPECT_LE(status.dwMemoryLoad, 100u);
  status.dwLength = 0;
  EXPECT_FALSE(GlobalMemoryStatusEx(&status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  SYSTEM_INFO info;
  GetSystemInfo(&info);
  EXPECT_GE(info.dwNumberOfProcessors, 1u);
  EXPECT_EQ(info.dwPageSize, static_cast<DWORD>(::sysconf(_SC_PAGESIZE)));
}

TEST(Modules, LoadALibraryFindItsSymbolsAndFailClearly) {
  EXPECT_EQ(LoadLibraryW(L"/nonexistent/libQXUpdate.so"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

  HMODULE libm = LoadLibraryW(L"libm.so.6");
  ASSERT_NE(libm, nullptr);
  using Cos = double (*)(double);
  auto cosine = reinterpret_cast<Cos>(GetProcAddress(libm, "cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(GetProcAddress(libm, "NotifyUpdate"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_TRUE(FreeLibrary(libm));

  EXPECT_NE(GetModuleHandleW(nullptr), nullptr);
  EXPECT_EQ(GetModuleHandleW(nullptr), GetModuleHandleW(nullptr));
}
