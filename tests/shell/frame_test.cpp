#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/general_helpers.h"
#include "core/settings.h"
#include "shell/callback_message.h"
#include "core/download_registry.h"
#include "shell/frame_wnd.h"
#include "duilib/ui_button_ex.h"
#include "shell/menu_wnd.h"
#include "shell/message_box_dlg.h"
#include "shell/shell_globals.h"
#include "shell/shell_peers.h"
#include "shell/tab_page_base.h"
#include "shell/ui_helpers.h"
#include "tests/shell/shell_test_env.h"
#include "tests/support/temp_home.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> g_calls;

class RecordingPage : public CTabPageBase {
 public:
  explicit RecordingPage(std::string name) : m_name(std::move(name)) {}
  void LoadPage() override { Log("LoadPage"); }
  void RefreshPage() override { Log("RefreshPage"); }
  void OnNotify(DuiLib::TNotifyUI&) override {}
  void ShowLoadResult(bool ok) override { Log(ok ? "ShowLoadResult(true)" : "ShowLoadResult(false)"); }
  void OnServerResponse(CRequestInfo* info) override {
    Log("OnServerResponse");
    delete info;
  }
  void OnCommand(UINT id, CCallBakMessage_Base* message) override {
    Log("OnCommand " + std::to_string(id) + (message ? " with message" : " without message"));
  }
  LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&) override {
    Log("OnLButtonDown");
    return 0;
  }

 private:
  void Log(const std::string& what) { g_calls.push_back(m_name + ": " + what); }
  std::string m_name;
};

struct CountedRequest : CRequestInfo {
  static inline int deleted = 0;
  ~CountedRequest() override { ++deleted; }
};

struct CountedMessage : CCallBakMessage_Base {
  static inline int deleted = 0;
  ~CountedMessage() override { ++deleted; }
};

const char* const kPageNames[kTabCount] = {"ownsoft", "userfile", "question", "news", "download"};

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shelltest::UseProgramSkins();
    g_calls.clear();
    CountedRequest::deleted = 0;
    CountedMessage::deleted = 0;
    CGlobalCounter::ReopenForTesting();
    fs::create_directories(home_.Documents() / "Tovrek Files" / "SoftInfo");
    SetAppDirOverride(CString(appDir_.path().c_str()));
  }
  void TearDown() override {
    if (frame_ && IsWindow(frameHwnd_)) DestroyWindow(frameHwnd_);
    shelltest::Pump();
    shelltest::TakeQuitMessage();
    ShellPeers() = CShellPeers();
    SetAppDirOverride(CString());
  }

  void UseRecordingPages() {
    for (int i = 0; i < kTabCount; ++i) {
      std::string name = kPageNames[i];
      ShellPeers().createPage[i] = [name](CDeskhive_FrameWnd*) { return new RecordingPage(name); };
    }
  }

  // A frame as a top-level window of its own (no host dialog); its start-up work has run.
  void OpenFrame() {
    frame_ = new CDeskhive_FrameWnd(nullptr);
    frameHwnd_ = frame_->Create(nullptr, L"", WS_POPUP, 0, 0, 0, 870, 600);
    ASSERT_NE(frameHwnd_, nullptr);
    for (int i = 0; i < 5; ++i) {
      Sleep(15);
      shelltest::Pump();
    }
  }

  // The program folder holds a program file with a version block (this test program) and,
  // when asked, the stand-in updater.
  void ProvideProgramFile(bool withUpdater) {
    fs::create_symlink(fs::read_symlink("/proc/self/exe"), appDir_.path() / "QXDeskhive_Wnd");
    if (withUpdater)
      fs::copy_file(fs::path(QX_BINARY_DIR) / "tests/shell/libQXUpdate.so", appDir_.path() / "libQXUpdate.so");
  }

  qxtest::TempHome home_;
  qxtest::TempDir appDir_;
  CDeskhive_FrameWnd* frame_ = nullptr;
  HWND frameHwnd_ = nullptr;
};

