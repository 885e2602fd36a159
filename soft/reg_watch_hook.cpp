#include "soft/reg_watch_hook.h"

#include <mutex>

#include "shell/frame_wnd.h"
#include "shell/shell_globals.h"
#include "shell/shell_peers.h"
#include "soft/own_soft_tab_page.h"
#include "soft/ui_thread_post.h"
#include "win32/window.h"

namespace {

std::mutex g_instanceLock;
CRegWatchHook* g_instance = nullptr;
// Counts the instances made: work posted for one instance is dropped when it runs after that
// instance was deleted, instead of making (or touching) a later one.
unsigned g_instanceNumber = 0;

unsigned CurrentInstanceNumber() {
  std::lock_guard<std::mutex> lock(g_instanceLock);
  return g_instanceNumber;
}

CRegWatchHook* InstanceNumbered(unsigned number) {
  std::lock_guard<std::mutex> lock(g_instanceLock);
  return g_instanceNumber == number ? g_instance : nullptr;
}

void CALLBACK WatchTimerProc(HWND, UINT message, UINT_PTR id, DWORD) {
  if (message != WM_TIMER || id != CRegWatchHook::kWatchTimerId) return;
  if (CRegWatchHook* watch = CRegWatchHook::GetInstance()) watch->OnWatchTimer();
}

void HandToDesktop(const CUninstallMap& added) {
  CDeskhive_FrameWnd* frame = GetMainFrame();
  if (!frame) return;
  if (auto* page = dynamic_cast<COwnSoft_TabPage*>(frame->GetPage(kOwnSoftTab))) page->AddDetectedSoft(added);
  if (CTabPageBase* download = frame->GetPage(kSoftDownLoadTab); download && ShellPeers().rebuildDownloadPage)
    ShellPeers().rebuildDownloadPage(download);
}

bool HasEnded(HANDLE process) { return !process || WaitForSingleObject(process, 0) != WAIT_TIMEOUT; }

}  // namespace

CRegWatchHook* CRegWatchHook::GetInstance() {
  std::lock_guard<std::mutex> lock(g_instanceLock);
  if (!g_instance) {
    g_instance = new CRegWatchHook;
    ++g_instanceNumber;
  }
  return g_instance;
}

void CRegWatchHook::DeleteInstance() {
  std::lock_guard<std::mutex> lock(g_instanceLock);
  delete g_instance;
  g_instance = nullptr;
}

CRegWatchHook::CRegWatchHook() : onPeriodEnd(HandToDesktop) { InitializeCriticalSection(&m_Lock); }

CRegWatchHook::~CRegWatchHook() {
  if (m_bTimerRunning && m_hHost) KillTimer(m_hHost, kWatchTimerId);
  for (int i = 0; i < m_arrProcesses.GetSize(); ++i)
    if (m_arrProcesses[i]) CloseHandle(m_arrProcesses[i]);
  DeleteCriticalSection(&m_Lock);
}

void CRegWatchHook::SetHostWindow(HWND host) { m_hHost = host; }

void CRegWatchHook::TakeSnapshot() {
  EnterCriticalSection(&m_Lock);
  if (!m_bSnapshotTaken && m_arrProcesses.IsEmpty() && !m_bTimerRunning) {
    // A new period: the snapshot is replaced, so a product removed and installed again between
    // two periods is seen as new.
    m_snapshot = ReadUninstallKeyBothViews(false);
    m_bSnapshotTaken = true;
  }
  LeaveCriticalSection(&m_Lock);
}

bool CRegWatchHook::IsInstallerRunning(const CString& path) {
  bool running = false;
  EnterCriticalSection(&m_Lock);
  for (int i = 0; i < m_arrProcesses.GetSize() && !running; ++i)
    running = m_arrPaths[i] == path && !HasEnded(m_arrProcesses[i]);
  LeaveCriticalSection(&m_Lock);
  return running;
}

void CRegWatchHook::AddProcess(HANDLE process, const CString& path) {
  EnterCriticalSection(&m_Lock);
  if (m_arrProcesses.IsEmpty() && !m_bTimerRunning && !m_bSnapshotTaken) {
    m_snapshot = ReadUninstallKeyBothViews(false);
    m_bSnapshotTaken = true;
  }
  m_arrProcesses.Add(process);
  m_arrPaths.Add(path);
  bool first = m_arrProcesses.GetSize() == 1;
  LeaveCriticalSection(&m_Lock);
  if (first)
    PostToUiThread([number = CurrentInstanceNumber()] {
      if (CRegWatchHook* watch = InstanceNumbered(number)) watch->StartTimer();
    });
}

void CRegWatchHook::StartTimer() {
  EnterCriticalSection(&m_Lock);
  bool start = !m_bTimerRunning;
  m_bTimerRunning = true;
  m_nSettleTicks = 0;
  LeaveCriticalSection(&m_Lock);
  if (start && m_hHost) SetTimer(m_hHost, kWatchTimerId, kWatchPeriodMs, WatchTimerProc);
}

int CRegWatchHook::GetWatchedCount() {
  EnterCriticalSection(&m_Lock);
  int count = m_arrProcesses.GetSize();
  LeaveCriticalSection(&m_Lock);
  return count;
}

void CRegWatchHook::OnWatchTimer() {
  if (m_hHost) KillTimer(m_hHost, kWatchTimerId);
  EnterCriticalSection(&m_Lock);
  for (int i = 0; i < m_arrProcesses.GetSize();) {
    if (HasEnded(m_arrProcesses[i])) {
      if (m_arrProcesses[i]) CloseHandle(m_arrProcesses[i]);
      m_arrProcesses.RemoveAt(i);
      m_arrPaths.RemoveAt(i);
    } else {
      ++i;
    }
  }
  bool running = !m_arrProcesses.IsEmpty();
  CUninstallMap added;
  if (!running) {
    added = ReadUninstallKeyBothViews();
    for (const auto& [name, record] : m_snapshot) added.erase(name);
  }
  bool settle = !running && added.empty() && m_nSettleTicks < kSettleTicks;
  if (settle) ++m_nSettleTicks;
  bool again = running || settle;
  if (!again) {
    m_bTimerRunning = false;
    m_bSnapshotTaken = false;
  }
  LeaveCriticalSection(&m_Lock);
  if (again) {
    if (m_hHost) SetTimer(m_hHost, kWatchTimerId, kWatchPeriodMs, WatchTimerProc);
    return;
  }
  if (onPeriodEnd) onPeriodEnd(added);
}
