#include "account/modify_pwd_dlg.h"

#include "account/account_dialog.h"
#include "account/account_session.h"
#include "account/saved_login.h"
#include "net/interface2net.h"
#include "shell/frame_wnd.h"
#include "shell/message_box_dlg.h"
#include "shell/shell_globals.h"
#include "shell/ui_helpers.h"

namespace {

const wchar_t* const kFieldPaths[7] = {L"0,1,4", L"0,1,6", L"0,1,2", L"0,3", L"0,2", L"0,0,1", L"0,1,0"};
enum Field { kNew = 0, kRepeat, kOld, kSubmit, kClose, kCaptionClose, kPrompt };
constexpr const wchar_t* kShortPassword = L"密码不能小于6个字符";
constexpr const wchar_t* kPasswordsDiffer = L"密码输入不一致";

}  // namespace

UINT CModifyPwdDlg::RunModal(HWND parent) {
  if (!Create(parent, L"ModifyPwd", WS_POPUP, 0)) return 0;
  CenterWindow();
  return ShowModal();
}

DuiLib::CControlUI* CModifyPwdDlg::GetField(int number) const {
  return number >= 0 && number < 7 ? FindControlByPath(m_pRoot, kFieldPaths[number]) : nullptr;
}

void CModifyPwdDlg::ShowPrompt(const CString& text) {
  if (!text.IsEmpty()) ShowPromptText(text, false, GetField(kPrompt));
}

int CModifyPwdDlg::ValidateNew() {
  CString fresh = ControlText(GetField(kNew));
  CString repeat = ControlText(GetField(kRepeat));
  if (fresh.GetLength() < 6 || repeat.GetLength() < 6) {
    ShowPrompt(kShortPassword);
    return 0;
  }
  if (fresh != repeat) {
    ShowPrompt(kPasswordsDiffer);
    return 0;
  }
  return 1;
}

int CModifyPwdDlg::Submit() {
  if (!ValidateNew()) return 0;
  if (ControlText(GetField(kOld)) != m_strPassword) {
    ShowPrompt(L"原始密码输入有误，请确认无误后再试！");
    return 0;
  }
  CInterface2Net* net = CInterface2Net::GetInstance();
  CString body, url, reply, text;
  bool accepted = false;
  if (!net || !net->BuildUpdateUserInfoRequest(m_strPassword, ControlText(GetField(kNew)), m_strNickName, body, url)) {
    text = L"密码中有无法发送的字符";
  } else if (!net->SendServerRequest(body, url, reply, false)) {
    text = L"服务器请求失败!";
  } else if (net->ParseStatusReply(text, reply)) {
    accepted = true;
    text = L"密码修改成功，请重新登录！";
    ShowWindow(false);
  }
  m_bChanged = accepted;
  bool checked = false;
  ShowMessageBox(L"messagebox_prompt.png", text, 0, checked, false, L"确 定", L"确 定", L"取 消");
  return 1;
}

void CModifyPwdDlg::SubmitAndFinish() {
  if (!Submit()) return;
  if (!m_bChanged) return;  // refused: the user stays signed in and can try again
  ForgetSavedPassword();
  account_session::LogOut(GetMainFrame());
  Close();  // the caller opens the log-in dialog when the modal loop has ended
}

void CModifyPwdDlg::Notify(DuiLib::TNotifyUI& msg) {
  DuiLib::CControlUI* sender = msg.pSender;
  if (!sender) return;
  if (msg.sType == DUI_MSGTYPE_CLICK) {
    if (sender == GetField(kSubmit)) SubmitAndFinish();
    else if (sender == GetField(kClose) || sender == GetField(kCaptionClose)) Close();
  } else if (msg.sType == DUI_MSGTYPE_RETURN) {
    SubmitAndFinish();
  } else if (msg.sType == DUI_MSGTYPE_KILLFOCUS) {
    CString fresh = ControlText(GetField(kNew));
    CString repeat = ControlText(GetField(kRepeat));
    if (sender == GetField(kNew)) {
      if (!repeat.IsEmpty()) {
        if (fresh != repeat) ShowPrompt(kPasswordsDiffer);
      } else if (fresh.GetLength() < 6) {
        ShowPrompt(kShortPassword);
      }
    } else if (sender == GetField(kRepeat)) {
      if (!fresh.IsEmpty()) {
        if (fresh != repeat) ShowPrompt(kPasswordsDiffer);
      } else if (repeat.GetLength() < 6) {
        ShowPrompt(kShortPassword);
      }
    }
  }
}

LRESULT CModifyPwdDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE: m_pRoot = BuildDialogSkin(m_hWnd, m_pm, L"modifypwd.xml", this); return 0;
    case WM_NCHITTEST: return AccountHitTest(m_pm, m_hWnd, lParam);
    case WM_KEYDOWN:
      if (wParam == VK_TAB) {
        m_pm.SetNextTabControl();
        return 0;
      }
      if (wParam == VK_RETURN) {
        SubmitAndFinish();
        return 0;
      }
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

void CModifyPwdDlg::OnFinalMessage(HWND) {}  // owned by its creator
