#pragma once
// CUserInfoDlg: the borderless user-info popup ("UserInfo", skin "userinfo.xml") beside the frame's
// account button while a user is logged in: the nickname (edited in place), the address and the
// points, and the buttons log-out, change password and points. The frame creates it once, places
// it and shows and hides it by hover tracking; the log-in dialog hands it the user. UI thread.

#include "duilib/UIlib.h"
#include "shell/user_info_popup.h"

class CDeskhive_FrameWnd;

#define TIMER_QX_USERINFO_SHOW 3000
#define TIMER_QX_USERINFO_HIDE 3001
#define TIMER_QX_USERINFO_TRACK 3002

class CUserInfoDlg : public DuiLib::CWindowWnd, public DuiLib::INotifyUI, public IUserInfoPopup {
 public:
  explicit CUserInfoDlg(const RECT& anchor) : m_rcAnchor(anchor) {}
  ~CUserInfoDlg() override = default;

  // Creates the hidden window over `parent`, fills it and hands it to `frame` (may be null).
  bool CreateDlg(HWND parent, CDeskhive_FrameWnd* frame);
  // The user of a new log-in; an unfinished nickname edit is dropped, never committed for them.
  void SetUser(const CString& address, const CString& password, int qq);
  void DropUser();

  // IUserInfoPopup
  HWND GetPopupHwnd() const override { return m_hWnd; }
  void SetAnchor(const RECT& anchor) override { m_rcAnchor = anchor; }
  void UpdateInfo() override;
  void ShowPopup(bool hide) override;

  void CommitNickname();
  void HideForDialog();
  void RefreshButtons();
  bool IsEditing() const;
  DuiLib::CPaintManagerUI& GetManager() { return m_pm; }
  DuiLib::CControlUI* GetRoot() const { return m_pRoot; }

  LPCTSTR GetWindowClassName() const override { return L"UserInfo"; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  void Notify(DuiLib::TNotifyUI& msg) override;

 protected:
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  static void CALLBACK OnTimer(HWND hwnd, UINT msg, UINT_PTR id, DWORD time);
  bool OnLButtonDown(POINT pt);
  void OpenNicknameEdit();
  void CloseNicknameEdit();

  DuiLib::CPaintManagerUI m_pm;
  CString m_strAddress;
  CString m_strPassword;
  DuiLib::CControlUI* m_pRoot = nullptr;
  RECT m_rcAnchor;
  int m_bQQ = 0;
  bool m_bCommitting = false;
};