TEST_F(FrameTest, StartupCallsTheUpdaterWithItsNineArgumentsAndLoadsTheFirstPage) {
  UseRecordingPages();
  ProvideProgramFile(true);
  fs::path log = appDir_.path() / "updater.log";
  setenv("QX_FAKE_UPDATER_LOG", log.c_str(), 1);
  bool polling = false, watch = false;
  ShellPeers().startNewsPolling = [&polling](CQXDeskhive_WndDlg*) { polling = true; };
  ShellPeers().setInstallerWatchHost = [&watch](CQXDeskhive_WndDlg*) { watch = true; };
  OpenFrame();
  unsetenv("QX_FAKE_UPDATER_LOG");

  std::ifstream in(log);
  std::vector<std::string> args;
  for (std::string line; std::getline(in, line);) args.push_back(line);
  ASSERT_EQ(args.size(), 9u);
  char hwndText[32];
  std::snprintf(hwndText, sizeof(hwndText), "%p", static_cast<void*>(frameHwnd_));
  EXPECT_EQ(args[0], hwndText);
  EXPECT_EQ(args[1], "Corvane盒子");
  EXPECT_EQ(args[2], "全国");
  EXPECT_EQ(args[3], appDir_.path().string() + "/");
  // The test program carries the build's product version, 1.0.0.1.
  EXPECT_EQ(args[4], "1");
  EXPECT_EQ(args[5], "0");
  EXPECT_EQ(args[6], "0");
  EXPECT_EQ(args[7], "1");
  EXPECT_EQ(args[8], "1");
  EXPECT_EQ(frame_->GetPaintManager().FindControl(L"softVer")->GetText(), CString(L"1.0"));
  EXPECT_EQ(g_calls, std::vector<std::string>{"ownsoft: LoadPage"});
  EXPECT_EQ(frame_->GetCurrentPage(), frame_->GetPage(kOwnSoftTab));
  EXPECT_TRUE(polling);
  EXPECT_TRUE(watch);
}

TEST_F(FrameTest, WithoutTheUpdaterTheRestOfTheStartupRuns) {
  UseRecordingPages();
  ProvideProgramFile(false);
  bool autoLogin = false;
  qxtest::WriteFileBytes(home_.Documents() / "Tovrek Files" / "SoftInfo" / "System.ini",
                         "[LogInfo]\r\nAutoLogin=1\r\n");
  ShellPeers().showLoginDlg = [&autoLogin](CDeskhive_FrameWnd*, bool automatic) { autoLogin = automatic; };
  OpenFrame();
  EXPECT_EQ(frame_->GetPaintManager().FindControl(L"softVer")->GetText(), CString(L"1.0"));
  EXPECT_EQ(frame_->GetCurrentPage(), frame_->GetPage(kOwnSoftTab));
  EXPECT_TRUE(autoLogin);
}

TEST_F(FrameTest, AnUnreadableVersionLoadsNoPageAndClicksStillReachNothing) {
  UseRecordingPages();
  OpenFrame();  // no program file in the program folder
  EXPECT_EQ(frame_->GetCurrentPage(), nullptr);
  EXPECT_TRUE(g_calls.empty());
  // With no current page, mouse messages and bare commands find no page (and do not crash).
  SendMessageW(frameHwnd_, WM_LBUTTONDOWN, 0, MAKELPARAM(400, 300));
  SendMessageW(frameHwnd_, WM_RBUTTONUP, 0, MAKELPARAM(400, 300));
  SendMessageW(frameHwnd_, WM_KILLFOCUS, 0, 0);
  SendMessageW(frameHwnd_, WM_COMMAND, 32786, 0);
  // A result message still reaches the page it names, and is deleted.
  auto* message = new CountedMessage;
  message->page = frame_->GetPage(kUserFileTab);
  SendMessageW(frameHwnd_, WM_COMMAND, 32799, reinterpret_cast<LPARAM>(message));
  EXPECT_EQ(g_calls, std::vector<std::string>{"userfile: OnCommand 32799 with message"});
  EXPECT_EQ(CountedMessage::deleted, 1);
}

