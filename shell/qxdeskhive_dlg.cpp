#include "shell/qxdeskhive_dlg.h"

#include "core/general_helpers.h"
#include "core/settings.h"
#include "net/interface2net.h"
#include "net/run_soft_info.h"
#include "net/ui_hooks.h"
#include "core/download_registry.h"
#include "shell/frame_wnd.h"
#include "shell/qxdeskhive_app.h"
#include "shell/shell_globals.h"
#include "shell/shell_peers.h"
#include "shell/tab_page_base.h"
#include "shell/ui_helpers.h"
#include "win32/files.h"

namespace {

const wchar_t* const kSeedFolders[] = {L"UserTool", L"DownLoad", L"DownLoadFile", L"OwnIcon",
                                       L"PushWeb",  L"SoftInfo", L"SysIcon"};

void ShowRequestedBox(const MessageBoxRequest& request) {
  bool checked = false;
  ShowMessageBox(request.icon, request.text, request.boxType, checked, false, request.first, request.second,
                 request.third);
}

// The server layer's boxes: shown on the UI thread, whichever thread asks.
void InstallMessageBoxHandler() {
  SetMessageBoxHandler([](const MessageBoxRequest& request) {
    HWND host = GetMainDialogHwnd();
    if (!host || !IsWindow(host)) {
      WriteRunLog(request.text, 0);
      return;
    }
    if (GetWindowThreadProcessId(host, nullptr) == GetCurrentThreadId()) ShowRequestedBox(request);
    else SendMessageW(host, WM_QX_SHOW_MESSAGEBOX, 0, reinterpret_cast<LPARAM>(&request));
  });
}

}  // namespace

CQXDeskhive_WndDlg::CQXDeskhive_WndDlg(CWnd* parent) : CDialog(IDD_QXDESKHIVE_WND_DIALOG, parent) {
  m_hIcon = AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : nullptr;
  SetInitialSize(QX_HOST_WIDTH, QX_HOST_HEIGHT);
}

bool CQXDeskhive_WndDlg::IsStartupCommandLine(const std::vector<std::wstring>& args) {
  return args.size() == 1 && args[0] == L"startup";
}

void CQXDeskhive_WndDlg::GetSeedFolders(CStringArray& folders) {
  folders.RemoveAll();
  CString appDir = GetAppDir();
  for (const wchar_t* name : kSeedFolders) folders.Add(appDir + name);
}

BOOL CQXDeskhive_WndDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  PublishMainDialogHwnd(m_hWnd);
  PostPendingShowRequest();  // a later start that asked before the window existed
  // The About entry comes from string resource 101, which this build does not carry.

  CString dataDir = GetUserDataDir();
  if (!dataDir.IsEmpty()) {  // without a data folder nothing is seeded (never into the working folder)
    if (GetFileAttributesW(dataDir) == INVALID_FILE_ATTRIBUTES) CreateDirectoryW(dataDir, nullptr);
    CStringArray seeds;
    GetSeedFolders(seeds);
    CopyFolderFiles(seeds, dataDir);
  }

  SetWindowText(QX_PRODUCT_TITLE);
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  SetWindowPos(nullptr, 0, 0, QX_HOST_WIDTH, QX_HOST_HEIGHT, SWP_NOMOVE | SWP_NOZORDER);
  ModifyStyle(0, WS_MINIMIZEBOX | WS_SYSMENU);

  if (!m_dropTarget.Register(this)) WriteRunLog(L"RegisterDrop 失败!", GetLastError());

  InstallMessageBoxHandler();

  m_pFrame = new CDeskhive_FrameWnd(this);
  SetMainFrame(m_pFrame);
  if (!m_pFrame->Create(m_hWnd, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0,
                        QX_HOST_WIDTH, QX_HOST_HEIGHT)) {
    WriteRunLog(L"主窗口创建失败!", GetLastError());
    SetMainFrame(nullptr);
    delete m_pFrame;  // no window, so no final message
    m_pFrame = nullptr;
  }

  CWinApp* app = AfxGetApp();
  if (app && IsStartupCommandLine(app->m_args)) PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  return TRUE;
}

BOOL CQXDeskhive_WndDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) return TRUE;
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && m_pFrame) {
    CTabPageBase* questions = m_pFrame->GetPage(kQuestionTab);
    if (questions && ShellPeers().runQuestionSearch) ShellPeers().runQuestionSearch(questions);
  }
  return CDialog::PreTranslateMessage(msg);
}

LRESULT CQXDeskhive_WndDlg::ForwardDrop(UINT message, WPARAM wParam) {
  if (message == WM_OLE_DROPEX) return -1;  // not handled: the plain drop follows
  CTabPageBase* page = m_pFrame ? m_pFrame->GetCurrentPage() : nullptr;
  if (!page) return 0;
  auto* info = reinterpret_cast<COleDropInfo*>(wParam);
  switch (message) {
    case WM_OLE_DRAGENTER: return page->OnDropEnter(this, info);
    case WM_OLE_DRAGOVER: return page->OnDragOver(this, info);
    case WM_OLE_DROP: return page->OnDrop(this, info);
    case WM_OLE_DRAGLEAVE: return page->OnDropLeaver(this);
    default: return 0;
  }
}

