#include "soft/desktop_install.h"

#include "net/interface2net.h"
#include "shell/frame_wnd.h"
#include "shell/shell_globals.h"
#include "shell/shell_peers.h"
#include "soft/own_soft_tab_page.h"
#include "soft/reg_info_manager.h"

void InstallOwnSoftPage() {
  InstallDetectionRules();
  ShellPeers().createPage[kOwnSoftTab] = [](CDeskhive_FrameWnd* frame) -> CTabPageBase* {
    return new COwnSoft_TabPage(frame);
  };
  ShellPeers().loadSoftCategoryListFile = [] {
    CInterface2Net* net = CInterface2Net::GetInstance();
    CDeskhive_FrameWnd* frame = GetMainFrame();
    auto* page = frame ? dynamic_cast<COwnSoft_TabPage*>(frame->GetPage(kOwnSoftTab)) : nullptr;
    if (net && page) net->LoadSoftCategoryListFile(page, frame->GetRequestManager());
  };
}