struct RequestCase {
  int receiver;
  bool success;
  bool secondState;
  std::vector<std::string> calls;
  int deletedByFrame;
};

TEST_F(FrameTest, RequestDoneGoesToItsReceiverAndEveryRecordIsFreedOnce) {
  UseRecordingPages();
  OpenFrame();
  const RequestCase cases[] = {
      {kNewsTab, true, false, {"news: ShowLoadResult(true)", "news: OnServerResponse"}, 1},
      {kNewsTab, false, false, {"news: ShowLoadResult(false)"}, 1},
      {kOwnSoftTab, false, false, {}, 1},
      {kOwnSoftTab, true, false, {"ownsoft: ShowLoadResult(true)", "ownsoft: OnServerResponse"}, 1},
      {kQuestionTab, false, true, {}, 1},
  };
  for (const RequestCase& c : cases) {
    g_calls.clear();
    CountedRequest::deleted = 0;
    CTabPageBase* page = frame_->GetPage(c.receiver);
    page->m_nSecondState = c.secondState ? 1 : 0;
    auto* info = new CountedRequest;
    info->m_pReceiver = page;
    info->m_bSuccess = c.success ? 1 : 0;
    PostMessageW(frameHwnd_, WM_REQUEST_DONE, reinterpret_cast<WPARAM>(info), 0);
    shelltest::Pump();
    EXPECT_EQ(g_calls, c.calls) << kPageNames[c.receiver] << " success " << c.success;
    EXPECT_EQ(CountedRequest::deleted, c.deletedByFrame);
    page->m_nSecondState = 0;
  }
  // A batch without a receiver is freed as well.
  auto* orphan = new CountedRequest;
  CountedRequest::deleted = 0;
  SendMessageW(frameHwnd_, WM_REQUEST_DONE, reinterpret_cast<WPARAM>(orphan), 0);
  EXPECT_EQ(CountedRequest::deleted, 1);
}

TEST_F(FrameTest, CommandsGoToTheNamedPageOrTheCurrentOneAndMessagesAreDeletedOnce) {
  UseRecordingPages();
  OpenFrame();
  frame_->SelectTab(kOwnSoftTab);
  struct CommandCase {
    UINT id;
    int messagePage;  // -1: no message object; -2: a message naming no page
    std::vector<std::string> calls;
    int deleted;
  };
  const CommandCase cases[] = {
      {32775, -1, {"ownsoft: OnCommand 32775 without message"}, 0},
      {32795, -1, {"ownsoft: OnCommand 32795 without message"}, 0},
      {32804, kUserFileTab, {"userfile: OnCommand 32804 with message"}, 1},
      {32796, kUserFileTab, {"userfile: OnCommand 32796 with message"}, 1},
      {32800, -2, {}, 1},
      {32774, -1, {}, 0},
      {32805, -1, {}, 0},
  };
  for (const CommandCase& c : cases) {
    g_calls.clear();
    CountedMessage::deleted = 0;
    LPARAM lParam = 0;
    if (c.messagePage != -1) {
      auto* message = new CountedMessage;
      message->page = c.messagePage >= 0 ? frame_->GetPage(c.messagePage) : nullptr;
      lParam = reinterpret_cast<LPARAM>(message);
    }
    PostMessageW(frameHwnd_, WM_COMMAND, c.id, lParam);
    shelltest::Pump();
    EXPECT_EQ(g_calls, c.calls) << c.id;
    EXPECT_EQ(CountedMessage::deleted, c.deleted) << c.id;
    if (c.messagePage != -1 && CountedMessage::deleted == 0) delete reinterpret_cast<CountedMessage*>(lParam);
  }
}

