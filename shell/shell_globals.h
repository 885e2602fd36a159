#pragma once
// Process-wide things of the shell: the product title, the host dialog and main frame pointers,
// the download display lock and the private messages the shell's windows exchange.

#include "core/ole_drop_target.h"  // the drop messages 3000 to 3004
#include "mfc/cstring.h"
#include "win32/sync.h"
#include "win32/types.h"

class CQXDeskhive_WndDlg;
class CDeskhive_FrameWnd;

// The host window's text, the tray tip, the message-box title and the tail of the mutex name.
#define QX_PRODUCT_TITLE L"Corvane盒子"

// Private messages and commands.
#define WM_FRAME_IGNORED 3025
#define WM_TRAYICON_NOTIFY 1025
// A worker thread asks the UI thread for the program's message box (lParam: MessageBoxRequest*).
#define WM_QX_SHOW_MESSAGEBOX (WM_APP + 0x101)
// The first copy is asked (by a second start) to bring its window to the front.
#define WM_QX_ACTIVATE_REQUEST (WM_APP + 0x102)

#define ID_TRAY_SETTINGS 32782
#define ID_TRAY_EXIT 32783
#define ID_TRAY_OPEN 32784
#define ID_PAGE_COMMAND_FIRST 32775
#define ID_PAGE_COMMAND_LAST 32804
#define ID_HOST_SWALLOWED_LAST 32785

#define IDR_MAINFRAME 128
#define IDD_QXDESKHIVE_WND_DIALOG 102

// The host dialog, set before it runs modally and cleared when it has been destroyed.
CQXDeskhive_WndDlg* GetMainDialog();
void SetMainDialog(CQXDeskhive_WndDlg* dialog);
// The host dialog's window, the parent of every other window of the program; null before the
// dialog has initialised and after it has been destroyed. Safe to read from any thread.
HWND GetMainDialogHwnd();
void PublishMainDialogHwnd(HWND hwnd);  // by the host dialog

// A later start asked this copy to show its window. The request can arrive before the host
// dialog has a window; it is then kept until the dialog publishes one. Safe from any thread.
void RequestShowMainDialog();
// Posts a kept request to the host dialog; called by the dialog once its window is published.
void PostPendingShowRequest();
// Taken by the host dialog when it handles the request.
void TakeShowRequest();

// The main frame, from its creation by the host dialog until the host dialog's destroy handler.
CDeskhive_FrameWnd* GetMainFrame();
void SetMainFrame(CDeskhive_FrameWnd* frame);

// The download display lock: held while download threads report progress into page controls.
// Like the settings lock it stays valid from its first use to the end of the process, so a
// download thread that outlives the start-up's run never enters a deleted section.
LPCRITICAL_SECTION GetDownloadDisplayLock();
void InitDownloadDisplayLock();
void DeleteDownloadDisplayLock();
