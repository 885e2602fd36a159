#include "account/login_dlg.h"

#include "account/account_session.h"
#include "account/email_helper.h"
#include "account/login_record.h"
#include "account/login_yzm.h"
#include "account/qq_login_dlg.h"
#include "account/register_dlg.h"
#include "account/saved_login.h"
#include "core/general_helpers.h"
#include "core/settings.h"
#include "net/interface2net.h"
#include "shell/frame_wnd.h"
#include "shell/message_box_dlg.h"
#include "shell/shell_globals.h"
#include "shell/ui_helpers.h"

namespace {

constexpr const wchar_t* kAddress = L"0,1,3";
constexpr const wchar_t* kPassword = L"0,1,6";
constexpr const wchar_t* kPrompt = L"0,1,0";
constexpr const wchar_t* kMainButton = L"0,4";
constexpr const wchar_t* kRegister = L"0,1,2";
constexpr const wchar_t* kForgot = L"0,1,5";

constexpr const wchar_t* kLogInText = L"确 定";
constexpr const wchar_t* kResendText = L"重新激活";
constexpr const wchar_t* kTransportFailed = L"登陆失败，请稍后再试。";
constexpr const wchar_t* kUnsendableText = L"邮箱地址或密码中有无法发送的字符";
// The address-error prompt leaves room at its end for the reset-page link.
const CString kAddressErrorText = CString(L"请输入正确的邮箱地址或到") + CString(L' ', 18);

int g_verifyCodeRefusals = 0;  // UI thread only
void (*g_finalHook)(CLoginDlg*) = nullptr;

RECT Rect(int l, int t, int r, int b) { return RECT{l, t, r, b}; }

// The web address of the reset page of the password service (msgs.ini [LogInfo] ResetPage).
CString ResetPageUrl() {
  CString page;
  if (ReadIniString(L"LogInfo", GetMsgsIniPath(), page, L"ResetPage")) return page;
  CString host;
  if (!ReadIniString(L"Url", GetMsgsIniPath(), host, L"host")) return CString();
  CString port;
  CString url = L"http://" + host;
  if (ReadIniString(L"Url", GetMsgsIniPath(), port, L"port")) url += L":" + port;
  return url + L"/forget/index";
}

}  // namespace

// ---- the worker ----

void LoginWorkerProc(LoginJob& job) {
  CInterface2Net* net = CInterface2Net::GetInstance();
  if (!net) {
    job.transportFailed = true;
    job.errorText = kTransportFailed;
    return;
  }
  CString body, url, reply;
  switch (job.job) {
    case 0: {
      int built = job.qq ? net->BuildQQLoginRequest(body, url, job.password, job.address)
                         : net->BuildLoginRequest(body, url, job.address, job.password);
      if (!built) {
        job.errorText = kUnsendableText;
        return;
      }
      if (!net->SendServerRequest(body, url, reply, false)) {
        job.transportFailed = true;
        job.errorText = kTransportFailed;
        return;
      }
      job.reply = reply;
      job.result = 1;  // received; the UI thread judges the reply
      return;
    }
    case 1:
      if (!net->BuildResetPassWordRequest(job.address, body, url)) {
        job.errorText = kUnsendableText;
        return;
      }
      if (!net->SendServerRequest(body, url, reply, false)) reply.Empty();
      job.result = net->ParseResetPassWordReply(job.errorText, reply);
      return;
    case 2: {
      if (!net->BuildResetEmailRequest(job.address, body, url)) {
        job.errorText = kUnsendableText;
        return;
      }
      if (!net->SendServerRequest(body, url, reply, false)) {
        job.transportFailed = true;
        job.errorText = kTransportFailed;
        return;
      }
      int code = 0;
      job.result = net->ParseResetEmailReply(job.errorText, reply, code);
      return;
    }
    default: return;
  }
}

// ---- CLoginDlg ----

CLoginDlg::CLoginDlg() : m_nFailures(5 * g_verifyCodeRefusals), m_strComputerName(LocalComputerName()) {}

int CLoginDlg::VerifyCodeRefusals() { return g_verifyCodeRefusals; }
void CLoginDlg::ResetVerifyCodeRefusals() { g_verifyCodeRefusals = 0; }
void CLoginDlg::SetFinalHook(void (*hook)(CLoginDlg*)) { g_finalHook = hook; }

DuiLib::CControlUI* CLoginDlg::Path(LPCTSTR path) const { return FindControlByPath(m_pRoot, path); }

