#include "shell/shell_globals.h"

#include <atomic>


namespace {
std::atomic<CQXDeskhive_WndDlg*> g_mainDialog{nullptr};
std::atomic<CDeskhive_FrameWnd*> g_mainFrame{nullptr};
std::atomic<HWND> g_mainDialogHwnd{nullptr};
}  // namespace

CQXDeskhive_WndDlg* GetMainDialog() { return g_mainDialog.load(); }
void SetMainDialog(CQXDeskhive_WndDlg* dialog) { g_mainDialog.store(dialog); }

HWND GetMainDialogHwnd() { return g_mainDialogHwnd.load(); }
void PublishMainDialogHwnd(HWND hwnd) { g_mainDialogHwnd.store(hwnd); }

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
