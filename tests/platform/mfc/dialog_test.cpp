/*
 * Runs a modal dialog and an application object from start to end without a user. The dialog
 * drives itself: its initialisation posts a private message, whose handler posts a Return key and
 * then a close request. The recorded sequence shows that each one reached its handler in order.
 * The application test passes a command line in and gets an exit code back.
 */
#include <gtest/gtest.h>
#include <vector>

#include "mfc/afxwin.h"

namespace {

class HostDialog : public CDialog {
 public:
  std::vector<UINT> seen;
  bool sawPrivate = false;

 protected:
  BOOL OnInitDialog() override {
    seen.push_back(WM_INITDIALOG);
    ModifyStyle(WS_CAPTION, WS_CLIPCHILDREN | WS_MINIMIZEBOX | WS_SYSMENU);
    // Posted rather than sent, so it is handled by the modal loop after initialisation has
    // returned.
    PostMessage(3000, 7, 0);
    return TRUE;
  }
  bool OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override {
    if (message != 3000) return false;
    sawPrivate = wParam == 7;
    result = -1;
    PostMessage(WM_KEYDOWN, VK_RETURN, 0);  // Return is the dialog's OK, which this host ignores
    // Posted after the key, so OnOK is recorded before OnClose ends the dialog.
    PostMessage(WM_CLOSE, 0, 0);
    return true;
  }
  // Doesn't call the base class, so the dialog stays open until OnClose supplies the result 42.
  void OnOK() override { seen.push_back(IDOK); }
  void OnClose() override {
    seen.push_back(WM_CLOSE);
    EndDialog(42);
  }
};

}  // namespace

TEST(Dialog, RunsModallyWithInitPrivateMessagesAndEndsWithItsResult) {
  HostDialog dlg;
  dlg.SetInitialSize(870, 600);
  EXPECT_EQ(dlg.DoModal(), 42);
  EXPECT_TRUE(dlg.sawPrivate);
  EXPECT_EQ(dlg.seen, (std::vector<UINT>{WM_INITDIALOG, IDOK, WM_CLOSE}));
  EXPECT_EQ(dlg.m_hWnd, nullptr);  // the window is gone after the modal run
}

namespace {
class TestApp : public CWinApp {
 public:
  std::wstring args;
  BOOL InitInstance() override {
    args = m_lpCmdLine;
    return FALSE;  // the whole run happens inside InitInstance, as a dialog-based program does
  }
  int ExitInstance() override { return 5; }
};
}  // namespace

TEST(WinApp, PassesTheCommandLineAndEndsWhenInitInstanceDeclines) {
  // AfxWinMain receives only the arguments; it finds this object through the framework, so it must
  // be constructed first.
  TestApp app;
  char prog[] = "QXDeskhive_Wnd";
  char arg[] = "startup";
  char* argv[] = {prog, arg, nullptr};
  EXPECT_EQ(AfxWinMain(2, argv), 5);
  EXPECT_EQ(app.args, L"startup");
  EXPECT_EQ(AfxGetApp(), &app);
}