template <typename Step>
bool CLoginDlg::WhileOpen(Step step) {
  ++m_nModalDepth;
  step();
  --m_nModalDepth;
  if (m_bWindowGone && m_nModalDepth == 0) {
    delete this;
    return false;
  }
  return !m_bWindowGone;
}

bool CLoginDlg::ShowDlg(HWND parent) {
  m_hParent = parent;
  if (!Create(parent, L"Login", WS_POPUP, 0)) return false;
  CenterWindow();
  ShowWindow(true);
  LoadSavedLogin();
  return true;
}

int CLoginDlg::LoadSavedLogin() {
  LoadedLogin loaded;
  if (!LoadLoginInfo(m_strComputerName, loaded)) return 0;
  m_bLoading = true;
  if (auto* address = Path(kAddress)) address->SetText(loaded.userName);
  m_strRemembered = loaded.userName;
  if (!loaded.hasRecord) {
    m_bLoading = false;
    return 0;
  }
  SelectOption(m_pm.FindControl(L"savePwd"), true);
  m_bQQ = loaded.record.qq ? 1 : 0;
  if (auto* address = Path(kAddress)) address->SetText(loaded.record.address);
  if (auto* password = Path(kPassword)) password->SetText(loaded.record.password);
  m_strRemembered = loaded.record.address;
  if (loaded.autoLogin) SelectOption(m_pm.FindControl(L"autoLogin"), true);
  m_bLoading = false;
  if (m_bLoginAtOnce) return OnLogin();
  return 1;
}

void CLoginDlg::ShowError(const CString& text, bool hideResetLink) {
  ShowPromptText(text, false, Path(kPrompt));
  if (hideResetLink) SetVisibleIf(m_pm.FindControl(L"marlitwang"), false);
}

void CLoginDlg::HidePrompt() {
  SetVisibleIf(Path(kPrompt), false);
  SetVisibleIf(m_pm.FindControl(L"marlitwang"), false);
}

int CLoginDlg::OnLogin() {
  if (m_worker.IsRunning()) return 0;  // one request at a time
  m_strAddress = ControlText(Path(kAddress));
  m_strPassword = ControlText(Path(kPassword));
  if (!m_bQQ) {
    if (m_strAddress.IsEmpty()) {
      ShowError(L"邮箱地址为空，请输入");
      return 0;
    }
    if (m_strPassword.IsEmpty()) {
      ShowError(L"请您输入密码后再登录");
      return 0;
    }
  }
  m_nJob = 0;
  StartWorker(0);
  return m_worker.IsRunning() ? 1 : 0;
}

void CLoginDlg::StartWorker(int job) {
  if (m_worker.IsRunning()) return;
  m_nJob = job;
  if (job != 0) m_strAddress = ControlText(Path(kAddress));
  if (job == 1) {
    CPageStyleMode::SetLayoutPos(&m_pm, Rect(130, 50, 215, 134), Rect(80, 130, 400, 180), m_pOverlay,
                                 L"正在往您的邮箱发送密码,请等待...");
  } else {
    CPageStyleMode::SetLayoutPos(&m_pm, Rect(130, 40, 215, 120), Rect(130, 120, 300, 200), m_pOverlay,
                                 job == 0 ? L"正在登录..." : L"正在发送邮箱验证，请等待...");
  }
  CPageStyleMode::ShowLoading(&m_pm, 1, m_pOverlay);
  auto work = std::make_shared<LoginJob>();
  work->job = job;
  work->address = m_strAddress;
  work->password = m_strPassword;
  work->qq = m_bQQ;
  m_worker.Start(m_hWnd, work, [](WorkerJob& j) { LoginWorkerProc(static_cast<LoginJob&>(j)); });
}

void CLoginDlg::ClearPassword() {
  if (auto* password = Path(kPassword)) password->SetText(L"");
}

CString CLoginDlg::GetEmailAddress() const { return m_strAddress; }

void CLoginDlg::SetQQIdentity(const CString& nickName, const CString& openId) {
  m_bLoading = true;
  m_bQQ = 1;
  if (auto* address = Path(kAddress)) address->SetText(nickName);
  if (auto* password = Path(kPassword)) password->SetText(openId);
  m_strRemembered = nickName;
  SelectOption(m_pm.FindControl(L"savePwd"), false);
  SelectOption(m_pm.FindControl(L"autoLogin"), false);
  m_bLoading = false;
}

void CLoginDlg::SaveLogin(bool savePassword, bool autoLogin) {
  SavedLoginRecord record;
  record.qq = m_bQQ;
  record.address = m_strAddress;
  record.password = m_strPassword;
  SaveLoginInfo(record, savePassword, autoLogin, m_strComputerName);
}

