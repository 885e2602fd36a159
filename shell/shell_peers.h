#pragma once
// What the other parts of the program plug into the shell. The shell calls each peer where the
// program's flow needs it; a peer that is not installed does nothing (and a page factory that is
// not installed gives the shell's placeholder page). The program installs its peers before the
// host dialog runs; tests install fakes.

#include <functional>

#include "mfc/cstring.h"
#include "win32/types.h"

class CWnd;
class CTabPageBase;
class CDeskhive_FrameWnd;
class CQXDeskhive_WndDlg;

// The five tab pages in the order of the tab layout "switch".
enum TabPageIndex {
  kOwnSoftTab = 0,
  kUserFileTab = 1,
  kQuestionTab = 2,
  kNewsTab = 3,
  kSoftDownLoadTab = 4,
  kTabCount = 5
};

struct CShellPeers {
  using PageFactory = std::function<CTabPageBase*(CDeskhive_FrameWnd* owner)>;
  PageFactory createPage[kTabCount];

  // The cached catalogue file for the own-software page, loaded by the start-up work.
  std::function<void()> loadSoftCategoryListFile;
  // Pushed news: start polling with the host dialog; delete the operator at shutdown.
  std::function<void(CQXDeskhive_WndDlg* host)> startNewsPolling;
  std::function<void()> deletePushNewsOpr;
  // Installer watch: its host window; deletion at shutdown.
  std::function<void(CQXDeskhive_WndDlg* host)> setInstallerWatchHost;
  std::function<void()> deleteRegWatchHook;
  // The log-in dialog (created once, kept), its e-mail helper, and the user-info popup.
  std::function<void(CDeskhive_FrameWnd* frame, bool autoLogin)> showLoginDlg;
  std::function<void()> deleteEmailHelper;
  std::function<void(CDeskhive_FrameWnd* frame)> createUserInfoPopup;
  // Dialogs opened from the title bar and the tray.
  std::function<void()> showSettingsDlg;
  std::function<void()> showFeedbackDlg;
  // Page operations beyond the tab-page base: the own-software page's tools panel (true when it
  // closed), the cloud page's download popup, the question page's search.
  std::function<bool(CTabPageBase* ownSoftPage)> closeUserToolDlg;
  std::function<void(CTabPageBase* userFilePage)> hideCloudDownloadPopup;
  std::function<void(CTabPageBase* questionPage)> runQuestionSearch;
  // The download tab rebuilds its current second-level page (clear, then build).
  std::function<void(CTabPageBase* downloadPage)> rebuildDownloadPage;
  // The logged-in user's texts are cleared on log-out.
  std::function<void()> clearLoginUserTexts;
  // The logged-in state changed (CDeskhive_FrameWnd::SetLoginState), called first, before the
  // cloud page loads or is reset. On true CInterface2Net::GetLoginUserInfo holds the new user's
  // record (object-store keys, bucket, folder); on false the user logged out and the keys are
  // about to be cleared.
  std::function<void(bool loggedIn)> loginStateChanged;
  // True while the cloud files worker holds upload, download or delete jobs: log-out and the
  // password change wait for it.
  std::function<bool()> isCloudWorkerBusy;
  // The account dialogs' workers are joined; at shutdown, before the server interface goes.
  std::function<void()> stopAccountWorkers;
};

CShellPeers& ShellPeers();
