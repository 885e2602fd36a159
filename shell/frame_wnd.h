#pragma once
// CDeskhive_FrameWnd: the main frame, the control-library window that fills the host dialog. It
// builds "main_frame.xml" with its five tab pages, receives everything worker threads report
// (request results 3024, result commands with message objects, menu commands) and hands each to
// its page, owns the request worker and the tray icon, runs the one-shot start-up work (version,
// updater call, first page, news polling, installer watch, automatic log-in) and the exit path.
// UI thread only; workers reach it by posting or sending messages to its window.

#include "duilib/UIlib.h"
#include "net/request_manager.h"
#include "shell/shell_peers.h"
#include "shell/temp_cover.h"
#include "shell/user_info_popup.h"
#include "win32/shellapi.h"

class CQXDeskhive_WndDlg;
class CTabPageBase;
class CDeskhive_FrameWnd;

#define STARTUP_TIMER_ID 3333311

// The signature of the updater library's "NotifyUpdate": the frame window, the product title, the
// area, the program folder, the four version parts and 1.
using NotifyUpdateProc = void (*)(HWND frame, const wchar_t* title, const wchar_t* area, const wchar_t* folder, int p1,
                                  int p2, int p3, int p4, int flag);

// The updater library in the program folder.
CString GetUpdaterLibraryPath();

class CMainFramBuilderCallbackEx : public DuiLib::IDialogBuilderCallback {
 public:
  explicit CMainFramBuilderCallbackEx(CDeskhive_FrameWnd* frame) : m_pFrame(frame) {}
  DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override;

 private:
  CDeskhive_FrameWnd* m_pFrame;
};

class CDeskhive_FrameWnd : public DuiLib::CWindowWnd, public DuiLib::INotifyUI {
 public:
  explicit CDeskhive_FrameWnd(CQXDeskhive_WndDlg* host);
  ~CDeskhive_FrameWnd() override;

  LPCTSTR GetWindowClassName() const override { return L"UIMainFrame"; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  void Notify(DuiLib::TNotifyUI& msg) override;

  void ShowLoginDlg(bool autoLogin);
  // Switches to the logged-in or logged-out state: the shell's loginStateChanged peer first, then
  // the cloud page loads (or returns to "not loaded"), the account button replaces 登录 | 注册.
  void SetLoginState(bool loggedIn);
  // The account button shows the logged-in user's nickname.
  void ShowAccountName(const CString& nickName);
  // The user-info popup the frame's hover tracking drives (null: none); not owned.
  void SetUserInfoPopup(IUserInfoPopup* popup) { m_pUserInfoPopup = popup; }
  IUserInfoPopup* GetUserInfoPopup() const { return m_pUserInfoPopup; }
  void AddTrayIcon();
  void DeleteTrayIcon();
  void ConfirmExit();
  void RefreshNewsMark();
  // After the desktop changed: the own-software page asks the server again and the download
  // tab rebuilds its current second-level page.
  void RefreshSoftPages();
  // Selects tab `index` of "switch" and makes its page the current one.
  void SelectTab(int index);
  // Shows "maxbtn" or "restorebtn" for the host window's state.
  void UpdateMaxButtons(bool maximized);

  DuiLib::CPaintManagerUI& GetPaintManager() { return m_pm; }
  CTabPageBase* GetCurrentPage() const { return m_pCurPage; }
  CTabPageBase* GetPage(int index) const { return index >= 0 && index < kTabCount ? m_pPages[index] : nullptr; }
  void SetPage(int index, CTabPageBase* page) { m_pPages[index] = page; }
  CRequestManager* GetRequestManager() const { return m_requests.m_pManager; }
  bool IsLoggedIn() const { return m_bLoggedIn != 0; }
  bool IsTrayIconShown() const { return m_bTrayIconShown; }
  // Stops the request worker and drops its queue; the destructor does it too. Called by the
  // host dialog before the singletons the worker uses are deleted.
  void StopRequestWorker();

  // The start-up work of the one-shot timer.
  void OnStartupTimer();

 protected:
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  LRESULT OnCreate();
  void InitControls();
  LRESULT OnRequestDone(CRequestInfo* info);
  void OnCommand(WPARAM wParam, LPARAM lParam);
  void OnTrayNotify(LPARAM mouseMessage);
  void ShowTrayMenu();
  void ShowFromTray();
  bool InCaptionBand(POINT clientPoint, std::initializer_list<LPCTSTR> excluded);
  void TrackUserInfoPopup();
  void OnTabSelected(const CString& option);
  void OnCoverFinished();
  static void CALLBACK StartupTimerProc(HWND hwnd, UINT msg, UINT_PTR id, DWORD time);

  DuiLib::CPaintManagerUI m_pm;
  NOTIFYICONDATAW m_trayData;
  CQXDeskhive_WndDlg* m_pHost;
  CTabPageBase* m_pCurPage = nullptr;
  CTabPageBase* m_pPages[kTabCount] = {};
  DuiLib::CControlUI* m_pLoginBtn = nullptr;
  DuiLib::CControlUI* m_pFeedbackBtn = nullptr;
  DuiLib::CControlUI* m_pUserInfoBtn = nullptr;
  DuiLib::CControlUI* m_pCloseBtn = nullptr;
  DuiLib::CControlUI* m_pMaxBtn = nullptr;
  DuiLib::CControlUI* m_pRestoreBtn = nullptr;
  DuiLib::CControlUI* m_pMinBtn = nullptr;
  DuiLib::CControlUI* m_pSysSetBtn = nullptr;
  DuiLib::CControlUI* m_pLinkQQBtn = nullptr;
  DuiLib::CControlUI* m_pNewPrompt = nullptr;
  IUserInfoPopup* m_pUserInfoPopup = nullptr;
  CRequestManagerHolder m_requests;
  BYTE m_bLoggedIn = 0;
  BYTE m_bCoverShown = 0;
  CTempCoverUI m_cover;  // after the paint manager: it points at controls of the skin
  bool m_bTrayIconShown = false;
};
