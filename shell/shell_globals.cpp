#include "shell/shell_globals.h"

#include <atomic>

#include "win32/window.h"

namespace {
std::atomic<CQXDeskhive_WndDlg*> g_mainDialog{nullptr};
std::atomic<CDeskhive_FrameWnd*> g_mainFrame{nullptr};
std::atomic<HWND> g_mainDialogHwnd{nullptr};
std::atomic<bool> g_showRequested{false};
}  // namespace

CQXDeskhive_WndDlg* GetMainDialog() { return g_mainDialog.load(); }
void SetMainDialog(CQXDeskhive_WndDlg* dialog) { g_mainDialog.store(dialog); }

HWND GetMainDialogHwnd() { return g_mainDialogHwnd.load(); }
void PublishMainDialogHwnd(HWND hwnd) { g_mainDialogHwnd.store(hwnd); }

// The flag is set before the window is read, and the dialog reads the flag after publishing its
// window, so a request is never lost between the two (at worst it is posted twice).
void RequestShowMainDialog() {
  g_showRequested.store(true);
  if (HWND host = GetMainDialogHwnd()) PostMessageW(host, WM_QX_ACTIVATE_REQUEST, 0, 0);
}

void PostPendingShowRequest() {
  if (!g_showRequested.load()) return;
  if (HWND host = GetMainDialogHwnd()) PostMessageW(host, WM_QX_ACTIVATE_REQUEST, 0, 0);
}

void TakeShowRequest() { g_showRequested.store(false); }

CDeskhive_FrameWnd* GetMainFrame() { return g_mainFrame.load(); }
void SetMainFrame(CDeskhive_FrameWnd* frame) { g_mainFrame.store(frame); }

LPCRITICAL_SECTION GetDownloadDisplayLock() {
  static CRITICAL_SECTION* section = [] {
    auto* cs = new CRITICAL_SECTION;  // lives until the process ends
    InitializeCriticalSection(cs);
    return cs;
  }();
  return section;
}

void InitDownloadDisplayLock() { GetDownloadDisplayLock(); }
void DeleteDownloadDisplayLock() {}  // see GetDownloadDisplayLock: late threads still need it
