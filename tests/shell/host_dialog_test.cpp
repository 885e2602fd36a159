#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/general_helpers.h"
#include "net/ui_hooks.h"
#include "shell/frame_wnd.h"
#include "shell/message_box_dlg.h"
#include "shell/ui_helpers.h"
#include "shell/qxdeskhive_app.h"
#include "shell/qxdeskhive_dlg.h"
#include "shell/shell_globals.h"
#include "shell/shell_peers.h"
#include "shell/tab_page_base.h"
#include "tests/shell/shell_test_env.h"
#include "tests/support/temp_home.h"
#include "win32/desktop_services.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> g_events;

class DestructionLoggingPage : public CTabPageBase {
 public:
  ~DestructionLoggingPage() override { g_events.push_back("page destroyed"); }
  void LoadPage() override {}
  void OnNotify(DuiLib::TNotifyUI&) override {}
};

// A desktop with a notification area: it records the tray icons added and removed.
class FakeDesktop : public win32::DesktopServices {
 public:
  bool AddTrayIcon(const win32::TrayIcon& icon) override {
    tips.push_back(icon.tip);
    ++shown;
    return true;
  }
  bool ModifyTrayIcon(const win32::TrayIcon&) override { return true; }
  bool DeleteTrayIcon(HWND, UINT) override {
    --shown;
    return true;
  }
  bool SetClipboardText(const std::wstring&) override { return false; }
  std::optional<std::wstring> ClipboardText() override { return std::nullopt; }
  std::optional<std::wstring> ChooseFolder(HWND, const std::wstring&, const std::wstring&) override {
    return std::nullopt;
  }
  std::vector<std::wstring> ChooseFiles(HWND, const std::wstring&, const std::vector<win32::FileFilter>&,
                                        const std::wstring&, bool, bool) override {
    return {};
  }
  int MessageBox(HWND, const std::wstring& text, const std::wstring&, UINT) override {
    boxes.push_back(text);
    return IDOK;
  }
  std::shared_ptr<win32::Image> FileTypeIcon(const std::wstring&, bool) override { return nullptr; }
  bool RegisterDropTarget(HWND, win32::DropTarget*) override { return true; }
  void RevokeDropTarget(HWND) override {}
  DWORD DoDragDrop(HWND, const win32::DragData&, DWORD) override { return 0; }

  std::vector<std::wstring> tips;
  std::vector<std::wstring> boxes;
  int shown = 0;
};

CQXDeskhive_WndApp& App() {
  static CQXDeskhive_WndApp app;
  return app;
}

class HostDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shelltest::UseProgramSkins();
    g_events.clear();
    App().m_args.clear();
    SetAppDirOverride(CString(appDir_.path().c_str()));
    qxtest::WriteFileBytes(appDir_.path() / "SoftInfo" / "msgs.ini", "[Url]\r\nhost=127.0.0.1\r\n");
    qxtest::WriteFileBytes(appDir_.path() / "SoftInfo" / "System.ini", "[CloseMode]\r\nKey=0\r\n");
    fs::create_directories(appDir_.path() / "UserTool");
  }
  void TearDown() override {
    shelltest::Pump();
    shelltest::TakeQuitMessage();
    ShellPeers() = CShellPeers();
    win32::SetDesktopServices(nullptr);
    SetAppDirOverride(CString());
  }
  fs::path DataDir() const { return home_.Documents() / "Tovrek Files"; }
  void SetCloseMode(int mode) {
    qxtest::WriteFileBytes(DataDir() / "SoftInfo" / "System.ini",
                           "[CloseMode]\r\nKey=" + std::to_string(mode) + "\r\n");
  }

  // Runs the host dialog; `whileOpen` runs once it is up, and must end it.
  void RunDialog(std::function<void(CQXDeskhive_WndDlg&)> whileOpen) {
    shelltest::TakeQuitMessage();  // the frame of an earlier run posts one as it goes
    CQXDeskhive_WndDlg dialog;
    SetMainDialog(&dialog);
    bool ran = false;
    shelltest::RunSoon(
        [&dialog, &ran, whileOpen] {
          ran = true;
          whileOpen(dialog);
        },
        60);
    dialog.DoModal();
    SetMainDialog(nullptr);
    ASSERT_TRUE(ran) << "the dialog ended before the test could act";
    shelltest::Pump();
    shelltest::TakeQuitMessage();
  }

  qxtest::TempHome home_;
  qxtest::TempDir appDir_;
};

