#include "account/account_peers.h"

#include "account/account_workers.h"
#include "account/email_helper.h"
#include "account/login_dlg.h"
#include "net/interface2net.h"
#include "shell/frame_wnd.h"
#include "shell/shell_globals.h"
#include "shell/shell_peers.h"

namespace {

CLoginDlg* g_pLoginDlg = nullptr;  // the open log-in dialog; UI thread

void ShowLoginDlg(CDeskhive_FrameWnd* frame, bool autoLogin) {
  if (g_pLoginDlg && ::IsWindow(g_pLoginDlg->GetHWND())) {
    g_pLoginDlg->ShowWindow(true);
    return;
  }
  g_pLoginDlg = new CLoginDlg(frame);
  g_pLoginDlg->SetLoginAtOnce(autoLogin);
  CLoginDlg* dialog = g_pLoginDlg;
  if (!dialog->ShowDlg(GetMainDialogHwnd())) {
    g_pLoginDlg = nullptr;
    delete dialog;
  }
}

}  // namespace

void InstallAccountPeers() {
  CLoginDlg::SetFinalHook([](CLoginDlg* dialog) {
    if (g_pLoginDlg == dialog) g_pLoginDlg = nullptr;
  });
  CShellPeers& peers = ShellPeers();
  peers.showLoginDlg = ShowLoginDlg;
  peers.deleteEmailHelper = [] { CEmailHelper::DeleteInstance(); };
  peers.clearLoginUserTexts = [] {
    if (CInterface2Net* net = CInterface2Net::GetInstance()) net->ClearLoginUserInfo();
  };
  peers.stopAccountWorkers = [] { account_workers::JoinAll(); };
}
