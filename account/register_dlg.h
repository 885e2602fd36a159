#pragma once
// CRegisterDlg: the modeless registration window ("Register", skin "register.xml"): an e-mail
// address, the password twice, an optional nickname and a verify code. The "register" request
// runs on the dialog's worker; after the server took the registration the dialog hides for good
// and CReSendEmailBox tells where the verification mail went. UI thread only.

#include "account/account_dialog.h"
#include "account/dialog_worker.h"
#include "duilib/UIlib.h"

struct RegisterJob : WorkerJob {
  CString address;
  CString password;
  CString nickName;  // empty: the address's part before "@"
  CString errorText;
  int code = 0;  // the reply's data status
};

// The worker procedure: sends "register" and judges the reply.
void RegisterWorkerProc(RegisterJob& job);

// The nickname rule: fewer than 15 bytes in the ANSI code page; a character without an ANSI form
// fails too.
bool IsNickNameShortEnough(const CString& nickName);

class CRegisterDlg : public DuiLib::CWindowWnd, public DuiLib::INotifyUI {
 public:
  CRegisterDlg() = default;
  ~CRegisterDlg() override = default;  // normally from OnFinalMessage

  // Creates the window over `parent`, centres and shows it; false when no window was made.
  bool ShowDlg(HWND parent);

  DuiLib::CControlUI* GetField(int number) const;
  int ValidateAll();
  void NewVerifyCode();
  void ShowFieldError(const CString& text);
  void ShowSentNotice();
  CString GetVerifyCode() const { return m_strCode; }
  bool IsWorking() const { return m_worker.IsRunning(); }
  DuiLib::CPaintManagerUI& GetManager() { return m_pm; }

  LPCTSTR GetWindowClassName() const override { return L"Register"; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  void Notify(DuiLib::TNotifyUI& msg) override;

 protected:
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  LRESULT OnCreate();
  void AfterCreate();
  void OnPictureClick(POINT pt);
  void Submit();
  void OnWorkerResult();
  void OnFieldLostFocus(DuiLib::CControlUI* field);

  int m_nJob = 0;
  DuiLib::CPaintManagerUI m_pm;
  DuiLib::CControlUI* m_pRoot = nullptr;
  CPageStyleMode* m_pOverlay = nullptr;
  CDialogWorker m_worker;
  CString m_strCode;
  CString m_strAddress;
  int m_nModalDepth = 0;
  bool m_bWindowGone = false;
};

// CReSendEmailBox: the modal box ("ReSendEmailBox", skin "reregbox.xml") that says where the
// verification mail went, opens the address's web mail and sends the mail again.
class CReSendEmailBox : public DuiLib::CWindowWnd, public DuiLib::INotifyUI {
 public:
  CReSendEmailBox(const CString& message, const CString& address) : m_strMessage(message), m_strAddress(address) {}
  ~CReSendEmailBox() override = default;

  // Creates the box over `parent`, sets its state (or resends at once) and runs it modally.
  void ShowBox(bool success, HWND parent, bool resendAtOnce);
  // "Resetemail" for the address, on the UI thread; 1 when the server accepted it.
  int Resend();
  DuiLib::CPaintManagerUI& GetManager() { return m_pm; }

  LPCTSTR GetWindowClassName() const override { return L"ReSendEmailBox"; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  void Notify(DuiLib::TNotifyUI& msg) override;

 protected:
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  void ShowState(bool success, const CString& text);

  DuiLib::CPaintManagerUI m_pm;
  DuiLib::CControlUI* m_pRoot = nullptr;
  CString m_strMessage;
  CString m_strAddress;
  bool m_bRunningModal = false;
};

// Opens the box in its resend form for `address` (the activation question of the log-in).
void OpenResendBox(HWND parent, const CString& address);
