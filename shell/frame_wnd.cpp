/*
 * Runs the main frame window: it builds the skin, holds the tab pages and passes messages and
 * control notifications on to the current page. While OnCreate builds the control tree, the
 * builder callback registers the pages; InitControls then looks up the buttons and arms a timer
 * that does the rest of the start-up. Worker results come back as WM_REQUEST_DONE or WM_COMMAND
 * with a heap record that has to be freed exactly once. Functions of other modules are reached
 * through ShellPeers hooks, which are tested for null first. Maximising, restoring and dragging
 * are handed to the host window.
 */
#include "shell/frame_wnd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/general_helpers.h"
#include "core/module_version.h"
#include "core/settings.h"
#include "net/run_soft_info.h"
#include "shell/callback_message.h"
#include "core/download_registry.h"
#include "shell/menu_wnd.h"
#include "shell/placeholder_pages.h"
#include "shell/qxdeskhive_dlg.h"
#include "shell/shell_globals.h"
#include "shell/tab_page_base.h"
#include "shell/ui_helpers.h"
#include "win32/module.h"
#include "win32/resource.h"

namespace {

// Controls in the caption band that take the mouse themselves: a press there is a click, never a
// window move. One list for the hit test and the drag test, so that no control answers the hit
// test as caption and is then refused by the drag test (neither clicked nor dragged).
const std::initializer_list<LPCTSTR> kCaptionControlClasses = {L"FadeButtonUI", L"OptionExUI", L"OptionUI", L"TextUI",
                                                               L"ButtonUI"};

// Indexed by tab number in SelectTab, so the order has to match the tab constants used for
// m_pPages.
const wchar_t* const kTabOptions[kTabCount] = {L"OptionUI_OwnSoft", L"OptionUI_OwnFile", L"OptionUI_Question",
                                               L"OptionUI_News", L"OptionUI_SoftDownLoad"};

// A hook for the tab wins over the built-in page. The hook table is read before the switch can
// reject a bad index, so callers must pass a valid tab number.
CTabPageBase* MakePage(int index, CDeskhive_FrameWnd* frame) {
  if (ShellPeers().createPage[index]) return ShellPeers().createPage[index](frame);
  switch (index) {
    case kOwnSoftTab: return new COwnSoft_TabPage(frame);
    case kUserFileTab: return new CUserFilePlaceholderPage(frame);
    case kQuestionTab: return new CQuestion_TabPage(frame);
    case kNewsTab: return new CNews_TabPage(frame);
    case kSoftDownLoadTab: return new CSoftDownLoadPlaceholderPage(frame);
    default: return nullptr;
  }
}

bool ClassIsOneOf(LPCTSTR cls, std::initializer_list<LPCTSTR> list) {
  // Compares the text, since equal class names may sit at different addresses.
  for (LPCTSTR c : list)
    if (CString(cls) == c) return true;
  return false;
}

}  // namespace

CString GetUpdaterLibraryPath() { return GetAppDir() + L"libQXUpdate.so"; }

// With QX_REPORT_FIRST_PAINT=1 the first painting of the main frame is announced on standard
// output ("painted"), for the start-up benchmark.
static void ReportFirstPaint() {
  static bool reported = false;
  if (reported) return;
  // Set before the variable is read, so later paints return at once whether or not the report was
  // wanted.
  reported = true;
  const char* wanted = std::getenv("QX_REPORT_FIRST_PAINT");
  if (!wanted || std::strcmp(wanted, "1") != 0) return;
  std::fputs("painted\n", stdout);
  std::fflush(stdout);
}

// ---- CMainFramBuilderCallbackEx ----

DuiLib::CControlUI* CMainFramBuilderCallbackEx::CreateControl(LPCTSTR pstrClass) {
  // Maps skin tags to tab numbers. A tag found here also registers its page with the frame, which
  // is how m_pPages gets filled; for other tags the null result tells the builder that no page was
  // made.
  static const struct {
    const wchar_t* tag;
    int index;
  } kPageTags[] = {{L"OptionUI_OwnSoftTabPage", kOwnSoftTab},
                   {L"OptionUI_OwnFileTabPage", kUserFileTab},
                   {L"OptionUI_QuestionTabPage", kQuestionTab},
                   {L"OptionUI_NewsPage", kNewsTab},
                   {L"OptionUI_SoftDownLoadTabPage", kSoftDownLoadTab}};
  CString tag(pstrClass);
  for (const auto& entry : kPageTags) {
    if (tag != entry.tag) continue;
    CTabPageBase* page = MakePage(entry.index, m_pFrame);
    if (m_pFrame) m_pFrame->SetPage(entry.index, page);
    return page;
  }
  return nullptr;
}