void CLoginDlg::OnWorkerResult(int) {
  std::shared_ptr<WorkerJob> finished = m_worker.Finish();
  if (m_pRoot) CPageStyleMode::ShowLoading(&m_pm, 0, m_pOverlay);
  auto* job = static_cast<LoginJob*>(finished.get());
  if (!job) return;

  int result = job->result;
  CString errorText = job->errorText;
  if (job->job == 0 && result == 1) {
    // The reply is judged here, so a dialog closed meanwhile never installs a user.
    result = 0;
    int code = 0;
    CInterface2Net* net = CInterface2Net::GetInstance();
    if (net && net->GetLoginFun_LogInInfo(errorText, job->address, job->reply, code)) result = 1;
    m_nErrorCode = code;
  } else if (job->job == 0) {
    m_nErrorCode = 0;
  }

  if (result == 1) {
    if (job->job == 2) {
      if (auto* button = Path(kMainButton)) button->SetText(kLogInText);
      ShowMailSentNotice(2);
      SetVisibleIf(Path(kPrompt), false);
      return;
    }
    if (job->job == 1) {
      ShowMailSentNotice(1);
      return;
    }
    CInterface2Net* net = CInterface2Net::GetInstance();
    if (!net || !net->IsLoggedIn()) return;
    ApplyLogIn(job->address, job->password);
    return;
  }

  if (job->job == 0 && m_nErrorCode == 3) {
    ShowWindow(false);
    bool checked = false;
    int answer = -1;
    if (!WhileOpen([&] {
          answer = ShowMessageBox(L"messagebox_prompt.png", L"邮箱未激活，请先激活邮箱", 1, checked, false, L"激 活",
                                  L"激 活", L"取消");
        }))
      return;
    if (answer == 0) {
      OpenResendBox();
      return;
    }
    ShowWindow(true);
    return;
  }

  ShowError(errorText, !(job->job == 2 && job->transportFailed));
  if (job->job != 0) return;
  ++m_nFailures;
  if (m_nFailures >= 5) AskVerifyCode();
}

void CLoginDlg::ApplyLogIn(const CString& address, const CString& password) {
  bool savePassword = IsOptionSelected(m_pm.FindControl(L"savePwd"));
  bool autoLogin = IsOptionSelected(m_pm.FindControl(L"autoLogin"));
  account_session::ApplyLogIn(GetMainFrame(), address, password, m_bQQ);
  SaveLogin(savePassword, autoLogin);
  Close();
  g_verifyCodeRefusals = 0;
}

bool CLoginDlg::AskVerifyCode() {
  ShowWindow(false);
  int answer = 0;
  if (!WhileOpen([&] { answer = CLogin_Yzm::Ask(m_hParent ? m_hParent : GetMainDialogHwnd()); })) return false;
  if (answer == 1) {
    g_verifyCodeRefusals = 0;
    ShowWindow(true);
    return true;
  }
  ++g_verifyCodeRefusals;
  Close();
  return false;
}

void CLoginDlg::ShowMailSentNotice(int job) {
  CString address = ControlText(Path(kAddress));
  CString text = job == 2 ? L"发送成功！请查看邮箱，激活帐号。" : L"发送成功！请查看邮箱，重设密码。";
  CString site;
  if (CEmailHelper::GetInstance()->GetMailSite(address, site)) {
    bool checked = false;
    int answer = -1;
    if (!WhileOpen([&] {
          answer =
              ShowMessageBox(L"messagebox_complete.png", text, 1, checked, false, L"跳转查收", L"跳转查收", L"取消");
        }))
      return;
    if (answer == 0) OpenWebAddress(site);
    return;
  }
  ShowPromptText(text, true, Path(kPrompt));
  SetVisibleIf(m_pm.FindControl(L"marlitwang"), false);
}

void CLoginDlg::OnForgotPassword() {
  CString address = ControlText(Path(kAddress));
  if (address.IsEmpty()) {
    ShowError(L"邮箱地址为空，请输入");
    return;
  }
  if (address.Find(L'@') < 0) {
    ShowError(kAddressErrorText, false);
    SetVisibleIf(m_pm.FindControl(L"marlitwang"), true);
    return;
  }
  StartWorker(1);
}

void CLoginDlg::OpenResendBox() {
  CString address = ControlText(Path(kAddress));
  HWND parent = m_hParent;
  Close();
  WhileOpen([&] { ::OpenResendBox(parent, address); });
}

