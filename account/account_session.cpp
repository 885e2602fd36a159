#include "account/account_session.h"

#include "account/account_peers.h"
#include "account/login_dlg.h"
#include "net/interface2net.h"
#include "shell/shell_peers.h"
#include "shell/frame_wnd.h"

namespace account_session {
namespace {

PopupHooks& Hooks() {
  static PopupHooks hooks;
  return hooks;
}

}  // namespace

void SetPopupHooks(PopupHooks hooks) { Hooks() = std::move(hooks); }

void ApplyLogIn(CDeskhive_FrameWnd* frame, const CString& address, const CString& password, int qq) {
  CInterface2Net* net = CInterface2Net::GetInstance();
  auto user = net ? net->GetLoginUserInfo() : nullptr;
  if (!user) return;
  if (frame) {
    frame->SetLoginState(true);
    frame->ShowAccountName(user->GetNickName());
  }
  if (Hooks().takeUser) Hooks().takeUser(address, password, qq);
}

void LogOut(CDeskhive_FrameWnd* frame) {
  if (Hooks().dropUser) Hooks().dropUser();
  if (CInterface2Net* net = CInterface2Net::GetInstance()) net->Logout();
  if (frame) {
    frame->SetLoginState(false);
    frame->ShowAccountName(CString());
  }
}

void ShowFreshLoginDlg(CDeskhive_FrameWnd* frame) {
  if (frame) frame->ShowLoginDlg(false);
  else if (ShellPeers().showLoginDlg) ShellPeers().showLoginDlg(nullptr, false);
  if (CLoginDlg* dialog = CurrentLoginDlg()) dialog->ClearPassword();
}

void ShowNickName(CDeskhive_FrameWnd* frame, const CString& nickName) {
  if (frame) frame->ShowAccountName(nickName);
}

}  // namespace account_session
