#include "userfiles/user_files_install.h"

#include "shell/shell_peers.h"
#include "userfiles/user_file_tab_page.h"

void InstallUserFilesPage() {
  ShellPeers().createPage[kUserFileTab] = [](CDeskhive_FrameWnd* frame) -> CTabPageBase* {
    return new CUserFile_TabPage(frame);
  };
  ShellPeers().hideCloudDownloadPopup = [](CTabPageBase* page) {
    if (auto* cloud = dynamic_cast<CUserFile_TabPage*>(page)) cloud->HideDownloadPopup();
  };
}