TEST_F(HostDialogTest, SeedsTheDataFolderWithoutReplacingTheUsersFiles) {
  qxtest::WriteFileBytes(DataDir() / "SoftInfo" / "System.ini", "[CloseMode]\r\nKey=0\r\n[mine]\r\nkept=1\r\n");
  RunDialog([](CQXDeskhive_WndDlg& d) { d.PostMessage(WM_CLOSE); });
  EXPECT_EQ(qxtest::ReadFileBytes(DataDir() / "SoftInfo" / "msgs.ini"), "[Url]\r\nhost=127.0.0.1\r\n");
  EXPECT_NE(qxtest::ReadFileBytes(DataDir() / "SoftInfo" / "System.ini").find("kept=1"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(DataDir() / "UserTool"));
  EXPECT_TRUE(fs::is_directory(DataDir() / "DownLoad")) << "the frame makes the download folder";
}

TEST_F(HostDialogTest, CloseEndsTheProgramInCloseModeZero) {
  bool ended = true;
  RunDialog([&ended](CQXDeskhive_WndDlg& d) {
    EXPECT_EQ(CString(d.GetWindowText()), CString(L"Corvane盒子"));
    RECT rc;
    d.GetWindowRect(&rc);
    EXPECT_EQ(rc.right - rc.left, 870);
    EXPECT_EQ(rc.bottom - rc.top, 600);
    d.PostMessage(WM_KEYDOWN, VK_ESCAPE);  // Escape never closes the program
    d.PostMessage(WM_KEYDOWN, VK_RETURN);  // nor does Return
    shelltest::RunSoon([&d, &ended] {
      ended = !IsWindow(d.GetSafeHwnd());
      d.PostMessage(WM_CLOSE);
    });
  });
  EXPECT_FALSE(ended) << "Escape and Return left the window open";
  EXPECT_EQ(GetMainFrame(), nullptr);
}

TEST_F(HostDialogTest, CloseModeOneHidesToTheTray) {
  FakeDesktop desktop;
  win32::SetDesktopServices(&desktop);
  RunDialog([this, &desktop](CQXDeskhive_WndDlg& d) {
    SetCloseMode(1);
    d.SendMessage(WM_CLOSE);
    EXPECT_TRUE(IsWindow(d.GetSafeHwnd()));
    EXPECT_FALSE(d.IsWindowVisible());
    EXPECT_EQ(desktop.shown, 1);
    ASSERT_EQ(desktop.tips.size(), 1u);
    EXPECT_EQ(desktop.tips[0], L"Corvane盒子");
    // A left click on the tray icon brings the window back and removes the icon.
    SendMessageW(d.GetFrame()->GetHWND(), WM_TRAYICON_NOTIFY, IDR_MAINFRAME, WM_LBUTTONDOWN);
    EXPECT_TRUE(d.IsWindowVisible());
    EXPECT_EQ(desktop.shown, 0);
    d.EndDialog(IDCANCEL);
  });
}

TEST_F(HostDialogTest, CloseModeOneWithoutATrayMinimisesInstead) {
  RunDialog([this](CQXDeskhive_WndDlg& d) {
    SetCloseMode(1);
    d.SendMessage(WM_CLOSE);
    EXPECT_TRUE(IsWindow(d.GetSafeHwnd()));
    EXPECT_TRUE(d.IsWindowVisible()) << "never hidden without a way back";
    EXPECT_TRUE(d.IsIconic());
    d.EndDialog(IDCANCEL);
  });
}

TEST_F(HostDialogTest, StartupArgumentStartsMinimised) {
  struct Case {
    std::vector<std::wstring> args;
    bool minimised;
  };
  const Case cases[] = {{{L"startup"}, true}, {{}, false}, {{L"Startup"}, false}, {{L"x", L"startup"}, false}};
  for (const Case& c : cases) {
    App().m_args = c.args;
    bool iconic = false;
    RunDialog([&iconic](CQXDeskhive_WndDlg& d) {
      iconic = d.IsIconic() != FALSE;
      d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(iconic, c.minimised) << (c.args.empty() ? "no argument"
                                                      : std::string(c.args[0].begin(), c.args[0].end()));
  }
}

TEST_F(HostDialogTest, ShutdownRemovesThePagesBeforeTheProcessWideObjects) {
  for (int i = 0; i < kTabCount; ++i)
    ShellPeers().createPage[i] = [](CDeskhive_FrameWnd*) { return new DestructionLoggingPage; };
  ShellPeers().deletePushNewsOpr = [] { g_events.push_back("push news"); };
  ShellPeers().deleteRegWatchHook = [] { g_events.push_back("installer watch"); };
  ShellPeers().deleteEmailHelper = [] { g_events.push_back("e-mail helper"); };
  RunDialog([](CQXDeskhive_WndDlg& d) { d.PostMessage(WM_CLOSE); });
  std::vector<std::string> expected(kTabCount, "page destroyed");
  expected.insert(expected.end(), {"push news", "installer watch", "e-mail helper"});
  EXPECT_EQ(g_events, expected);
}

TEST_F(HostDialogTest, DropMessagesWithoutACurrentPageAnswerZeroAndDropExMinusOne) {
  RunDialog([](CQXDeskhive_WndDlg& d) {
    // The program folder has no program file: no page became current.
    EXPECT_EQ(d.SendMessage(3000, 0, 0), 0);
    EXPECT_EQ(d.SendMessage(3001, 0, 0), 0);
    EXPECT_EQ(d.SendMessage(3002, 0, 0), 0);
    EXPECT_EQ(d.SendMessage(3003, 0, 0), -1);
    EXPECT_EQ(d.SendMessage(3004, 0, 0), 0);
    d.EndDialog(IDCANCEL);
  });
}

// ---- bad input ----

TEST_F(HostDialogTest, AMalformedMainSkinGivesAnEmptyFrameALogLineAndACleanEnd) {
  qxtest::TempDir skins;
  qxtest::WriteFileBytes(skins.path() / "main_frame.xml", "<Window><VerticalLayout name=\"x\"");
  DuiLib::CPaintManagerUI::SetResourcePath(CString(skins.path().c_str()));
  RunDialog([](CQXDeskhive_WndDlg& d) {
    ASSERT_NE(d.GetFrame(), nullptr);
    EXPECT_EQ(d.GetFrame()->GetPage(kOwnSoftTab), nullptr);
    SendMessageW(d.GetFrame()->GetHWND(), WM_LBUTTONDOWN, 0, 0);  // no page: nothing to reach
    d.PostMessage(WM_CLOSE);
  });
  std::string log = qxtest::ReadFileBytes(DataDir() / "boxRun.log");
  EXPECT_NE(log.find("main_frame.xml"), std::string::npos) << log;
}

TEST_F(HostDialogTest, AnUnreadableSettingsFileCountsAsCloseModeZero) {
  qxtest::WriteFileBytes(DataDir() / "SoftInfo" / "System.ini",
                         std::string("\xff\xfe\x00[\x01\x02garbage\x00\x00\xd8", 13));
  bool keptOpen = false;
  RunDialog([&keptOpen](CQXDeskhive_WndDlg& d) {
    d.SendMessage(WM_CLOSE);
    // Close mode 0 ends the modal run; any other mode hides or minimises the window instead.
    keptOpen = !d.IsWindowVisible() || d.IsIconic();
    if (keptOpen) d.EndDialog(IDCANCEL);  // ends the run the close left going
  });
  EXPECT_FALSE(keptOpen) << "the close did not end the program";
}

TEST_F(HostDialogTest, ADataFolderThatCannotBeMadeDoesNotStopTheStart) {
  fs::remove_all(home_.Documents());
  qxtest::WriteFileBytes(home_.Documents(), "a file where the documents folder should be");
  RunDialog([](CQXDeskhive_WndDlg& d) {
    EXPECT_NE(d.GetFrame(), nullptr);
    d.PostMessage(WM_CLOSE);
  });
  EXPECT_FALSE(fs::is_directory(DataDir()));
}

TEST_F(HostDialogTest, WithoutADataFolderTheProgramSaysSoAndEndsWritingNothing) {
  const std::string longFolder = "$HOME/" + std::string(150, 'a') + "/" + std::string(150, 'b');
  struct Case {
    const char* what;
    std::function<void()> arrange;
  } cases[] = {
      {"a file where the documents folder should be",
       [&] {
         fs::remove_all(home_.Documents());
         qxtest::WriteFileBytes(home_.Documents(), "x");
       }},
      {"a documents folder whose path is too long",
       [&] {
         qxtest::WriteFileBytes(home_.path() / ".config" / "user-dirs.dirs",
                                "XDG_DOCUMENTS_DIR=\"" + longFolder + "\"\n");
       }},
  };
  for (const Case& c : cases) {
    c.arrange();
    FakeDesktop desktop;
    win32::SetDesktopServices(&desktop);
    qxtest::TempDir workingDir;
    const fs::path startedIn = fs::current_path();
    fs::current_path(workingDir.path());
    // Should the start go on after all, its window is closed again rather than left waiting.
    auto starting = std::make_shared<bool>(true);
    shelltest::RunSoon(
        [starting] {
          if (HWND host = GetMainDialogHwnd(); host && *starting) PostMessageW(host, WM_CLOSE, 0, 0);
        },
        500);
    EXPECT_FALSE(App().InitInstance()) << c.what;
    *starting = false;
    fs::current_path(startedIn);
    EXPECT_NE(App().ExitInstance(), 0) << c.what;
    EXPECT_EQ(desktop.boxes.size(), 1u) << c.what;
    EXPECT_TRUE(fs::is_empty(workingDir.path())) << c.what << ": nothing is written where the process stands";
    win32::SetDesktopServices(nullptr);
    App().m_nExitCode = 0;
  }
}

TEST_F(HostDialogTest, AWorkerThreadsBoxIsShownOnTheUserInterfaceThread) {
  std::thread worker;
  CString shown;
  DWORD boxThread = 0;
  RunDialog([&](CQXDeskhive_WndDlg& d) {
    DWORD uiThread = GetCurrentThreadId();
    shelltest::RunSoon(
        [&shown, &boxThread] {
          HWND box = FindWindowW(L"MessageBox", nullptr);
          ASSERT_NE(box, nullptr);
          boxThread = GetWindowThreadProcessId(box, nullptr);
          auto* dlg = shelltest::WindowObject<CMessageBoxDlg>(box);
          shown = FindControlByPath(dlg->GetRoot(), L"0,1,1")->GetText();
          PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0);
        },
        100);
    worker = std::thread([] {
      MessageBoxRequest request;
      request.icon = L"messagebox_warning.png";
      request.text = L"服务器连接失败，请重试！";
      request.first = request.second = L"确 定";
      request.third = L"取 消";
      RequestMessageBox(request);  // returns once the box has been answered
    });
    shelltest::RunSoon(
        [&d, &worker, uiThread, &boxThread] {
          EXPECT_EQ(boxThread, uiThread);
          worker.join();
          d.EndDialog(IDCANCEL);
        },
        400);
  });
  EXPECT_EQ(shown, CString(L"服务器连接失败，请重试！"));
}

}  // namespace
