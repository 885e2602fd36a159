#include "core/qx_try_catch.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <random>

#include "core/download_registry.h"
#include "core/general_helpers.h"
#include "win32/canvas.h"
#include "win32/drives.h"
#include "win32/files.h"
#include "win32/filetime.h"
#include "win32/process.h"
#include "win32/sync.h"
#include "win32/sysinfo.h"
#include "win32/window.h"

namespace {

std::atomic<int> g_handling{0};

const wchar_t kSeparatorLine[] = L"-----------------------------------------------------------------------------";
static_assert(sizeof(kSeparatorLine) / sizeof(wchar_t) == 78, "77 dashes");

void AddSection(CString& report, const wchar_t* title, const CStringArray& lines) {
  report += title;
  report += L"\r\n";
  report += kSeparatorLine;
  report += L"\r\n";
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) report += lines[i] + L"\r\n";
  report += L"\r\n";
}

CString Formatted(const wchar_t* format, ...) {
  CString text;
  va_list args;
  va_start(args, format);
  text.FormatV(format, args);
  va_end(args);
  return text;
}

CString SystemName() {
  CString name;
  CString release;
  if (ReadTextFile(L"/etc/os-release", release)) {
    CStringArray lines;
    SplitString(release, L"\n", lines);
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
      if (lines[i].Left(12) != L"PRETTY_NAME=") continue;
      name = lines[i].Mid(12);
      name.Trim(L"\"\r");
    }
  }
  return name.IsEmpty() ? CString(L"Linux") : name;
}

}  // namespace

CString FormatCrashReport(const CCrashFacts& facts) {
  CString report;
  CStringArray computer;
  if (!facts.computerName.IsEmpty()) computer.Add(L"\t名称        : " + facts.computerName);
  computer.Add(Formatted(L"\t内存总数    : %d Mb", static_cast<int>(facts.totalPhysBytes >> 20)));
  computer.Add(Formatted(L"\t剩余内存    : %d Mb", static_cast<int>(facts.availPhysBytes >> 20)));
  constexpr double kGb = 1024.0 * 1024.0 * 1024.0;
  computer.Add(Formatted(L"\t磁盘总量    : %.2f Gb", static_cast<double>(facts.totalDiskBytes) / kGb));
  computer.Add(Formatted(L"\t剩余磁盘    : %.2f Gb", static_cast<double>(facts.freeDiskBytes) / kGb));
  ULONGLONG upSeconds = facts.msSinceSystemStart / 1000;
  computer.Add(Formatted(L"\t系统启动时间: %d hours, %d minute, %d seconds", static_cast<int>(upSeconds / 3600),
                         static_cast<int>(upSeconds / 60 % 60), static_cast<int>(upSeconds % 60)));
  AddSection(report, L"计算机", computer);

  CStringArray system;
  system.Add(L"\t类型  : " + facts.systemName);
  AddSection(report, L"操作系统", system);

  CStringArray application;
  const SYSTEMTIME& s = facts.processStart;
  application.Add(Formatted(L"\t开始时间 : %d年 %d月 %d日 %d时 %d分 %d秒", s.wYear, s.wMonth, s.wDay, s.wHour,
                            s.wMinute, s.wSecond));
  application.Add(L"\t软件名称 : Corvlex");
  // Hours within the day: whole days are not shown.
  application.Add(Formatted(L"\t运行时间 : %d 时, %d 分, %d 秒", static_cast<int>(facts.secondsRunning / 3600 % 24),
                            static_cast<int>(facts.secondsRunning / 60 % 60),
                            static_cast<int>(facts.secondsRunning % 60)));
  AddSection(report, L"应用程序信息", application);
  return report;
}

void GetDiskSpace(ULONGLONG& total, ULONGLONG& free) {
  total = 0;
  free = 0;
  DWORD needed = GetLogicalDriveStringsW(0, nullptr);
  std::wstring roots(needed + 1, L'\0');
  DWORD length = GetLogicalDriveStringsW(static_cast<DWORD>(roots.size()), roots.data());
  if (length == 0 || length >= roots.size()) return;
  for (const wchar_t* root = roots.c_str(); *root; root += wcslen(root) + 1) {
    UINT kind = GetDriveTypeW(root);
    if (kind != DRIVE_REMOVABLE && kind != DRIVE_FIXED) continue;
    CString name(root);
    if (name.GetLength() > 1 && name.Right(1) == L"\\") name = name.Left(name.GetLength() - 1);
    ULARGE_INTEGER callerFree{}, driveTotal{}, driveFree{};
    if (!GetDiskFreeSpaceExW(name, &callerFree, &driveTotal, &driveFree)) continue;
    total += driveTotal.QuadPart;
    free += driveFree.QuadPart;
  }
}