void CLoginDlg::OpenRegistration() {
  auto* registration = new CRegisterDlg;
  if (!registration->ShowDlg(m_hParent)) delete registration;
  Close();
}

void CLoginDlg::OpenQQLogin() {
  ShowWindow(false);
  CString nickName, openId;
  if (!WhileOpen([&] { CQQ_LoginDlg::Ask(m_hParent, nickName, openId); })) return;
  ShowWindow(true);
  if (openId.IsEmpty()) return;
  SetQQIdentity(nickName, openId);
  OnLogin();
}

void CLoginDlg::Notify(DuiLib::TNotifyUI& msg) {
  DuiLib::CControlUI* sender = msg.pSender;
  if (!sender || !m_pRoot) return;
  CString name = sender->GetName();
  if (msg.sType == DUI_MSGTYPE_TIMER) {
    CPageStyleMode::OnTimerNotify(msg, m_pOverlay);
    return;
  }
  if (m_worker.IsRunning()) return;  // the overlay is up: the fields stay as the worker read them
  if (msg.sType == DUI_MSGTYPE_CLICK) {
    if (sender == Path(kMainButton)) {
      if (CString(sender->GetText()) == kResendText) StartWorker(2);
      else OnLogin();
    } else if (sender == Path(L"0,3") || sender == Path(L"0,0,1")) {
      Close();
    } else if (sender == Path(kRegister)) {
      OpenRegistration();
    } else if (sender == Path(kForgot)) {
      OnForgotPassword();
    } else if (name == L"qqLogin") {
      OpenQQLogin();
    } else if (name == L"marlitwang") {
      OpenWebAddress(ResetPageUrl());
      SetVisibleIf(Path(kPrompt), false);
    }
  } else if (msg.sType == DUI_MSGTYPE_RETURN) {
    bool haveAddress = !ControlText(Path(kAddress)).IsEmpty();
    bool havePassword = !ControlText(Path(kPassword)).IsEmpty();
    if (haveAddress && havePassword) {
      if (!OnLogin()) m_pm.SetNextTabControl();
    } else if (!haveAddress && havePassword) {
      m_pm.SetNextTabControl();
    }
  } else if (msg.sType == DUI_MSGTYPE_KILLFOCUS) {
    if (ControlText(Path(kPrompt)) != kAddressErrorText) {
      SetVisibleIf(Path(kPrompt), false);
      SetVisibleIf(m_pm.FindControl(L"marlitwang"), false);
    }
    if (sender == Path(kAddress)) m_strRemembered = ControlText(sender);
  } else if (msg.sType == DUI_MSGTYPE_SELECTCHANGED || msg.sType == L"selCheckBox") {
    if (name == L"savePwd" && !IsOptionSelected(sender)) SelectOption(m_pm.FindControl(L"autoLogin"), false);
    if (name == L"autoLogin" && IsOptionSelected(sender)) SelectOption(m_pm.FindControl(L"savePwd"), true);
  } else if (msg.sType == DUI_MSGTYPE_TEXTCHANGED && !m_bLoading) {
    if (sender == Path(kAddress)) {
      if (ControlText(sender) != m_strRemembered) {
        m_bLoading = true;
        ClearPassword();
        m_bLoading = false;
        SelectOption(m_pm.FindControl(L"savePwd"), false);
        SelectOption(m_pm.FindControl(L"autoLogin"), false);
        m_bQQ = 0;
      }
    } else if (sender == Path(kPassword)) {
      m_bQQ = 0;
    }
  }
}

LRESULT CLoginDlg::OnCreate() {
  CPageCallbackEx callback(&m_pm);
  m_pRoot = BuildDialogSkin(m_hWnd, m_pm, L"login.xml", this, &callback);
  m_pOverlay = callback.GetOverlay();
  return 0;
}

LRESULT CLoginDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE: return OnCreate();
    case WM_DESTROY: m_worker.Abandon(); break;
    case WM_NCHITTEST: return AccountHitTest(m_pm, m_hWnd, lParam);
    case WM_KEYDOWN:
      if (wParam == VK_TAB) m_pm.SetNextTabControl();
      else if (wParam == VK_RETURN && !m_worker.IsRunning()) OnLogin();
      return 0;
    case WM_QX_THREAD_RESULT: OnWorkerResult(static_cast<int>(wParam)); return 0;
    default: break;
  }
  LRESULT result = 0;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CLoginDlg::OnFinalMessage(HWND) {
  m_worker.Abandon();
  if (g_finalHook) g_finalHook(this);
  m_bWindowGone = true;
  if (m_nModalDepth == 0) delete this;
}
