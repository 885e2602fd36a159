#include "account/register_dlg.h"

#include <string>

#include "account/email_helper.h"
#include "duilib/ui_rand_input.h"
#include "net/interface2net.h"
#include "net/request_json.h"
#include "shell/message_box_dlg.h"
#include "shell/shell_globals.h"
#include "shell/ui_helpers.h"

namespace {

const wchar_t* const kFieldPaths[10] = {L"0,1,1", L"0,1,3", L"0,1,5", L"0,1,7",  L"0,3",
                                        L"0,2",   L"0,0,1", L"0,1,9", L"0,1,10", L"0,1,11"};
enum Field { kAddress = 0, kPassword, kConfirm, kNick, kSubmit, kClose, kCaptionClose, kCode, kPicture, kPrompt };

constexpr const wchar_t* kBadAddress = L"请输入有效的邮箱";
constexpr const wchar_t* kShortPassword = L"密码不能小于6个字符";
constexpr const wchar_t* kPasswordsDiffer = L"密码输入不一致";
constexpr const wchar_t* kLongNick = L"昵称不能超过14个英文或7个中文";
constexpr const wchar_t* kBadCode = L"验证码错误";
constexpr const wchar_t* kTransportFailed = L"服务器连接失败，请重试！";
constexpr const wchar_t* kUnsendable = L"邮箱、密码或昵称中有无法发送的字符";

void Tell(const CString& icon, const CString& text) {
  bool checked = false;
  ShowMessageBox(icon, text, 0, checked, false, L"确 定", L"确 定", L"取 消");
}

}  // namespace

bool IsNickNameShortEnough(const CString& nickName) {
  std::string ansi;
  return proto::ToAnsiStrict(nickName, ansi) && ansi.size() < 15;
}

void RegisterWorkerProc(RegisterJob& job) {
  CInterface2Net* net = CInterface2Net::GetInstance();
  if (!net) {
    job.errorText = kTransportFailed;
    return;
  }
  CString nick = job.nickName;
  if (nick.IsEmpty()) {
    int at = job.address.Find(L'@');
    nick = at >= 0 ? job.address.Left(at) : job.address;
  }
  CString body, url, reply;
  if (!net->BuildRegisterRequest(nick, job.password, job.address, body, url)) {
    job.errorText = kUnsendable;
    return;
  }
  if (!net->SendServerRequest(body, url, reply, false)) {
    job.errorText = kTransportFailed;
    return;
  }
  job.result = net->ParseRegisterReply(job.errorText, reply, job.code);
}

// ---- CRegisterDlg ----

bool CRegisterDlg::ShowDlg(HWND parent) {
  if (!Create(parent, L"Register", WS_POPUP, 0)) return false;
  CenterWindow();
  ShowWindow(true);
  return true;
}

DuiLib::CControlUI* CRegisterDlg::GetField(int number) const {
  return number >= 0 && number < 10 ? FindControlByPath(m_pRoot, kFieldPaths[number]) : nullptr;
}

void CRegisterDlg::NewVerifyCode() {
  DuiLib::CControlUI* control = GetField(kPicture);
  auto* picture = control ? static_cast<DuiLib::CStatic_RandInput*>(control->GetInterface(DUI_CTR_RANDINPUT)) : nullptr;
  if (!picture) return;
  picture->ReCal_RandInput();
  m_strCode = picture->GetText();
}

void CRegisterDlg::ShowFieldError(const CString& text) {
  if (text.IsEmpty()) SetVisibleIf(GetField(kPrompt), false);
  else ShowPromptText(text, false, GetField(kPrompt));
}

int CRegisterDlg::ValidateAll() {
  const wchar_t* failure = nullptr;
  CString password = ControlText(GetField(kPassword));
  if (!CEmailHelper::GetInstance()->CheckAddress(ControlText(GetField(kAddress)))) failure = kBadAddress;
  else if (password.GetLength() < 6) failure = kShortPassword;
  else if (ControlText(GetField(kConfirm)) != password) failure = kPasswordsDiffer;
  else if (m_strCode.IsEmpty() || ControlText(GetField(kCode)) != m_strCode) failure = kBadCode;
  if (!failure) return 1;
  NewVerifyCode();
  ShowFieldError(failure);
  return 0;
}

