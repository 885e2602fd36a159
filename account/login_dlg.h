#pragma once
// CLoginDlg: the modeless log-in window ("Login", skin "login.xml"). The user signs in with an
// e-mail address and password (or through QQ), asks for a password reset or the activation mail
// again, or goes on to the registration. Server requests run on the dialog's worker; the result
// comes back as WM_QX_THREAD_RESULT. A successful log-in switches the program into the logged-in
// state, remembers the log-in as the user chose and closes the dialog.
//
// Failed log-ins are counted; from five on (or from one, after a verify code was refused in an
// earlier dialog) every failure asks for a verify code. UI thread only; the worker sees copies.

#include <memory>

#include "account/account_dialog.h"
#include "account/dialog_worker.h"
#include "duilib/UIlib.h"

// What the log-in worker works on: the job (0 log-in, 1 password reset, 2 activation mail), the
// inputs copied from the dialog, and the outcome.
struct LoginJob : WorkerJob {
  int job = 0;
  CString address;
  CString password;
  int qq = 0;
  bool transportFailed = false;
  CString reply;      // log-in: the server's reply text, judged on the UI thread
  CString errorText;  // reset and mail: the outcome's text
};

// The worker procedure: one request by job.
void LoginWorkerProc(LoginJob& job);

class CLoginDlg : public DuiLib::CWindowWnd, public DuiLib::INotifyUI {
 public:
  CLoginDlg();
  ~CLoginDlg() override = default;  // normally from OnFinalMessage

  // Creates the window over `parent`, centres and shows it, then loads the saved log-in. false
  // when no window could be made (the caller then deletes the dialog; there is no final message).
  bool ShowDlg(HWND parent);
  // 1 when the log-in was started at once or the record was loaded, 0 when something was missing.
  int LoadSavedLogin();
  // 1 when the worker started, 0 when a field was missing or a worker already runs.
  int OnLogin();
  void StartWorker(int job);
  void ClearPassword();
  CString GetEmailAddress() const;
  void SaveLogin(bool savePassword, bool autoLogin);
  void OnWorkerResult(int result);
  void SetLoginAtOnce(bool atOnce) { m_bLoginAtOnce = atOnce ? 1 : 0; }

  // The verify-code refusals of this run (each dialog starts with five failures per refusal).
  static int VerifyCodeRefusals();
  static void ResetVerifyCodeRefusals();

  LPCTSTR GetWindowClassName() const override { return L"Login"; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  void Notify(DuiLib::TNotifyUI& msg) override;

  // For tests and the shell.
  DuiLib::CControlUI* GetRoot() const { return m_pRoot; }
  DuiLib::CControlUI* Path(LPCTSTR path) const;
  DuiLib::CPaintManagerUI& GetManager() { return m_pm; }
  int GetFailureCount() const { return m_nFailures; }
  bool IsWorking() const { return m_worker.IsRunning(); }
  int GetQQFlag() const { return m_bQQ; }
  void SetQQIdentity(const CString& nickName, const CString& openId);

  // Called with the dialog when its window is gone (the shell forgets its pointer).
  static void SetFinalHook(void (*hook)(CLoginDlg* dialog));

 protected:
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  LRESULT OnCreate();
  void ShowError(const CString& text, bool hideResetLink = true);
  void HidePrompt();
  void ShowMailSentNotice(int job);
  void OpenResendBox();
  void OpenRegistration();
  void OpenQQLogin();
  void OnForgotPassword();
  void ApplyLogIn(const CString& address, const CString& password);
  bool AskVerifyCode();
  // Runs a modal step; false when the window went away meanwhile (the object is then deleted and
  // must not be touched any more).
  template <typename Step>
  bool WhileOpen(Step step);

  int m_nJob = 0;
  DuiLib::CPaintManagerUI m_pm;
  int m_nFailures;
  DuiLib::CControlUI* m_pRoot = nullptr;
  CString m_strAddress;
  CString m_strRemembered;
  CString m_strPassword;
  CString m_strComputerName;
  BYTE m_bLoginAtOnce = 0;
  BYTE m_bQQ = 0;
  CPageStyleMode* m_pOverlay = nullptr;
  CDialogWorker m_worker;
  int m_nErrorCode = 0;

  HWND m_hParent = nullptr;
  bool m_bLoading = false;  // the saved record is being put into the fields
  int m_nModalDepth = 0;
  bool m_bWindowGone = false;
};
