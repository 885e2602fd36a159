// Program entry: the window system starts, then the framework runs the application object.

#include "account/account_peers.h"
#include "app/desktop_tour.h"
#include "app/screenshot_tour.h"
#include "gui/gui.h"
#include "mfc/afxwin.h"
#include "pages/pages_install.h"
#include "shell/feedback_dlg.h"
#include "shell/qxdeskhive_app.h"
#include "shell/shell_globals.h"
#include "shell/shell_peers.h"
#include "shell/sys_setting_dlg.h"
#include "soft/desktop_install.h"
#include "soft/soft_download_tab_page.h"
#include "userfiles/user_files_install.h"

// The one application object, constructed before main runs.
CQXDeskhive_WndApp theApp;

int main(int argc, char** argv) {
  gui::Initialize(argc, argv);
  InstallSysSettingDlg();
  InstallOwnSoftPage();
  InstallSoftDownloadPage();
  InstallAccountPeers();
  InstallUserFilesPage();
  ShellPeers().showFeedbackDlg = [] { CFeedbackDlg::ShowDlg(GetMainDialogHwnd()); };
  InstallInfoPages();
  ArmScreenshotTour();
  ArmDesktopTour();
  int exitCode = AfxWinMain(argc, argv);
  gui::Finish();
  return exitCode;
}