void CRegisterDlg::Submit() {
  if (m_worker.IsRunning() || !ValidateAll()) return;
  m_nJob = 0;
  CPageStyleMode::SetLayoutPos(&m_pm, RECT{130, 50, 215, 134}, RECT{100, 130, 300, 180}, m_pOverlay,
                               L"正在发送邮箱验证，请等待...");
  CPageStyleMode::ShowLoading(&m_pm, 1, m_pOverlay);
  auto job = std::make_shared<RegisterJob>();
  job->address = ControlText(GetField(kAddress));
  job->password = ControlText(GetField(kPassword));
  job->nickName = ControlText(GetField(kNick));
  m_strAddress = job->address;
  m_worker.Start(m_hWnd, job, [](WorkerJob& j) { RegisterWorkerProc(static_cast<RegisterJob&>(j)); });
}

void CRegisterDlg::OnWorkerResult() {
  std::shared_ptr<WorkerJob> finished = m_worker.Finish();
  CPageStyleMode::ShowLoading(&m_pm, 0, m_pOverlay);
  auto* job = static_cast<RegisterJob*>(finished.get());
  if (!job) return;
  if (job->result == 1) {
    ShowSentNotice();
    return;
  }
  // The address is registered but not yet activated: the server sent the mail again.
  if (job->code == 2 || job->code == 3) {
    ShowSentNotice();
    return;
  }
  ShowFieldError(job->errorText);
  NewVerifyCode();
  if (auto* code = GetField(kCode)) code->SetText(L"");
}

void CRegisterDlg::ShowSentNotice() {
  ShowWindow(false);
  CString message;
  message.Format(L"验证信息已发送，请及时查收邮箱 %s, ", static_cast<LPCTSTR>(m_strAddress));
  ++m_nModalDepth;
  {
    CReSendEmailBox box(message, m_strAddress);
    box.ShowBox(true, GetMainDialogHwnd(), false);
  }
  --m_nModalDepth;
  if (m_bWindowGone) {
    if (m_nModalDepth == 0) delete this;
    return;
  }
  Close();  // it is never shown again
}

void CRegisterDlg::OnFieldLostFocus(DuiLib::CControlUI* field) {
  CString password = ControlText(GetField(kPassword));
  CString confirm = ControlText(GetField(kConfirm));
  if (field == GetField(kAddress)) {
    ShowFieldError(CEmailHelper::GetInstance()->CheckAddress(ControlText(field)) ? L"" : kBadAddress);
  } else if (field == GetField(kPassword) || field == GetField(kConfirm)) {
    if (ControlText(field).GetLength() <= 5) ShowFieldError(kShortPassword);
    else if (password == confirm) ShowFieldError(L"");
    else if (!confirm.IsEmpty()) ShowFieldError(kPasswordsDiffer);
  } else if (field == GetField(kNick)) {
    ShowFieldError(IsNickNameShortEnough(ControlText(field)) ? L"" : kLongNick);
  } else if (field == GetField(kCode)) {
    if (ControlText(field) != m_strCode) {
      NewVerifyCode();
      ShowFieldError(kBadCode);
    } else {
      ShowFieldError(L"");
    }
  }
}

void CRegisterDlg::Notify(DuiLib::TNotifyUI& msg) {
  DuiLib::CControlUI* sender = msg.pSender;
  if (!sender || !m_pRoot) return;
  if (msg.sType == DUI_MSGTYPE_TIMER) {
    CPageStyleMode::OnTimerNotify(msg, m_pOverlay);
    return;
  }
  if (m_worker.IsRunning()) return;
  if (msg.sType == DUI_MSGTYPE_CLICK) {
    if (sender == GetField(kSubmit)) Submit();
    else if (sender == GetField(kClose) || sender == GetField(kCaptionClose)) Close();
    else if (sender == GetField(kPicture)) NewVerifyCode();
  } else if (msg.sType == DUI_MSGTYPE_RETURN) {
    m_pm.SetNextTabControl();
  } else if (msg.sType == DUI_MSGTYPE_KILLFOCUS) {
    OnFieldLostFocus(sender);
  }
}

LRESULT CRegisterDlg::OnCreate() {
  CPageCallbackEx callback(&m_pm);
  m_pRoot = BuildDialogSkin(m_hWnd, m_pm, L"register.xml", this, &callback);
  m_pOverlay = callback.GetOverlay();
  AfterCreate();
  return 0;
}

