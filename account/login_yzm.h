#pragma once
// CLogin_Yzm: the modal verify-code box ("Login_Yzm", skin "login_yzm.xml"). The user types the
// code the picture `randnum` shows; the right code gives result 1, cancel and close give 0. A
// wrong code shows "验证码输入错误!" and a new code is drawn. UI thread only.

#include "duilib/UIlib.h"

namespace DuiLib {
class CStatic_RandInput;
}

class CLogin_Yzm : public DuiLib::CWindowWnd, public DuiLib::INotifyUI {
 public:
  CLogin_Yzm() = default;

  // Creates the box over `parent` and runs it; the result (1 right code, 0 otherwise).
  static int Ask(HWND parent);

  int RunModal();
  void NewCode();
  // Compares the edit's text with the code exactly; sets the result and closes when right.
  int CheckCode(bool showError);
  int GetResult() const { return m_nResult; }
  CString GetCode() const;

  LPCTSTR GetWindowClassName() const override { return L"Login_Yzm"; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  void Notify(DuiLib::TNotifyUI& msg) override;
  DuiLib::CPaintManagerUI& GetManager() { return m_pm; }

 protected:
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  LRESULT OnCreate();
  bool IsRight() const;

  int m_nResult = 0;
  DuiLib::CControlUI* m_pRoot = nullptr;
  DuiLib::CPaintManagerUI m_pm;
  CString m_strCode;
  bool m_bRunningModal = false;
};
