#pragma once
// CQXTryCatch: the crash handler. A fault on the UI thread inside the guarded run ends here: it
// writes a minidump, a text report and a screenshot into the data folder's "Temp", stops the
// running downloads, tells the user and ends the process with a failure code.

#include <functional>

#include "mfc/cstring.h"
#include "win32/minidump.h"
#include "win32/pixels.h"
#include "win32/types.h"

// The exit code of a process that crashed: never 0, so no caller mistakes a crash for success.
constexpr int kCrashExitCode = 70;

// What the report says about the machine and the run.
struct CCrashFacts {
  CString computerName;  // empty when it cannot be read
  ULONGLONG totalPhysBytes = 0;
  ULONGLONG availPhysBytes = 0;
  ULONGLONG totalDiskBytes = 0;
  ULONGLONG freeDiskBytes = 0;
  ULONGLONG msSinceSystemStart = 0;
  CString systemName;         // the operating system's name and version
  SYSTEMTIME processStart{};  // local time
  ULONGLONG secondsRunning = 0;
};

// The three sections of the report, lines ending CR LF.
CString FormatCrashReport(const CCrashFacts& facts);
// The facts of this machine and process now.
CCrashFacts ReadCrashFacts();
// Data folder + "Temp\" + "YYYY-MM-DD-hh-mm-ss-ms-rr." (the extension follows).
CString CrashFileBase(const SYSTEMTIME& time, int randomBelow100);

// The encoder index for a picture type: 0 for "image/png", the one kind the handler writes; −1
// for any other.
int FindImageEncoderId(const wchar_t* mimeType);
// Writes the picture with the encoder; FALSE when the encoder is unknown or the file fails.
BOOL SaveBitmapAsPng(int encoderId, const win32::Pixels& bitmap, const CString& path);
// Total and free bytes over every removable or fixed drive.
void GetDiskSpace(ULONGLONG& total, ULONGLONG& free);

class CQXTryCatch {
 public:
  static CQXTryCatch* GetInstance();  // created on first call, never deleted

  // How the user hears of the crash (the program's message box); set before the guarded run.
  void SetTellUser(std::function<void()> tellUser);

  // Describes the crash in three files, stops the downloads, tells the user and ends the
  // process. A crash while handling one ends the process at once.
  [[noreturn]] void HandleException(EXCEPTION_POINTERS* pointers);

  BOOL WriteReport(const CString& path);
  // The primary screen as PNG, the window with the keyboard focus framed in red.
  BOOL SaveScreenShot(const CString& path);
  BOOL WriteMiniDump(const CString& path, EXCEPTION_POINTERS* pointers);

 private:
  CQXTryCatch();
  int m_pngEncoder;
  std::function<void()> m_tellUser;
};
