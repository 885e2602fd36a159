/*
 * Fills three shell hooks with functions that capture nothing and find their page when called, so
 * they can be installed before any frame or page exists.
 */
#include "userfiles/user_files_install.h"

#include "shell/frame_wnd.h"
#include "shell/shell_globals.h"
#include "shell/shell_peers.h"
#include "userfiles/user_file_tab_page.h"

void InstallUserFilesPage() {
  ShellPeers().createPage[kUserFileTab] = [](CDeskhive_FrameWnd* frame) -> CTabPageBase* {
    return new CUserFile_TabPage(frame);
  };
  ShellPeers().hideCloudDownloadPopup = [](CTabPageBase* page) {
    // A null page or one of another type is ignored.
    if (auto* cloud = dynamic_cast<CUserFile_TabPage*>(page)) cloud->HideDownloadPopup();
  };
  // The user-info popup keeps log-out and the password change disabled while jobs wait.
  ShellPeers().isCloudWorkerBusy = [] {
    CDeskhive_FrameWnd* frame = GetMainFrame();
    auto* cloud = frame ? dynamic_cast<CUserFile_TabPage*>(frame->GetPage(kUserFileTab)) : nullptr;
    // A missing frame, page or worker counts as not busy.
    return cloud && cloud->Worker() && cloud->Worker()->IsBusy();
  };
}
