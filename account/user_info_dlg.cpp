#include "account/user_info_dlg.h"

#include "account/account_dialog.h"
#include "account/account_session.h"
#include "account/modify_pwd_dlg.h"
#include "net/interface2net.h"
#include "shell/feedback_dlg.h"
#include "shell/frame_wnd.h"
#include "shell/message_box_dlg.h"
#include "shell/shell_globals.h"
#include "shell/shell_peers.h"
#include "shell/ui_helpers.h"

namespace {

constexpr const wchar_t* kLogOut = L"0,5";
constexpr const wchar_t* kPoints = L"0,6";
constexpr const wchar_t* kChangePassword = L"0,8";

CString LocalPart(const CString& address) {
  int at = address.Find(L'@');
  return at >= 0 ? address.Left(at) : address;
}

}  // namespace

bool CUserInfoDlg::CreateDlg(HWND parent, CDeskhive_FrameWnd* frame) {
  if (!Create(parent, L"UserInfo", WS_POPUP, 0)) return false;
  UpdateInfo();
  ShowWindow(false, false);
  SetUserInfoPopupShown(false);
  if (frame) frame->SetUserInfoPopup(this);
  return true;
}

void CUserInfoDlg::SetUser(const CString& address, const CString& password, int qq) {
  CloseNicknameEdit();  // an edit begun for the previous user is dropped
  if (IsWindowVisible(m_hWnd)) ShowWindow(false, false);
  SetUserInfoPopupShown(false);
  m_strAddress = address;
  m_strPassword = password;
  m_bQQ = qq;
  UpdateInfo();
}

void CUserInfoDlg::DropUser() {
  CloseNicknameEdit();
  m_strPassword.Empty();
  m_strAddress.Empty();
  m_bQQ = 0;
  if (::IsWindow(m_hWnd)) {
    ::KillTimer(m_hWnd, TIMER_QX_USERINFO_TRACK);
    ShowWindow(false, false);
  }
  SetUserInfoPopupShown(false);
}

