#include "pages/pages_install.h"

#include "pages/news_tab_page.h"
#include "pages/push_news.h"
#include "pages/question_tab_page.h"
#include "shell/shell_peers.h"

void InstallInfoPages() {
  CShellPeers& peers = ShellPeers();
  peers.createPage[kQuestionTab] = [](CDeskhive_FrameWnd* frame) -> CTabPageBase* {
    return new CQuestion_TabPage(frame);
  };
  peers.createPage[kNewsTab] = [](CDeskhive_FrameWnd* frame) -> CTabPageBase* { return new CNews_TabPage(frame); };
  peers.startNewsPolling = [](CQXDeskhive_WndDlg* host) {
    CPushNewsOpr* opr = CPushNewsOpr::GetInstance();
    opr->SetHost(host);
    opr->ShowPendingNews();  // an empty reply: starts the polling
  };
  peers.deletePushNewsOpr = [] { CPushNewsOpr::DeleteInstance(); };
  peers.runQuestionSearch = [](CTabPageBase* page) {
    if (auto* questions = dynamic_cast<CQuestion_TabPage*>(page)) questions->Search();
  };
}