// ---- CDeskhive_FrameWnd ----

CDeskhive_FrameWnd::CDeskhive_FrameWnd(CQXDeskhive_WndDlg* host) : m_pHost(host) {
  m_trayData.cbSize = 956;
  m_trayData.uID = IDR_MAINFRAME;
  m_trayData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  m_trayData.uCallbackMessage = WM_TRAYICON_NOTIFY;
  m_trayData.hIcon = nullptr;  // the program's own icon
  wcsncpy(m_trayData.szTip, QX_PRODUCT_TITLE, 127);
  // The manager exists before the window does; OnCreate tells it the handle.
  CreateRequestManager(&m_requests);
}

CDeskhive_FrameWnd::~CDeskhive_FrameWnd() { StopRequestWorker(); }

void CDeskhive_FrameWnd::StopRequestWorker() {
  if (!m_requests.m_pManager) return;
  // The window is taken away first, then the worker is stopped, and only then is the queue
  // emptied. Emptying it earlier could miss a result posted in between.
  m_requests.m_pManager->SetFrameWindow(nullptr);
  StopRequestManager(&m_requests);
  // Batches the worker posted before it stopped would reach receivers that are going away.
  if (m_hWnd) {
    MSG msg;
    // Each message carries a CRequestInfo that nobody else would free. The filter takes only this
    // message and leaves the rest of the queue alone.
    while (PeekMessageW(&msg, m_hWnd, WM_REQUEST_DONE, WM_REQUEST_DONE, PM_REMOVE))
      delete reinterpret_cast<CRequestInfo*>(msg.wParam);
  }
}

