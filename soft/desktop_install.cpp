#include "soft/desktop_install.h"

#include "net/interface2net.h"
#include "shell/frame_wnd.h"
#include "shell/shell_globals.h"
#include "shell/shell_peers.h"
#include "soft/own_soft_tab_page.h"
#include "soft/reg_info_manager.h"
#include "soft/reg_watch_hook.h"
#include "soft/ui_thread_post.h"
#include "shell/qxdeskhive_dlg.h"

void InstallOwnSoftPage() {
  InstallDetectionRules();
  ShellPeers().setInstallerWatchHost = [](CQXDeskhive_WndDlg* host) {
    OpenUiThreadChannel();  // download threads reach the UI thread through it
    CRegWatchHook::GetInstance()->SetHostWindow(host ? host->GetSafeHwnd() : nullptr);
  };
  ShellPeers().deleteRegWatchHook = [] {
    CRegWatchHook::DeleteInstance();
    CloseUiThreadChannel();
  };
  ShellPeers().createPage[kOwnSoftTab] = [](CDeskhive_FrameWnd* frame) -> CTabPageBase* {
    return new COwnSoft_TabPage(frame);
  };
  // The host dialog moving and the frame's close button close the tools panel (only hidden while
  // a tool downloads).
  ShellPeers().closeUserToolDlg = [](CTabPageBase* ownSoftPage) {
    auto* page = dynamic_cast<COwnSoft_TabPage*>(ownSoftPage);
    if (page) page->CloseUserToolDlg();
    return page != nullptr;
  };
  ShellPeers().loadSoftCategoryListFile = [] {
    CInterface2Net* net = CInterface2Net::GetInstance();
    CDeskhive_FrameWnd* frame = GetMainFrame();
    auto* page = frame ? dynamic_cast<COwnSoft_TabPage*>(frame->GetPage(kOwnSoftTab)) : nullptr;
    if (net && page) net->LoadSoftCategoryListFile(page, frame->GetRequestManager());
  };
}
