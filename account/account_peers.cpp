#include "account/account_peers.h"

#include <memory>

#include "account/account_session.h"
#include "account/account_workers.h"
#include "account/email_helper.h"
#include "account/login_dlg.h"
#include "account/user_info_dlg.h"
#include "net/interface2net.h"
#include "shell/frame_wnd.h"
#include "shell/shell_globals.h"
#include "shell/shell_peers.h"

namespace {

CLoginDlg* g_pLoginDlg = nullptr;           // the open log-in dialog; UI thread
std::unique_ptr<CUserInfoDlg> g_pUserInfo;  // the popup, for the life of the frame

void ShowLoginDlg(CDeskhive_FrameWnd*, bool autoLogin) {
  if (g_pLoginDlg && ::IsWindow(g_pLoginDlg->GetHWND())) {
    g_pLoginDlg->ShowWindow(true);
    return;
  }
  g_pLoginDlg = new CLoginDlg;
  g_pLoginDlg->SetLoginAtOnce(autoLogin);
  CLoginDlg* dialog = g_pLoginDlg;
  if (!dialog->ShowDlg(GetMainDialogHwnd())) {
    g_pLoginDlg = nullptr;
    delete dialog;
  }
}

void DestroyUserInfoPopup() {
  if (!g_pUserInfo) return;
  if (::IsWindow(g_pUserInfo->GetHWND())) ::DestroyWindow(g_pUserInfo->GetHWND());
  g_pUserInfo.reset();
}

void CreateUserInfoPopup(CDeskhive_FrameWnd* frame) {
  DestroyUserInfoPopup();
  RECT anchor{0, 0, 0, 0};
  auto popup = std::make_unique<CUserInfoDlg>(anchor);
  if (!popup->CreateDlg(GetMainDialogHwnd(), frame)) return;
  g_pUserInfo = std::move(popup);
}

}  // namespace

CLoginDlg* CurrentLoginDlg() { return g_pLoginDlg && ::IsWindow(g_pLoginDlg->GetHWND()) ? g_pLoginDlg : nullptr; }
CUserInfoDlg* CurrentUserInfoPopup() { return g_pUserInfo.get(); }

void InstallAccountPeers() {
  CLoginDlg::SetFinalHook([](CLoginDlg* dialog) {
    if (g_pLoginDlg == dialog) g_pLoginDlg = nullptr;
  });
  account_session::SetPopupHooks({
      [](const CString& address, const CString& password, int qq) {
        if (g_pUserInfo) g_pUserInfo->SetUser(address, password, qq);
      },
      [] {
        if (g_pUserInfo) g_pUserInfo->DropUser();
      },
  });
  CShellPeers& peers = ShellPeers();
  peers.showLoginDlg = ShowLoginDlg;
  peers.createUserInfoPopup = CreateUserInfoPopup;
  peers.deleteEmailHelper = [] {
    CEmailHelper::DeleteInstance();
    DestroyUserInfoPopup();
  };
  peers.clearLoginUserTexts = [] {
    if (CInterface2Net* net = CInterface2Net::GetInstance()) net->ClearLoginUserInfo();
  };
  peers.stopAccountWorkers = [] {
    // Open dialogs hand their waiting workers over as their windows go; then all are joined.
    for (LPCTSTR windowClass : {L"Login", L"Register"}) {
      for (int i = 0; i < 16; ++i) {
        HWND open = ::FindWindowW(windowClass, nullptr);
        if (!open || !::DestroyWindow(open)) break;
      }
    }
    account_workers::JoinAll();
  };
}