TEST_F(FrameTest, ExitAsksOnlyWhileDownloadsRun) {
  UseRecordingPages();
  OpenFrame();
  shelltest::TakeQuitMessage();
  // No download: the program ends at once.
  frame_->ConfirmExit();
  EXPECT_TRUE(shelltest::TakeQuitMessage());

  CGlobalCounter* registry = CGlobalCounter::GetInstance();
  EnterCriticalSection(&registry->m_Lock);
  registry->m_nCount = 2;  // two downloads running, as their threads count themselves
  LeaveCriticalSection(&registry->m_Lock);
  for (const wchar_t* answer : {L"0,1,4", L"0,1,2"}) {
    CString shownText;
    shelltest::RunSoon([&shownText, answer] {
      auto* box = shelltest::WindowObject<CMessageBoxDlg>(FindWindowW(L"MessageBox", nullptr));
      ASSERT_NE(box, nullptr);
      shownText = FindControlByPath(box->GetRoot(), L"0,1,1")->GetText();
      shelltest::Click(box, FindControlByPath(box->GetRoot(), answer));
    });
    frame_->ConfirmExit();
    EXPECT_EQ(shownText, CString(L"当前还有 2 个正在下载，确定要退出Corvane盒子吗?"));
    bool quit = shelltest::TakeQuitMessage();
    EXPECT_EQ(quit, CString(answer) == L"0,1,2") << "取 消 keeps the program running; 确 定 ends it";
  }
}

TEST_F(FrameTest, TrayMenuOffersItsThreeItemsAndExitEndsTheProgram) {
  UseRecordingPages();
  OpenFrame();
  shelltest::TakeQuitMessage();
  SendMessageW(frameHwnd_, WM_TRAYICON_NOTIFY, IDR_MAINFRAME, WM_RBUTTONUP);
  auto* menu = shelltest::WindowObject<DuiLib::CMenuWnd>(FindWindowW(L"MenuWnd", nullptr));
  ASSERT_NE(menu, nullptr);
  DuiLib::CMenuUI* list = menu->GetMenuList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), 3);
  const struct {
    UINT id;
    const wchar_t* text;
    const wchar_t* icon;
  } expected[] = {{32784, L"打开Corvane盒子", L"menu_open.png"},
                  {32782, L"系统设置", L"menu_set.png"},
                  {32783, L"退出", L"menu_exit.png"}};
  for (int i = 0; i < 3; ++i) {
    auto* element = static_cast<DuiLib::CMenuElementUI*>(list->GetItemAt(i));
    EXPECT_EQ(element->GetTag(), expected[i].id);
    EXPECT_EQ(element->GetText(), CString(expected[i].text));
    auto* icon = static_cast<DuiLib::CButtonExUI*>(element->GetItemAt(0)->GetInterface(DUI_CTR_BUTTONEX));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(CString(icon->GetIconImage()), CString(expected[i].icon));
  }
  DuiLib::TEventUI press;
  press.Type = DuiLib::UIEVENT_BUTTONDOWN;
  press.pSender = list->GetItemAt(2);
  list->GetItemAt(2)->DoEvent(press);
  shelltest::Pump();
  EXPECT_EQ(FindWindowW(L"MenuWnd", nullptr), nullptr) << "the menu closed";
  EXPECT_TRUE(shelltest::TakeQuitMessage()) << "退出 with no download ends the program";
}