CCrashFacts ReadCrashFacts() {
  CCrashFacts facts;
  WCHAR name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD nameSize = MAX_COMPUTERNAME_LENGTH + 1;
  if (GetComputerNameW(name, &nameSize)) facts.computerName = name;
  MEMORYSTATUSEX memory;
  if (GlobalMemoryStatusEx(&memory)) {
    facts.totalPhysBytes = memory.ullTotalPhys;
    facts.availPhysBytes = memory.ullAvailPhys;
  }
  GetDiskSpace(facts.totalDiskBytes, facts.freeDiskBytes);
  facts.msSinceSystemStart = GetTickCount64();
  facts.systemName = SystemName();
  FILETIME creation{}, exitTime{}, kernel{}, user{};
  if (GetProcessTimes(GetCurrentProcess(), &creation, &exitTime, &kernel, &user)) {
    FILETIME localCreation{};
    FileTimeToLocalFileTime(&creation, &localCreation);
    FileTimeToSystemTime(&localCreation, &facts.processStart);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULONGLONG started = (static_cast<ULONGLONG>(creation.dwHighDateTime) << 32) | creation.dwLowDateTime;
    ULONGLONG current = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    facts.secondsRunning = current > started ? (current - started) / 10000000ULL : 0;
  }
  return facts;
}

CString CrashFileBase(const SYSTEMTIME& t, int randomBelow100) {
  CString base;
  base.Format(L"%04d-%02d-%02d-%02d-%02d-%02d-%02d-%02d.", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
              t.wMilliseconds, randomBelow100);
  return GetUserDataDir() + L"Temp" + L"\\" + base;
}

int FindImageEncoderId(const wchar_t* mimeType) {
  return mimeType && CString(mimeType).CompareNoCase(L"image/png") == 0 ? 0 : -1;
}

BOOL SaveBitmapAsPng(int encoderId, const win32::Pixels& bitmap, const CString& path) {
  if (encoderId != 0) return FALSE;
  std::string png = win32::EncodePng(bitmap);
  if (png.empty()) return FALSE;
  return win32::WriteFileAtomically(std::wstring(path.GetString()), png);
}

CQXTryCatch* CQXTryCatch::GetInstance() {
  static CQXTryCatch* instance = new CQXTryCatch();  // never deleted: a crash may come at any time
  return instance;
}

CQXTryCatch::CQXTryCatch() : m_pngEncoder(FindImageEncoderId(L"image/png")) {}

void CQXTryCatch::SetTellUser(std::function<void()> tellUser) { m_tellUser = std::move(tellUser); }

BOOL CQXTryCatch::WriteReport(const CString& path) {
  return WriteTextFile(path, FormatCrashReport(ReadCrashFacts())) == 1;
}

BOOL CQXTryCatch::SaveScreenShot(const CString& path) {
  win32::Graphics* graphics = win32::GetGraphics();
  win32::Pixels screen;
  if (!graphics || !graphics->GrabPrimaryScreen(screen)) return FALSE;
  if (HWND focus = GetFocus()) {
    RECT r{};
    if (GetWindowRect(focus, &r)) {
      // A red line 3 px wide, 4 px outside the window.
      screen.FrameRect(RECT{r.left - 7, r.top - 7, r.right + 7, r.bottom + 7}, 3, 0xFFFF0000);
    }
  }
  return SaveBitmapAsPng(m_pngEncoder, screen, path);
}

BOOL CQXTryCatch::WriteMiniDump(const CString& path, EXCEPTION_POINTERS* pointers) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  BOOL written = TRUE;
  if (pointers) {
    MINIDUMP_EXCEPTION_INFORMATION exception;
    exception.ThreadId = GetCurrentThreadId();
    exception.ExceptionPointers = pointers;
    exception.ClientPointers = FALSE;
    written = MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &exception, nullptr,
                                nullptr);
  }
  CloseHandle(file);
  if (!written) DeleteFileW(path);  // a full disk leaves no half-written dump
  return written;
}

void CQXTryCatch::HandleException(EXCEPTION_POINTERS* pointers) {
  if (g_handling.exchange(1) != 0) _exit(kCrashExitCode);  // a crash inside the handler
  SYSTEMTIME now{};
  GetLocalTime(&now);
  CreateDirectoryW(GetUserDataDir(), nullptr);  // it exists once the program ran; a failure is no reason to stop
  CreateDirectoryW(GetUserDataDir() + L"Temp", nullptr);
  std::minstd_rand random(static_cast<unsigned>(now.wMilliseconds) * 7919u + static_cast<unsigned>(getpid()) +
                          static_cast<unsigned>(GetTickCount64()));
  CString base = CrashFileBase(now, static_cast<int>(random() % 100));
  WriteMiniDump(base + L"dmp", pointers);
  WriteReport(base + L"txt");
  SaveScreenShot(base + L"png");
  // The downloads' threads end and their unfinished files go.
  if (CGlobalCounter* downloads = CGlobalCounter::GetInstance()) downloads->StopAll();
  if (m_tellUser) m_tellUser();
  _exit(kCrashExitCode);
}
