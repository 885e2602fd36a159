#pragma once
// CRegWatchHook: the installer watch. Download threads hand it the processes of the installers
// they start; when the last of a watch period has ended, the Uninstall subkeys that appeared
// during the period go to the own-software page, which puts the new products on the desktop,
// and the download tab's current page is rebuilt so that its buttons follow the desktop.
//
// Threads: AddProcess, TakeSnapshot and the handle list are safe from any thread (the watch
// lock); the timer (id 1236 on the host window, 1000 ms) and the hand-over run on the UI thread.
// A download thread takes the snapshot itself before it starts the installer, so an installer
// that writes its key at once is not missed. Wine writes its registry file a moment after the
// last Windows process ended: when a period ends without a new subkey, the watch looks again for
// kSettleTicks more ticks before it gives up.

#include <functional>

#include "mfc/carray.h"
#include "soft/uninstall_reader.h"
#include "win32/sync.h"
#include "win32/types.h"

class CRegWatchHook {
 public:
  static constexpr UINT_PTR kWatchTimerId = 1236;
  static constexpr UINT kWatchPeriodMs = 1000;
  static constexpr int kSettleTicks = 15;

  static CRegWatchHook* GetInstance();
  static void DeleteInstance();

  CRegWatchHook(const CRegWatchHook&) = delete;
  CRegWatchHook& operator=(const CRegWatchHook&) = delete;
  virtual ~CRegWatchHook();

  void SetHostWindow(HWND host);
  // Reads both views into the snapshot when no installer is being watched (a new period).
  void TakeSnapshot();
  // Takes over `process` (it is closed when it has ended; null counts as ended at once), started
  // from the file `path`. The first handle of a period starts the timer on the UI thread.
  void AddProcess(HANDLE process, const CString& path = CString());
  // Whether a watched installer started from `path` still runs: its file is in use, as on
  // Windows, and a new download of the same name takes another one.
  bool IsInstallerRunning(const CString& path);
  // One tick of timer 1236, on the UI thread.
  void OnWatchTimer();

  int GetWatchedCount();
  // Where the new subkeys of a period go; by default the main frame's own-software page and the
  // download tab's rebuild.
  std::function<void(const CUninstallMap& added)> onPeriodEnd;

 private:
  CRegWatchHook();
  void StartTimer();

  HWND m_hHost = nullptr;
  CArray<HANDLE, HANDLE> m_arrProcesses;
  CStringArray m_arrPaths;  // the file each process was started from
  CUninstallMap m_snapshot;
  bool m_bSnapshotTaken = false;
  bool m_bTimerRunning = false;
  int m_nSettleTicks = 0;
  CRITICAL_SECTION m_Lock;
};