void CUserInfoDlg::UpdateInfo() {
  if (!::IsWindow(m_hWnd)) return;
  ::SetWindowPos(m_hWnd, nullptr, m_rcAnchor.left + 20, m_rcAnchor.top - 10, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  CInterface2Net* net = CInterface2Net::GetInstance();
  auto user = net ? net->GetLoginUserInfo() : nullptr;
  if (!user) return;
  if (auto* nick = m_pm.FindControl(L"NcName")) nick->SetText(user->GetNickName());
  if (auto* mail = m_pm.FindControl(L"EMail")) mail->SetText(user->GetLoginName());
  CString points;
  points.Format(L"%d", static_cast<int>(user->GetPoints()));
  if (auto* fraction = m_pm.FindControl(L"Fraction")) fraction->SetText(points);
  RefreshButtons();
}

void CUserInfoDlg::ShowPopup(bool hide) {
  if (hide) {
    SetUserInfoPopupShown(false);
    CommitNickname();
    ShowWindow(false, false);
    ::KillTimer(m_hWnd, TIMER_QX_USERINFO_HIDE);
    ::KillTimer(m_hWnd, TIMER_QX_USERINFO_TRACK);
    return;
  }
  SetUserInfoPopupShown(true);
  ShowWindow(true);  // shown as the frontmost window; losing the focus hides it again
  ::KillTimer(m_hWnd, TIMER_QX_USERINFO_SHOW);
  ::SetTimer(m_hWnd, TIMER_QX_USERINFO_TRACK, 200, &CUserInfoDlg::OnTimer);
}

void CUserInfoDlg::HideForDialog() {
  SetUserInfoPopupShown(false);
  CommitNickname();
  ShowWindow(false, false);
  ::KillTimer(m_hWnd, TIMER_QX_USERINFO_SHOW);
  ::KillTimer(m_hWnd, TIMER_QX_USERINFO_TRACK);
}

void CUserInfoDlg::RefreshButtons() {
  bool busy = ShellPeers().isCloudWorkerBusy && ShellPeers().isCloudWorkerBusy();
  if (auto* logout = FindControlByPath(m_pRoot, kLogOut)) logout->SetEnabled(!busy);
  if (auto* change = FindControlByPath(m_pRoot, kChangePassword)) change->SetEnabled(!busy && !m_bQQ);
}

bool CUserInfoDlg::IsEditing() const {
  DuiLib::CControlUI* edit = const_cast<CUserInfoDlg*>(this)->m_pm.FindControl(L"NcName_Edit");
  return edit && edit->IsVisible();
}

void CUserInfoDlg::OpenNicknameEdit() {
  DuiLib::CControlUI* label = m_pm.FindControl(L"NcName");
  auto* edit = static_cast<DuiLib::CEditUI*>(m_pm.FindControl(L"NcName_Edit"));
  if (!label || !edit) return;
  edit->SetText(label->GetText());
  edit->SetSel(0, -1);
  edit->SetVisible(true);
  m_pm.SetTimer(edit, TIMER_QX_USERINFO_HIDE, 200);
  label->SetVisible(false);
}

void CUserInfoDlg::CloseNicknameEdit() {
  DuiLib::CControlUI* edit = m_pm.FindControl(L"NcName_Edit");
  DuiLib::CControlUI* label = m_pm.FindControl(L"NcName");
  if (edit) {
    m_pm.KillTimer(edit, TIMER_QX_USERINFO_HIDE);
    edit->SetVisible(false);
  }
  if (label) label->SetVisible(true);
}

void CUserInfoDlg::CommitNickname() {
  if (!IsEditing() || m_bCommitting) return;
  m_bCommitting = true;  // the box below may take the focus: no second commit from its focus loss
  CString nick = ControlText(m_pm.FindControl(L"NcName_Edit"));
  if (nick.IsEmpty()) nick = LocalPart(m_strAddress);
  CInterface2Net* net = CInterface2Net::GetInstance();
  CString body, url, reply, text;
  bool accepted = false;
  if (!net || !net->BuildUpdateUserInfoRequest(m_strPassword, m_strPassword, nick, body, url)) {
    text = L"昵称中有无法发送的字符";
  } else if (!net->SendServerRequest(body, url, reply, false)) {
    text = L"服务器请求失败!";
  } else {
    accepted = net->ParseStatusReply(text, reply) == 1;
  }
  CloseNicknameEdit();
  if (accepted) {
    if (auto* label = m_pm.FindControl(L"NcName")) label->SetText(nick);
    if (auto user = net->GetLoginUserInfo()) user->SetNickName(nick);
    account_session::ShowNickName(GetMainFrame(), nick);
  } else {
    bool checked = false;
    ShowMessageBox(L"messagebox_prompt.png", text, 0, checked, false, L"确 定", L"确 定", L"取 消");
  }
  if (auto* label = m_pm.FindControl(L"NcName")) label->SetFocus();
  m_bCommitting = false;
}

bool CUserInfoDlg::OnLButtonDown(POINT pt) {
  DuiLib::CControlUI* label = m_pm.FindControl(L"NcName");
  DuiLib::CControlUI* edit = m_pm.FindControl(L"NcName_Edit");
  if (!label || !edit) return false;
  if (edit->IsVisible()) {
    RECT rc = edit->GetPos();
    if (::PtInRect(&rc, pt)) edit->SetFocus();
    else CommitNickname();
    return false;
  }
  RECT rc = label->GetPos();
  if (!::PtInRect(&rc, pt)) return false;
  OpenNicknameEdit();
  return true;
}

void CALLBACK CUserInfoDlg::OnTimer(HWND hwnd, UINT msg, UINT_PTR id, DWORD) {
  if (msg != WM_TIMER) return;
  auto* self =
      dynamic_cast<CUserInfoDlg*>(reinterpret_cast<DuiLib::CWindowWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
  if (!self) return;
  switch (id) {
    case TIMER_QX_USERINFO_SHOW:
      SetUserInfoPopupShown(true);
      self->ShowWindow(true);
      ::KillTimer(hwnd, TIMER_QX_USERINFO_SHOW);
      break;
    case TIMER_QX_USERINFO_HIDE:
      SetUserInfoPopupShown(false);
      self->CommitNickname();
      self->ShowWindow(false, false);
      ::KillTimer(hwnd, TIMER_QX_USERINFO_HIDE);
      break;
    case TIMER_QX_USERINFO_TRACK: self->RefreshButtons(); break;
    default: break;
  }
}

void CUserInfoDlg::Notify(DuiLib::TNotifyUI& msg) {
  DuiLib::CControlUI* sender = msg.pSender;
  if (!sender) return;
  if (msg.sType == DUI_MSGTYPE_RETURN) {
    CommitNickname();
  } else if (msg.sType == DUI_MSGTYPE_TIMER && CString(sender->GetName()) == L"NcName_Edit") {
    m_pm.KillTimer(sender, TIMER_QX_USERINFO_HIDE);
    sender->SetFocus();
  } else if (msg.sType == DUI_MSGTYPE_CLICK) {
    if (sender == FindControlByPath(m_pRoot, kLogOut)) {
      // Always signs out; the button is disabled while cloud jobs wait.
      SetUserInfoPopupShown(false);
      CloseNicknameEdit();
      ShowWindow(false, false);
      account_session::LogOut(GetMainFrame());
    } else if (sender == FindControlByPath(m_pRoot, kChangePassword)) {
      HideForDialog();
      CInterface2Net* net = CInterface2Net::GetInstance();
      auto user = net ? net->GetLoginUserInfo() : nullptr;
      if (!user || m_bQQ) return;
      CModifyPwdDlg dialog(user->GetNickName(), m_strPassword);
      dialog.RunModal(GetMainDialogHwnd());
      // After a change the log-in dialog opens once the change dialog has gone, above the frame.
      if (dialog.WasChanged()) account_session::ShowFreshLoginDlg(GetMainFrame());
    } else if (sender == FindControlByPath(m_pRoot, kPoints)) {
      SetUserInfoPopupShown(false);
      CommitNickname();
      ShowWindow(false, false);
      ::KillTimer(m_hWnd, TIMER_QX_USERINFO_SHOW);
      CFractionDlg::ShowDlg(GetMainDialogHwnd());
    }
  }
}

LRESULT CUserInfoDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE: m_pRoot = BuildDialogSkin(m_hWnd, m_pm, L"userinfo.xml", this); return 0;
    case WM_KILLFOCUS:
      if (!IsEditing() && IsUserInfoPopupShown()) ShowPopup(true);
      break;
    case WM_LBUTTONDOWN:
      if (!m_bQQ && OnLButtonDown(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) return 0;
      break;
    case WM_NCHITTEST: return AccountHitTest(m_pm, m_hWnd, lParam);
    case WM_DESTROY:
      for (UINT id : {TIMER_QX_USERINFO_SHOW, TIMER_QX_USERINFO_HIDE, TIMER_QX_USERINFO_TRACK}) ::KillTimer(m_hWnd, id);
      if (CDeskhive_FrameWnd* frame = GetMainFrame(); frame && frame->GetUserInfoPopup() == this)
        frame->SetUserInfoPopup(nullptr);
      break;
    default: break;
  }
  LRESULT result = 0;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CUserInfoDlg::OnFinalMessage(HWND) {}  // owned by the account peers