void CRegisterDlg::AfterCreate() {
  m_pm.ReSize_AllControl();
  NewVerifyCode();
}

void CRegisterDlg::OnPictureClick(POINT pt) {
  DuiLib::CControlUI* picture = GetField(kPicture);
  if (!picture) return;
  RECT rc = picture->GetPos();
  if (::PtInRect(&rc, pt)) NewVerifyCode();
}

LRESULT CRegisterDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE: return OnCreate();
    case WM_DESTROY: m_worker.Abandon(); break;
    case WM_NCHITTEST: return AccountHitTest(m_pm, m_hWnd, lParam);
    case WM_KEYDOWN:
      if (wParam == VK_TAB) {
        m_pm.SetNextTabControl();
        return 0;
      }
      if (wParam == VK_RETURN) {
        if (!m_worker.IsRunning()) Submit();
        return 0;
      }
      break;
    case WM_LBUTTONDOWN: OnPictureClick(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); break;
    case WM_QX_THREAD_RESULT: OnWorkerResult(); return 0;
    default: break;
  }
  LRESULT result = 0;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CRegisterDlg::OnFinalMessage(HWND) {
  m_worker.Abandon();
  m_bWindowGone = true;
  if (m_nModalDepth == 0) delete this;
}

// ---- CReSendEmailBox ----

void CReSendEmailBox::ShowBox(bool success, HWND parent, bool resendAtOnce) {
  if (!Create(parent, L"ReSendEmailBox", WS_POPUP, 0)) return;
  CenterWindow();
  if (!resendAtOnce) ShowState(success, m_strMessage);
  else if (!success) Resend();
  if (!::IsWindow(m_hWnd)) return;
  m_bRunningModal = true;
  ShowModal();
  m_bRunningModal = false;
}

void CReSendEmailBox::ShowState(bool success, const CString& text) {
  if (success) {
    if (auto* info = m_pm.FindControl(L"info1")) info->SetText(text);
  } else {
    if (auto* info = m_pm.FindControl(L"info2")) info->SetText(text);
  }
  SetVisibleIf(m_pm.FindControl(L"successinfo"), success);
  SetVisibleIf(m_pm.FindControl(L"errorinfo"), !success);
}

int CReSendEmailBox::Resend() {
  CInterface2Net* net = CInterface2Net::GetInstance();
  CString body, url, reply;
  if (!net || !net->BuildResetEmailRequest(m_strAddress, body, url) || !net->SendServerRequest(body, url, reply, false))
    return 0;
  CString text;
  int code = 0;
  if (net->ParseResetEmailReply(text, reply, code)) {
    ShowState(true, text);
    if (code == 2) {
      Tell(L"messagebox_complete.png", L"邮箱已通过验证，请登录。");
      Close();
    } else {
      Tell(L"messagebox_complete.png", L"发送成功。");
    }
    return 1;
  }
  Tell(L"messagebox_complete.png", text);
  ShowState(false, text);
  return 0;
}

void CReSendEmailBox::Notify(DuiLib::TNotifyUI& msg) {
  if (msg.sType != DUI_MSGTYPE_CLICK || !msg.pSender) return;
  CString name = msg.pSender->GetName();
  if (name == L"RButton" || name == L"sysclose") {
    Close();
  } else if (name == L"LButton") {
    CString site;
    if (CEmailHelper::GetInstance()->GetMailSite(m_strAddress, site) && IsWebAddress(site)) OpenWebAddress(site);
    else Tell(L"messagebox_prompt.png", L"抱歉！软件检测不到您的邮箱，请自行查找。");
  } else if (name == L"resend") {
    Resend();
  }
}

LRESULT CReSendEmailBox::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE: m_pRoot = BuildDialogSkin(m_hWnd, m_pm, L"reregbox.xml", this); return 0;
    case WM_NCHITTEST: return AccountHitTest(m_pm, m_hWnd, lParam);
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        Close();
        return 0;
      }
      break;
    default: break;
  }
  LRESULT result = 0;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CReSendEmailBox::OnFinalMessage(HWND) {}  // its creator owns it

void OpenResendBox(HWND parent, const CString& address) {
  CString message;
  message.Format(L"验证信息已发送，请及时查收邮箱 %s, ", static_cast<LPCTSTR>(address));
  CReSendEmailBox box(message, address);
  box.ShowBox(false, parent, true);
}