LRESULT CDeskhive_FrameWnd::OnCreate() {
  LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
  SetWindowLongW(m_hWnd, GWL_STYLE, (style & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  m_pm.Init(m_hWnd);
  CMainFramBuilderCallbackEx callback(this);
  DuiLib::CDialogBuilder builder;
  DuiLib::CControlUI* root = builder.Create(L"main_frame.xml", nullptr, &callback, &m_pm);
  // With an empty layout the window still opens, but the named controls are missing. This is one
  // reason why the looked-up pointers are tested before use.
  if (!root) {
    WriteRunLog(L"main_frame.xml 加载失败!", 124);
    root = new DuiLib::CVerticalLayoutUI;
  }
  m_pm.AttachDialog(root);
  m_pm.AddNotifier(this);
  // From here on finished requests can be posted to this window; the pages they name were already
  // made by the builder.
  if (m_requests.m_pManager) m_requests.m_pManager->SetFrameWindow(m_hWnd);
  // Comes after AttachDialog, because the lookups by name go through the attached tree.
  InitControls();
  return 0;
}

void CDeskhive_FrameWnd::InitControls() {
  m_pLoginBtn = m_pm.FindControl(L"syslogin");
  m_pFeedbackBtn = m_pm.FindControl(L"feedback");
  m_pUserInfoBtn = m_pm.FindControl(L"userinfo");
  m_pCloseBtn = m_pm.FindControl(L"closebtn");
  m_pMaxBtn = m_pm.FindControl(L"maxbtn");
  m_pRestoreBtn = m_pm.FindControl(L"restorebtn");
  m_pMinBtn = m_pm.FindControl(L"minbtn");
  m_pSysSetBtn = m_pm.FindControl(L"sysSet");
  m_pLinkQQBtn = m_pm.FindControl(L"linkqq");

  CString dataDir = GetUserDataDir();
  CString newSoftDir, newFileDir;  // the folders not set yet, written in one go on a first start
  // The assignment inside the call keeps the new path. A variable left empty means that folder was
  // already set, and if both stay empty nothing is stored.
  if (GetSoftDownloadDir().IsEmpty()) CreateDirectoryW(newSoftDir = dataDir + L"DownLoad", nullptr);
  if (GetFileDownloadDir().IsEmpty()) CreateDirectoryW(newFileDir = dataDir + L"DownLoadFile", nullptr);
  if (!newSoftDir.IsEmpty() || !newFileDir.IsEmpty()) SetDownloadDirs(newSoftDir, newFileDir);

  m_pNewPrompt = m_pm.FindControl(L"newprompt");
  if (m_pNewPrompt) m_pNewPrompt->SetVisible(!GetUnreadNewsIds().IsEmpty());
  if (m_pUserInfoBtn) m_pUserInfoBtn->SetVisible(false);

  CString firstInit;
  // The cover starts only when the value can be read and is exactly "false"; m_bCoverShown is set
  // only if Start succeeds.
  if (ReadIniString(L"FirstInit", dataDir + L"SoftInfo\\msgs.ini", firstInit, L"Init") && firstInit == L"false") {
    if (m_cover.Start(m_pm)) m_bCoverShown = 1;
  }
  if (ShellPeers().createUserInfoPopup) ShellPeers().createUserInfoPopup(this);
  ::SetTimer(m_hWnd, STARTUP_TIMER_ID, 0, &CDeskhive_FrameWnd::StartupTimerProc);
}

// The timer message comes through the message loop, so this work runs after WM_CREATE has
// returned. The timer is killed first because the message box or a dialog opened later may run its
// own loop, where it would fire again.
void CALLBACK CDeskhive_FrameWnd::StartupTimerProc(HWND hwnd, UINT msg, UINT_PTR id, DWORD) {
  if (msg != WM_TIMER || id != STARTUP_TIMER_ID) return;
  ::KillTimer(hwnd, STARTUP_TIMER_ID);
  // The window's user data holds a base-class pointer. Null, or a window of another class, gives
  // null here and is skipped.
  auto* frame =
      dynamic_cast<CDeskhive_FrameWnd*>(reinterpret_cast<DuiLib::CWindowWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
  if (frame) frame->OnStartupTimer();
}

void CDeskhive_FrameWnd::OnStartupTimer() {
  HMODULE updater = LoadLibraryW(GetUpdaterLibraryPath());
  // The updater is optional: without the library or its function the start-up goes on and only the
  // call is left out.
  auto notifyUpdate = updater ? reinterpret_cast<NotifyUpdateProc>(GetProcAddress(updater, "NotifyUpdate")) : nullptr;

  CModuleVersion version;
  // If the version cannot be read, start-up ends here after the message: no page is loaded, no
  // polling starts and no automatic login is tried. The library is released on this way out too.
  if (!version.LoadVersionInfo(GetAppDir() + L"QXDeskhive_Wnd")) {
    if (updater) FreeLibrary(updater);
    MessageBoxW(GetMainDialogHwnd(), L"文件版本获取出错!", QX_PRODUCT_TITLE, MB_OK);
    return;
  }
  CStringArray parts;
  SplitString(version.GetStringValue(L"ProductVersion"), L".", parts);
  if (parts.GetSize() != 4) {
    if (updater) FreeLibrary(updater);
    return;
  }
  if (notifyUpdate) {
    // The updater is a native library: it gets the folder with the system's separators.
    CString folder = GetAppDir();
    folder.Replace(L'\\', L'/');
    wchar_t* folderCopy = DupWideString(folder);
    notifyUpdate(m_hWnd, QX_PRODUCT_TITLE, L"全国", folderCopy, static_cast<int>(std::wcstol(parts[0], nullptr, 10)),
                 static_cast<int>(std::wcstol(parts[1], nullptr, 10)),
                 static_cast<int>(std::wcstol(parts[2], nullptr, 10)),
                 static_cast<int>(std::wcstol(parts[3], nullptr, 10)), 1);
    delete[] folderCopy;
  }
  // Only after the call, since the function's code lives in the library.
  if (updater) FreeLibrary(updater);

  if (DuiLib::CControlUI* softVer = m_pm.FindControl(L"softVer")) {
    CString text;
    text.Format(L"%s.%s", static_cast<LPCTSTR>(parts[0]), static_cast<LPCTSTR>(parts[1]));
    softVer->SetText(text);
  }
  if (ShellPeers().loadSoftCategoryListFile) ShellPeers().loadSoftCategoryListFile();
  if (CTabPageBase* ownSoft = m_pPages[kOwnSoftTab]) {
    ownSoft->LoadPage();
    // Until a current page is set, bare commands and mouse messages have no page to go to.
    m_pCurPage = ownSoft;
  }
  if (ShellPeers().startNewsPolling) ShellPeers().startNewsPolling(m_pHost);
  if (ShellPeers().setInstallerWatchHost) ShellPeers().setInstallerWatchHost(m_pHost);
  if (GetAutoLogin()) ShowLoginDlg(true);
  DuiLib::CControlUI* ie = m_pm.FindControl(L"ie");
  DuiLib::CControlUI* onlineIe = m_pm.FindControl(L"OnlineIE");
  // While the cover shows, the placeholder "ie" stands in for "OnlineIE"; OnCoverFinished swaps
  // them back.
  if (m_bCoverShown) {
    if (ie) ie->SetVisible(true);
    if (onlineIe) onlineIe->SetVisible(false);
  } else if (onlineIe) {
    onlineIe->SetVisible(true);
  }
}

void CDeskhive_FrameWnd::ShowLoginDlg(bool autoLogin) {
  if (ShellPeers().showLoginDlg) ShellPeers().showLoginDlg(this, autoLogin);
}

// Brings everything that depends on the login into step. Logging in shows the cloud page as
// loading and starts its load. Logging out marks it as not loaded, so the next login or tab visit
// starts afresh, and clears the user texts. The login button and the user button are never both
// visible after this.
void CDeskhive_FrameWnd::SetLoginState(bool loggedIn) {
  if (ShellPeers().loginStateChanged) ShellPeers().loginStateChanged(loggedIn);
  CTabPageBase* cloud = m_pPages[kUserFileTab];
  if (loggedIn) {
    if (cloud) {
      CTabPageBase::SetPageStyle(cloud, kPageLoading, 0, CString());
      cloud->LoadPage();
    }
  } else {
    if (cloud) {
      cloud->SetLoaded(0);
      CTabPageBase::SetPageStyle(cloud, kPageNotLoaded, 0, CString());
    }
    if (ShellPeers().clearLoginUserTexts) ShellPeers().clearLoginUserTexts();
  }
  if (m_pUserInfoBtn) m_pUserInfoBtn->SetVisible(loggedIn);
  if (m_pLoginBtn) m_pLoginBtn->SetVisible(!loggedIn);
  m_bLoggedIn = loggedIn ? 1 : 0;
}

void CDeskhive_FrameWnd::ShowAccountName(const CString& nickName) {
  if (!m_pUserInfoBtn) return;
  m_pUserInfoBtn->SetText(nickName);
  m_pUserInfoBtn->SetToolTip(nickName);
}

// Called on mouse moves to open the popup when the cursor is over the user button and to close it
// when the cursor has left both.
void CDeskhive_FrameWnd::TrackUserInfoPopup() {
  if (!m_bLoggedIn || !m_pUserInfoPopup || !m_pUserInfoBtn) return;
  HWND popup = m_pUserInfoPopup->GetPopupHwnd();
  if (!popup || !::IsWindow(popup)) return;
  POINT cursor;
  ::GetCursorPos(&cursor);
  RECT frame;
  ::GetWindowRect(m_hWnd, &frame);
  RECT button = m_pUserInfoBtn->GetPos();
  // The button position is relative to the client area, yet it is added to the window corner. That
  // fits because WM_NCCALCSIZE returns 0 and the frame has no border of its own.
  RECT onScreen{frame.left + button.left, frame.top + button.top, frame.left + button.right, frame.top + button.bottom};
  bool overButton = ::PtInRect(&onScreen, cursor) != FALSE;
  if (IsUserInfoPopupShown()) {
    if (overButton) return;
    RECT area;
    ::GetWindowRect(popup, &area);
    // The popup opens 5 pixels below the button. Raising its top edge by 20 for this test covers
    // that gap, so the popup does not vanish while the cursor crosses it.
    area.top -= 20;
    if (!::PtInRect(&area, cursor)) m_pUserInfoPopup->ShowPopup(true);
    return;
  }
  if (!overButton) return;
  RECT size;
  ::GetWindowRect(popup, &size);
  // Right edges line up. With the button's right edge at 900 and bottom at 80, a popup of 200 by
  // 150 gets left 700, top 85, right 900 and bottom 235.
  RECT anchor;
  anchor.right = onScreen.right;
  anchor.top = onScreen.bottom + 5;
  anchor.left = anchor.right - (size.right - size.left);
  anchor.bottom = anchor.top + (size.bottom - size.top);
  m_pUserInfoPopup->SetAnchor(anchor);
  // Texts are refreshed before the popup appears, so it does not open with old ones.
  m_pUserInfoPopup->UpdateInfo();
  m_pUserInfoPopup->ShowPopup(false);
}

void CDeskhive_FrameWnd::AddTrayIcon() {
  m_trayData.hWnd = m_hWnd;
  if (m_bTrayIconShown) return;
  // Remembers whether the icon was really added, so a failed attempt can be repeated and
  // DeleteTrayIcon acts only on an icon that exists.
  m_bTrayIconShown = Shell_NotifyIconW(NIM_ADD, &m_trayData) != FALSE;
}

void CDeskhive_FrameWnd::DeleteTrayIcon() {
  if (!m_bTrayIconShown) return;
  m_trayData.hWnd = m_hWnd;
  Shell_NotifyIconW(NIM_DELETE, &m_trayData);
  m_bTrayIconShown = false;
}

// Quits at once when the registry is gone or counts no downloads; otherwise the user is asked, and
// an answer other than 0 keeps the program running.
void CDeskhive_FrameWnd::ConfirmExit() {
  CGlobalCounter* registry = CGlobalCounter::GetInstance();
  int running = registry ? registry->GetCount() : 0;
  if (running <= 0) {
    if (registry) registry->StopAll();
    PostQuitMessage(0);
    return;
  }
  CString text;
  text.Format(L"当前还有 %d 个正在下载，确定要退出Corvane盒子吗?", running);
  bool checked = false;
  int answer = ShowMessageBox(L"messagebox_prompt.png", text, 1, checked, false, L"确 定", L"确 定", L"取 消");
  if (answer != 0) return;
  if (registry) registry->StopAll();
  DeleteTrayIcon();
  PostQuitMessage(0);
}

void CDeskhive_FrameWnd::RefreshSoftPages() {
  if (CTabPageBase* ownSoft = m_pPages[kOwnSoftTab]) ownSoft->RefreshPage();
  if (CTabPageBase* download = m_pPages[kSoftDownLoadTab]; download && ShellPeers().rebuildDownloadPage)
    ShellPeers().rebuildDownloadPage(download);
}

void CDeskhive_FrameWnd::RefreshNewsMark() {
  // Can only hide the mark; showing it is decided in InitControls.
  if (m_pNewPrompt && GetUnreadNewsIds().IsEmpty()) m_pNewPrompt->SetVisible(false);
}

// Switches the tab layout, the option button and m_pCurPage together. An index outside the tab
// range leaves the button and the current page as they were.
void CDeskhive_FrameWnd::SelectTab(int index) {
  if (auto* tabs = static_cast<DuiLib::CTabLayoutUI*>(
          m_pm.FindControl(L"switch") ? m_pm.FindControl(L"switch")->GetInterface(DUI_CTR_TABLAYOUT) : nullptr))
    tabs->SelectItem(index);
  if (index >= 0 && index < kTabCount) {
    if (auto* option = static_cast<DuiLib::COptionUI*>(
            m_pm.FindControl(kTabOptions[index]) ? m_pm.FindControl(kTabOptions[index])->GetInterface(DUI_CTR_OPTION)
                                                 : nullptr)) {
      // OnTabSelected comes here from the option's own change, so an option already selected is
      // left alone.
      if (!option->IsSelected()) option->Selected(true, false);
    }
    m_pCurPage = m_pPages[index];
  }
}

void CDeskhive_FrameWnd::ShowFromTray() {
  if (m_pHost) {
    m_pHost->ShowWindow(SW_SHOWNORMAL);
    m_pHost->SetForegroundWindow();
  }
  ::ShowWindow(m_hWnd, SW_SHOW);
  ::SetFocus(m_hWnd);
  DeleteTrayIcon();
}

void CDeskhive_FrameWnd::ShowTrayMenu() {
  POINT pt;
  GetCursorPos(&pt);
  // Moves the menu up and to the left of the cursor: a click at (1900, 1060) opens it at (1765,
  // 962).
  pt.x -= 135;
  pt.y -= 98;
  auto* menu = new DuiLib::CMenuWnd(GetMainDialogHwnd());
  menu->AddMenuItem(ID_TRAY_OPEN, L"打开Corvane盒子", L"menu_open.png");
  menu->AddMenuItem(ID_TRAY_SETTINGS, L"系统设置", L"menu_set.png");
  menu->AddMenuItem(ID_TRAY_EXIT, L"退出", L"menu_exit.png");
  menu->Init(nullptr, L"PopupMenu.xml", L"xml", pt, this);  // deletes itself when closed
}

void CDeskhive_FrameWnd::OnTrayNotify(LPARAM mouseMessage) {
  if (mouseMessage == WM_LBUTTONDOWN) ShowFromTray();
  else if (mouseMessage == WM_RBUTTONUP) ShowTrayMenu();
}

// Ends the path of a request on the UI thread and settles who frees the record. On success the
// receiver takes it over; without a receiver or on failure it is deleted here.
LRESULT CDeskhive_FrameWnd::OnRequestDone(CRequestInfo* info) {
  if (!info) return 0;
  CTabPageBase* receiver = info->m_pReceiver;
  if (!receiver) {
    delete info;
    return 0;
  }
  if (info->m_bSuccess) {
    receiver->ShowLoadResult(true);
    receiver->OnServerResponse(info);  // the receiver owns the record from here on
    return 0;
  }
  // The first tab, and pages with m_nSecondState set, are not switched to the failure view, so
  // what they show stays.
  if (receiver != m_pPages[kOwnSoftTab] && !receiver->m_nSecondState) receiver->ShowLoadResult(false);
  delete info;
  return 0;
}

void CDeskhive_FrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  switch (id) {
    case ID_TRAY_SETTINGS:
      if (ShellPeers().showSettingsDlg) ShellPeers().showSettingsDlg();
      return;
    case ID_TRAY_OPEN: ShowFromTray(); return;
    case ID_TRAY_EXIT: ConfirmExit(); return;
    default: break;
  }
  // Checked before lParam is cast: other WM_COMMAND messages may carry a window handle there,
  // which must not be read or deleted as a message object.
  if (id < ID_PAGE_COMMAND_FIRST || id > ID_PAGE_COMMAND_LAST) return;
  auto* message = reinterpret_cast<CCallBakMessage_Base*>(lParam);
  // A message names its page (possibly none); a bare command goes to the current page.
  CTabPageBase* target = message ? message->page : m_pCurPage;
  if (target) target->OnCommand(id, message);
  // Deleted after the page returns, so a page must neither delete the message nor keep a pointer
  // to it.
  delete message;
}

bool CDeskhive_FrameWnd::InCaptionBand(POINT pt, std::initializer_list<LPCTSTR> excluded) {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  RECT caption = m_pm.GetCaptionRect();
  // Left and right of the caption rectangle are margins, while top and bottom are positions. In a
  // client area 1000 wide with margins 10 and 20, x from 10 to 979 lies in the band.
  if (pt.x < client.left + caption.left || pt.x >= client.right - caption.right) return false;
  if (pt.y < caption.top || pt.y >= caption.bottom) return false;
  DuiLib::CControlUI* control = m_pm.FindControl(pt);
  // A point with no control under it does not count as caption.
  return control && !ClassIsOneOf(control->GetClass(), excluded);
}

// Loads a page when its tab is first visited, then switches to it. Pages already marked as loaded
// are only shown; the first tab is not loaded here because OnStartupTimer does that.
void CDeskhive_FrameWnd::OnTabSelected(const CString& option) {
  if (option != L"OptionUI_OwnFile" && m_pPages[kUserFileTab] && ShellPeers().hideCloudDownloadPopup)
    ShellPeers().hideCloudDownloadPopup(m_pPages[kUserFileTab]);
  if (option == L"OptionUI_OwnSoft") {
    SelectTab(kOwnSoftTab);
  } else if (option == L"OptionUI_OwnFile") {
    CTabPageBase* cloud = m_pPages[kUserFileTab];
    if (cloud) {
      // The cloud page needs a login: without one it shows its not-loaded style and no request is
      // made.
      if (!m_bLoggedIn) CTabPageBase::SetPageStyle(cloud, kPageNotLoaded, 0, CString());
      else if (!cloud->m_nLoaded) cloud->LoadPage();
    }
    SelectTab(kUserFileTab);
  } else if (option == L"OptionUI_Question") {
    if (m_pPages[kQuestionTab] && !m_pPages[kQuestionTab]->m_nLoaded) m_pPages[kQuestionTab]->RefreshPage();
    SelectTab(kQuestionTab);
  } else if (option == L"OptionUI_News") {
    if (m_pPages[kNewsTab] && !m_pPages[kNewsTab]->m_nLoaded) m_pPages[kNewsTab]->RefreshPage();
    if (m_pNewPrompt) m_pNewPrompt->SetVisible(false);
    SelectTab(kNewsTab);
  } else if (option == L"OptionUI_SoftDownLoad") {
    if (m_pPages[kSoftDownLoadTab] && !m_pPages[kSoftDownLoadTab]->m_nLoaded) m_pPages[kSoftDownLoadTab]->LoadPage();
    SelectTab(kSoftDownLoadTab);
  }
}

// The cover has gone: the page gets the mouse again and the embedded browser takes the place of
// its placeholder, whether or not a pushed page arrives later.
void CDeskhive_FrameWnd::OnCoverFinished() {
  m_bCoverShown = 0;
  if (DuiLib::CControlUI* ie = m_pm.FindControl(L"ie")) ie->SetVisible(false);
  if (DuiLib::CControlUI* onlineIe = m_pm.FindControl(L"OnlineIE")) onlineIe->SetVisible(true);
}

void CDeskhive_FrameWnd::Notify(DuiLib::TNotifyUI& msg) {
  if (m_cover.OnNotify(msg)) {  // while the first-run cover shows it takes every notification
    if (!m_cover.IsActive()) OnCoverFinished();
    return;
  }
  // Taken before the handling below, which may switch tabs, so the notification still goes to the
  // page that was current when it arrived.
  CTabPageBase* current = m_pCurPage;
  CString name = msg.pSender ? msg.pSender->GetName() : CString();
  if (msg.sType == DUI_MSGTYPE_CLICK) {
    if (name == L"closebtn") {
      if (m_pPages[kOwnSoftTab] && ShellPeers().closeUserToolDlg) ShellPeers().closeUserToolDlg(m_pPages[kOwnSoftTab]);
      // The close mode decides between hiding in the tray and leaving the program. This branch
      // returns, so the page does not see the click after the window is hidden or quitting.
      if (GetCloseMode()) {
        if (m_pHost) m_pHost->HideToTray();
      } else {
        ConfirmExit();
      }
      return;
    }
    if (name == L"sysSet") {
      if (ShellPeers().showSettingsDlg) ShellPeers().showSettingsDlg();
    } else if (name == L"syslogin") {
      ShowLoginDlg(false);
    } else if (name == L"feedback") {
      if (ShellPeers().showFeedbackDlg) ShellPeers().showFeedbackDlg();
    } else if (name == L"newprompt") {
      if (m_pNewPrompt) m_pNewPrompt->SetVisible(false);
      if (m_pPages[kNewsTab] && !m_pPages[kNewsTab]->m_nLoaded) m_pPages[kNewsTab]->LoadPage();
      SelectTab(kNewsTab);
    } else if (name == L"linkqq") {
      if (CQXBoxRunSoftInfoOpr* usage = CQXBoxRunSoftInfoOpr::GetInstance())
        usage->AddSoftRun(CQXBoxRunSoftInfoOpr::kLinkQQClicked);
      CString url;
      if (ReadIniString(L"LinkQQ", GetMsgsIniPath(), url, L"Url") &&
          (url.Left(7).CompareNoCase(L"http://") == 0 || url.Left(8).CompareNoCase(L"https://") == 0))
        ShellOpen(url);
    } else if (name == L"minbtn") {
      if (m_pHost) m_pHost->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
      return;
    } else if (name == L"maxbtn") {
      // The frame is a child filling the host: maximising means maximising the host window.
      if (m_pHost) m_pHost->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
      return;
    } else if (name == L"restorebtn") {
      if (m_pHost) m_pHost->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
      return;
    } else if (name.CompareNoCase(L"pageflash") == 0) {
      // Resetting first makes the page count as fresh, so RefreshPage starts from a clear load
      // state.
      if (current) {
        current->ResetLoadState();
        current->RefreshPage();
      }
    }
  } else if (msg.sType == DUI_MSGTYPE_SELECTCHANGED && msg.wParam == 1) {
    for (const wchar_t* option : kTabOptions)
      if (name == option) OnTabSelected(name);
  }
  if (current) current->OnNotify(msg);
}

void CDeskhive_FrameWnd::UpdateMaxButtons(bool maximized) {
  if (m_pMaxBtn) m_pMaxBtn->SetVisible(!maximized);
  if (m_pRestoreBtn) m_pRestoreBtn->SetVisible(maximized);
}

// A case that returns ends the message; one that breaks passes it on to the paint manager and, if
// that does not take it, to the base class.
LRESULT CDeskhive_FrameWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  switch (uMsg) {
    case WM_CREATE: return OnCreate();
    case WM_DESTROY:
      // The pointer is dropped first, so nothing that still arrives during destruction reaches the
      // popup.
      m_pUserInfoPopup = nullptr;
      DeleteTrayIcon();
      PostQuitMessage(0);
      break;
    case WM_SIZE: {
      SIZE corner = m_pm.GetRoundCorner();
      // Rounded corners are cut by a window region, rebuilt at each size. A minimised window is
      // left out, since its rectangle is not the real size.
      if (!::IsIconic(m_hWnd) && (corner.cx != 0 || corner.cy != 0)) {
        RECT rc;
        ::GetWindowRect(m_hWnd, &rc);
        // The region leaves out its right and bottom edges, hence the + 1: a window 800 wide needs
        // 801. After SetWindowRgn the system owns the region, so it is not deleted here.
        HRGN region = CreateRoundRectRgn(0, 0, rc.right - rc.left + 1, rc.bottom - rc.top + 1, corner.cx, corner.cy);
        SetWindowRgn(m_hWnd, region, TRUE);
      }
      break;
    }
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      MONITORINFO mi;
      GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &mi);
      if (info) {
        info->ptMaxPosition = POINT{0, 0};
        info->ptMaxSize = POINT{mi.rcWork.right - mi.rcWork.left, mi.rcWork.bottom - mi.rcWork.top};
      }
      break;
    }
    // Returning 0 to WM_NCCALCSIZE makes the whole window client area, and there is no frame to
    // paint. Key presses also stop here and do not get to the paint manager or the current page
    // this way.
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
    case WM_KEYDOWN:
    case WM_FRAME_IGNORED: return 0;
    case WM_NCHITTEST: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ::ScreenToClient(m_hWnd, &pt);
      return InCaptionBand(pt, kCaptionControlClasses) ? HTCAPTION : HTCLIENT;
    }
    case WM_NCACTIVATE:
      if (::IsIconic(m_hWnd)) break;
      // TRUE lets the window become inactive; FALSE on activation keeps the default code from
      // drawing a caption.
      return wParam == 0 ? TRUE : FALSE;
    case WM_NCLBUTTONDOWN: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      POINT client = pt;
      ::ScreenToClient(m_hWnd, &client);
      // The test needs client coordinates, but the host gets the original screen position, as this
      // message requires. It is posted, so this handler returns before the host begins its move
      // loop.
      if (InCaptionBand(client, kCaptionControlClasses) && m_pHost)
        m_pHost->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(pt.x, pt.y));
      return 0;
    }
    case WM_COMMAND: OnCommand(wParam, lParam); break;
    case WM_SYSCOMMAND:
      // The system uses the low four bits itself, so they are masked off: 0xF032, sent for a
      // double click on a caption, becomes 0xF030, SC_MAXIMIZE.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        PostQuitMessage(0);
        return 0;
      }
      if (((wParam & 0xFFF0) == SC_MAXIMIZE || (wParam & 0xFFF0) == SC_RESTORE) && m_pHost) {
        m_pHost->SendMessage(WM_SYSCOMMAND, wParam & 0xFFF0, 0);
        return 0;
      }
      break;
    case WM_MOUSEMOVE:
      // While the cover shows, neither the popup nor the page follows the mouse.
      if (m_pCurPage && !m_bCoverShown) {
        TrackUserInfoPopup();
        BOOL handled = FALSE;
        LRESULT r = m_pCurPage->OnMouseMove(uMsg, wParam, lParam, handled);
        if (handled) return r;
      }
      break;
    case WM_LBUTTONDOWN:
      if (m_pCurPage) {
        BOOL handled = FALSE;
        LRESULT r = m_pCurPage->OnLButtonDown(uMsg, wParam, lParam, handled);
        if (handled) return r;
      }
      break;
    case WM_RBUTTONUP:
      if (m_pCurPage) {
        BOOL handled = FALSE;
        LRESULT r = m_pCurPage->OnRButtonUp(uMsg, wParam, lParam, handled);
        if (handled) return r;
      }
      break;
    case WM_KILLFOCUS:
      if (m_pCurPage) {
        // Starts as TRUE, unlike in the mouse cases, so the message ends here unless the page
        // clears it.
        BOOL handled = TRUE;
        LRESULT r = m_pCurPage->OnKillFocus(uMsg, wParam, lParam, handled);
        if (handled) return r;
      }
      break;
    case WM_PAINT:
      if (m_pm.MessageHandler(uMsg, wParam, lParam, result)) {
        // Reported only once the paint manager has done the painting.
        ReportFirstPaint();
        return result;
      }
      break;
    case WM_TRAYICON_NOTIFY: OnTrayNotify(lParam); return 0;
    case WM_REQUEST_DONE: return OnRequestDone(reinterpret_cast<CRequestInfo*>(wParam));
    default: break;
  }
  if (m_pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CDeskhive_FrameWnd::OnFinalMessage(HWND) {
  // The global pointer is cleared before the object deletes itself, so GetMainFrame does not hand
  // out a dead frame. The frame therefore has to be created with new, and nothing may touch it
  // after this call.
  if (GetMainFrame() == this) SetMainFrame(nullptr);
  delete this;
}
