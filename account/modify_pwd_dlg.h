#pragma once
// CModifyPwdDlg: the modal change-password dialog ("ModifyPwd", skin "modifypwd.xml"), opened from
// the user-info popup. It checks the new password, compares the old one with the password the
// program holds, sends "UpdateUserInfo" on the UI thread and reports the outcome. An accepted
// change signs the user out, forgets the saved password and opens the log-in dialog with an
// empty password (the caller opens it after the modal loop, WasChanged); a refused one keeps the user signed in and the
// dialog open.

#include "duilib/UIlib.h"

class CModifyPwdDlg : public DuiLib::CWindowWnd, public DuiLib::INotifyUI {
 public:
  CModifyPwdDlg(const CString& nickName, const CString& password) : m_strNickName(nickName), m_strPassword(password) {}
  ~CModifyPwdDlg() override = default;

  // Creates the dialog over `parent` and runs it modally.
  UINT RunModal(HWND parent);
  DuiLib::CControlUI* GetField(int number) const;
  int ValidateNew();
  // 1 when the change request went out (accepted or refused), 0 when a local check failed.
  int Submit();
  void ShowPrompt(const CString& text);
  bool WasChanged() const { return m_bChanged; }
  DuiLib::CPaintManagerUI& GetManager() { return m_pm; }

  LPCTSTR GetWindowClassName() const override { return L"ModifyPwd"; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  void Notify(DuiLib::TNotifyUI& msg) override;

 protected:
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  void SubmitAndFinish();

  DuiLib::CPaintManagerUI m_pm;
  DuiLib::CControlUI* m_pRoot = nullptr;
  CString m_strNickName;
  CString m_strPassword;
  bool m_bChanged = false;
};