TEST_F(FrameTest, CloudPageOverlayFollowsTheStateTable) {
  OpenFrame();  // the shell's own pages
  CTabPageBase* cloud = frame_->GetPage(kUserFileTab);
  ASSERT_NE(cloud, nullptr);
  ASSERT_NE(cloud->m_pPageStyle, nullptr);
  frame_->SelectTab(kUserFileTab);
  auto shown = [cloud](LPCTSTR name) {
    DuiLib::CControlUI* c = cloud->FindSubControl(name);
    return c && c->IsVisible();
  };
  struct StateCase {
    int state, flag;
    bool loading, failed, notLoaded, fileNoLoad, fileMain;
  };
  const StateCase cases[] = {
      {kPageLoading, 0, true, false, false, true, false},  {kPageLoading, 1, true, false, false, true, true},
      {kPageFailed, 0, false, true, false, true, false},   {kPageNotLoaded, 0, false, false, true, true, false},
      {kPageContent, 0, false, false, false, false, true},
  };
  for (const StateCase& c : cases) {
    CTabPageBase::SetPageStyle(cloud, c.state, c.flag, CString());
    EXPECT_EQ(shown(L"Loadinglayout"), c.loading) << c.state << "/" << c.flag;
    EXPECT_EQ(shown(L"disablelayout"), c.failed) << c.state;
    EXPECT_EQ(shown(L"NoLoadLayout"), c.notLoaded) << c.state;
    EXPECT_EQ(shown(L"CleckLogin"), c.notLoaded) << "the cloud page offers its log-in " << c.state;
    EXPECT_EQ(cloud->FindSubControl(L"FileNoLoadLayout")->IsVisible(), c.fileNoLoad) << c.state;
    // FileMainLayout lies under the overlay: visible as a control, whatever the overlay shows.
    DuiLib::CControlUI* main = cloud->FindSubControl(L"FileMainLayout");
    EXPECT_EQ(main->IsVisible(), c.fileMain) << c.state << "/" << c.flag;
  }
  // A prompt is set; an empty one keeps the old text.
  CTabPageBase::SetPageStyle(cloud, kPageNotLoaded, 0, L"请先登录Corvane账号");
  CTabPageBase::SetPageStyle(cloud, kPageNotLoaded, 0, CString());
  EXPECT_EQ(cloud->FindSubControl(L"PagePrompt")->GetText(), CString(L"请先登录Corvane账号"));
}

TEST(PageStyleMode, AnimationCyclesThreeFramesAndIgnoresOtherTimers) {
  shelltest::UseProgramSkins();
  DuiLib::CPaintManagerUI manager;
  CPageStyleMode overlay(&manager);
  ASSERT_NE(overlay.GetPageLoading(), nullptr);
  const CString frames[3] = {L"file='loading.png' source='0,0,85,84'", L"file='loading.png' source='85,0,170,84'",
                             L"file='loading.png' source='170,0,255,84'"};
  int start = CPageStyleMode::LoadingFrame();
  for (int i = 0; i < 4; ++i) {
    DuiLib::TNotifyUI tick;
    tick.sType = DUI_MSGTYPE_TIMER;
    tick.pSender = overlay.GetPageLoading();
    CPageStyleMode::OnTimerNotify(tick, &overlay);
    EXPECT_EQ(CString(overlay.GetPageLoading()->GetBkImage()), frames[(start + i) % 3]);
  }
  CString before = overlay.GetPageLoading()->GetBkImage();
  DuiLib::CButtonUI other;
  DuiLib::TNotifyUI foreign;
  foreign.sType = DUI_MSGTYPE_TIMER;
  foreign.pSender = &other;
  CPageStyleMode::OnTimerNotify(foreign, &overlay);
  EXPECT_EQ(CString(overlay.GetPageLoading()->GetBkImage()), before);
}

TEST(PageStyleMode, AMissingSkinLeavesAnEmptyOverlayThatStateChangesDoNotBreak) {
  DuiLib::CPaintManagerUI::SetResourcePath(L"/nonexistent-skin-folder");
  DuiLib::CPaintManagerUI manager;
  auto* overlay = new CPageStyleMode(&manager);
  EXPECT_EQ(overlay->GetPageLoading(), nullptr);
  EXPECT_EQ(overlay->GetCount(), 0);
  CPageStyleMode::StepLoadingImage(overlay);
  CPageStyleMode::ShowLoading(&manager, 1, overlay);
  delete overlay;
}

}  // namespace

namespace {

TEST_F(FrameTest, RefreshSoftPagesAsksTheDesktopAgainAndRebuildsTheDownloadPage) {
  UseRecordingPages();
  std::vector<CTabPageBase*> rebuilt;
  ShellPeers().rebuildDownloadPage = [&rebuilt](CTabPageBase* page) { rebuilt.push_back(page); };
  OpenFrame();
  g_calls.clear();
  frame_->RefreshSoftPages();
  EXPECT_EQ(g_calls, std::vector<std::string>{std::string(kPageNames[kOwnSoftTab]) + ": RefreshPage"});
  EXPECT_EQ(rebuilt, std::vector<CTabPageBase*>{frame_->GetPage(kSoftDownLoadTab)});
}

}  // namespace
