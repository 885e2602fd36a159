#pragma once
// CTabPageBase: the base of every tab page of the main frame, a container with the operations
// through which the frame and the host dialog talk to pages. CPageStyleMode: the page-state
// overlay built from "Page_Loading.xml" that shows one of four states:
//   0 content, 1 loading (animated), 2 failed, 3 not loaded,
// with an optional prompt text. CTabPageCallbackEx: the skin-builder callback of every page,
// which makes the overlay for the tag "PageStyleMode".
//
// UI thread only. The loading animation's frame counter is shared by all overlays.

#include "duilib/UIlib.h"
#include "mfc/afxwin.h"

class CDeskhive_FrameWnd;
class CRequestInfo;
class CCallBakMessage_Base;
class COleDropInfo;

typedef DWORD DROPEFFECT;  // the drop-effect bits of a drag

#define PAGE_LOADING_TIMER_ID 123144
#define PAGE_LOADING_TIMER_MS 100

enum PageStyleState { kPageContent = 0, kPageLoading = 1, kPageFailed = 2, kPageNotLoaded = 3 };

class CPageStyleMode : public DuiLib::CContainerUI {
 public:
  explicit CPageStyleMode(DuiLib::CPaintManagerUI* manager);
  ~CPageStyleMode() override;

  LPCTSTR GetClass() const override { return L"PageStyleModeUI"; }

  // 1: shows the overlay with its "Loadinglayout" and starts the animation; 0 hides both and
  // stops it; other values change nothing.
  static void ShowLoading(DuiLib::CPaintManagerUI* manager, int on, CPageStyleMode* overlay);
  // Moves "PageLoading" and "PagePrompt" to the rectangles and sets the prompt text.
  static void SetLayoutPos(DuiLib::CPaintManagerUI* manager, const RECT& loading, const RECT& prompt,
                           CPageStyleMode* overlay, const CString& promptText);
  // One animation step: the next of the three frames of "loading.png".
  static void StepLoadingImage(CPageStyleMode* overlay);
  // One step when the notification is the overlay's animation timer.
  static void OnTimerNotify(DuiLib::TNotifyUI& msg, CPageStyleMode* overlay);
  // The shared frame counter (0, 1, 2), for tests.
  static int LoadingFrame();

  DuiLib::CControlUI* GetPageLoading() const { return m_pPageLoading; }
  static void StartAnimation(CPageStyleMode* overlay);
  static void StopAnimation(CPageStyleMode* overlay);

 private:
  DuiLib::CControlUI* m_pPageLoading = nullptr;
};

class CTabPageBase : public DuiLib::CContainerUI {
 public:
  ~CTabPageBase() override = default;

  virtual void OnServerResponse(CRequestInfo* info) {}  // the page owns and frees `info`
  virtual void RefreshPage() {}
  virtual void LoadPage() = 0;
  virtual void OnNotify(DuiLib::TNotifyUI& msg) = 0;
  virtual void ShowLoadResult(bool ok) {}
  virtual DROPEFFECT OnDropEnter(CWnd* pMainDlg, COleDropInfo* pInfo) { return 0; }
  virtual void OnCommand(UINT id, CCallBakMessage_Base* message) {}  // freed by the frame afterwards
  virtual BOOL OnDrop(CWnd* pMainDlg, COleDropInfo* pInfo) { return 0; }
  virtual DROPEFFECT OnDragOver(CWnd* pMainDlg, COleDropInfo* pInfo) { return 0; }
  virtual LRESULT OnDropLeaver(CWnd* pMainDlg) { return 0; }
  virtual LRESULT OnMouseMove(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) { return 0; }
  virtual LRESULT OnRButtonUp(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) { return 0; }
  virtual LRESULT OnLButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) { return 0; }
  virtual LRESULT OnKillFocus(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) { return 0; }
  virtual CString GetPageStyleName() { return CString(); }
  virtual void ResetLoadState() {
    m_nLoaded = 0;
    m_nSecondState = 0;
  }
  virtual void SetLoaded(int loaded) { m_nLoaded = loaded; }

  // Applies the state to the page's overlay.
  static void SetPageStyle(CTabPageBase* page, int state, int flag, const CString& prompt);
  void ApplyPageStyle(CPageStyleMode* overlay, int state, int flag, const CString& prompt);

  CDeskhive_FrameWnd* m_pOwner = nullptr;
  CPageStyleMode* m_pPageStyle = nullptr;
  int m_nLoaded = 0;       // 0: the page's data still has to be fetched
  int m_nSecondState = 0;  // set: a failed request does not switch the page to the failed state
};

class CTabPageCallbackEx : public DuiLib::IDialogBuilderCallback {
 public:
  CTabPageCallbackEx(CTabPageBase* page, DuiLib::CPaintManagerUI* manager) : m_pPage(page), m_pManager(manager) {}
  DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override;

 private:
  CTabPageBase* m_pPage;
  DuiLib::CPaintManagerUI* m_pManager;
};
