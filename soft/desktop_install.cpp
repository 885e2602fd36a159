#include "soft/desktop_install.h"

#include "net/interface2net.h"
#include "shell/frame_wnd.h"
#include "shell/shell_peers.h"
#include "soft/own_soft_tab_page.h"

namespace {
COwnSoft_TabPage* gOwnSoftPage = nullptr;  // UI thread: the page the frame made, until it goes
}

void InstallOwnSoftPage() {
  ShellPeers().createPage[kOwnSoftTab] = [](CDeskhive_FrameWnd* frame) -> CTabPageBase* {
    gOwnSoftPage = new COwnSoft_TabPage(frame);
    return gOwnSoftPage;
  };
  ShellPeers().loadSoftCategoryListFile = [] {
    CInterface2Net* net = CInterface2Net::GetInstance();
    if (!net || !gOwnSoftPage) return;
    CDeskhive_FrameWnd* frame = gOwnSoftPage->GetFrame();
    net->LoadSoftCategoryListFile(gOwnSoftPage, frame ? frame->GetRequestManager() : nullptr);
  };
}