bool CQXDeskhive_WndDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_OLE_DRAGENTER:
    case WM_OLE_DRAGOVER:
    case WM_OLE_DROP:
    case WM_OLE_DROPEX:
    case WM_OLE_DRAGLEAVE: result = ForwardDrop(message, wParam); return true;
    case WM_QUERYDRAGICON: result = reinterpret_cast<LRESULT>(m_hIcon); return true;
    case WM_QX_SHOW_MESSAGEBOX:
      if (lParam) ShowRequestedBox(*reinterpret_cast<const MessageBoxRequest*>(lParam));
      result = 0;
      return true;
    case WM_QX_ACTIVATE_REQUEST:
      // A second start asked this copy to show itself: the same search as on a system with
      // shared window lists, run here over this process's windows.
      TakeShowRequest();
      EnumWindows(&ActivateInstanceWindowProc, static_cast<LPARAM>(GetCurrentProcessId()));
      result = 0;
      return true;
    default: return false;
  }
}

BOOL CQXDeskhive_WndDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  if (id == IDOK) return TRUE;                                                   // Return never ends the dialog
  if (id >= ID_PAGE_COMMAND_FIRST && id <= ID_HOST_SWALLOWED_LAST) return TRUE;  // the frame's commands
  return CDialog::OnCommand(wParam, lParam);
}

void CQXDeskhive_WndDlg::OnSysCommand(UINT id, LPARAM lParam) {
  if ((id & 0xFFF0) >= 16 && (id & 0xFFF0) <= 31) return;  // the About entry, absent in this build
  Default();
  if (m_pFrame) m_pFrame->UpdateMaxButtons(IsZoomed() != FALSE);
}

void CQXDeskhive_WndDlg::HideToTray() {
  if (!m_pFrame) {
    ShowWindow(SW_MINIMIZE);
    return;
  }
  m_pFrame->AddTrayIcon();
  ShowWindow(m_pFrame->IsTrayIconShown() ? SW_HIDE : SW_MINIMIZE);
}

void CQXDeskhive_WndDlg::OnClose() {
  if (GetCloseMode()) {
    HideToTray();
    return;
  }
  CDialog::OnClose();  // ends the modal run, and so the program
}

void CQXDeskhive_WndDlg::OnMoving(UINT, LPRECT) {
  if (!m_pFrame) return;
  if (CTabPageBase* ownSoft = m_pFrame->GetPage(kOwnSoftTab))
    if (ShellPeers().closeUserToolDlg) ShellPeers().closeUserToolDlg(ownSoft);
  CTabPageBase* cloud = m_pFrame->GetPage(kUserFileTab);
  if (cloud && m_pFrame->GetCurrentPage() == cloud && ShellPeers().hideCloudDownloadPopup)
    ShellPeers().hideCloudDownloadPopup(cloud);
}

void CQXDeskhive_WndDlg::OnSize(UINT type, int cx, int cy) {
  Default();
  if (type == SIZE_MINIMIZED || !m_pFrame || !m_pFrame->GetHWND()) return;
  // The frame fills the whole client area, also when the window is maximised or restored.
  ::MoveWindow(m_pFrame->GetHWND(), 0, 0, cx, cy, TRUE);
  m_pFrame->UpdateMaxButtons(IsZoomed() != FALSE);
}

void CQXDeskhive_WndDlg::OnDestroy() {
  m_dropTarget.Revoke();  // no drag reaches the pages while they go
  // One shutdown sequence for every way out: first nothing that runs on its own may use the
  // objects below any more, then the pages go (they save their state with the catalogue and the
  // user record still alive), then the process-wide objects in their fixed order.
  if (m_pFrame) m_pFrame->StopRequestWorker();
  if (CGlobalCounter* registry = CGlobalCounter::GetInstance()) registry->StopAll();
  if (m_pFrame) {
    HWND frame = m_pFrame->GetHWND();
    m_pFrame = nullptr;
    if (frame && IsWindow(frame)) ::DestroyWindow(frame);  // its final message deletes the object
  }
  SetMainFrame(nullptr);
  // The exit requests must not open boxes (and nested message loops) while objects go away.
  SetMessageBoxHandler(nullptr);

  CQXBoxRunSoftInfoOpr::DeleteInstance();  // sends the usage report
  if (ShellPeers().deletePushNewsOpr) ShellPeers().deletePushNewsOpr();
  if (ShellPeers().deleteRegWatchHook) ShellPeers().deleteRegWatchHook();
  if (ShellPeers().stopAccountWorkers) ShellPeers().stopAccountWorkers();
  CInterface2Net::DeleteInstance();  // sends "logout" for a logged-in user
  CGlobalCounter::DeleteInstance();
  if (ShellPeers().deleteEmailHelper) ShellPeers().deleteEmailHelper();
  PublishMainDialogHwnd(nullptr);
  CDialog::OnDestroy();
}
