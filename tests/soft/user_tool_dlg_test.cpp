// The user tools panel over the catalogue's tools: its slide, its rows, and tool downloads
// against the local server that unpack and start only what verifies.

#include <chrono>
#include <filesystem>
#include <thread>

#include "net/interface2net.h"
#include "shell/shell_globals.h"
#include "soft/soft_download_thread.h"
#include "soft/ui_thread_post.h"
#include "soft/user_tool.h"
#include "soft/user_tool_dlg.h"
#include "tests/soft/desktop_fixture.h"
#include "tests/soft/prompt_script.h"
#include "tests/support/code_signing.h"
#include "tests/support/raw_zip.h"
#include "tools/devserver/server.h"

namespace fs = std::filesystem;

namespace softtest {
namespace {

class UserToolDlgTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    // A skip in SetUp returns at once and leaves out the test body, but TearDown still runs. That
    // is why TearDown tests the panel and the server before using them.
    if (!qxtest::HaveSigningTools()) GTEST_SKIP() << "openssl/osslsigncode missing";
    InitDownloadDisplayLock();
    OpenUiThreadChannel();
    ca_ = std::make_unique<qxtest::TestSigningCa>(pki_.path() / "ca", "Tools");
    ASSERT_TRUE(ca_->ok());
    fs::create_directories(pki_.path() / "store");
    fs::copy_file(ca_->CaFile(), pki_.path() / "store" / "ca.pem");
    // The trust store for this test holds only the certificate of the test's own authority. The
    // variable has to be set before the first tool is verified, and TearDown removes it again.
    setenv("QX_TRUST_STORE_DIR", (pki_.path() / "store").c_str(), 1);
    const fs::path pe = fs::path(QX_SOURCE_DIR) / "tests/data/pe/ver_full.exe";
    // The signed copy and the original are the same program, so the two differ only in the
    // signature. The original is used as the unsigned one.
    ASSERT_TRUE(ca_->Sign(pe, pki_.path() / "signed.exe"));
    const std::string good = qxtest::ReadFileBytes(pki_.path() / "signed.exe");
    const std::string bad = qxtest::ReadFileBytes(pe);
    // The server works on a copy of its data, so the archives added below do not end up in the
    // source tree.
    fs::copy(fs::path(QX_SOURCE_DIR) / "tools/devserver/data", serverData_.path(), fs::copy_options::recursive);
    fs::create_directories(serverData_.path() / "files" / "t");
    qxtest::WriteFileBytes(
        serverData_.path() / "files" / "t" / "Tool.zip",
        rawzip::Make({{"Tool.exe", good}, {"lib/helper.dll", good}, {"pad.bin", std::string(2000, 'p')}}));
    qxtest::WriteFileBytes(serverData_.path() / "files" / "t" / "Shady.zip",
                           rawzip::Make({{"Shady.exe", good}, {"bin/plugin.dll", bad}}));
    devserver::ServerOptions options;
    options.dataDir = serverData_.path();
    server_ = std::make_unique<devserver::Server>(options);
    server_->Start();
    // The tool addresses contain the server's base address, so the server must be running by now.
    // The order of these calls is also the order of the rows in the panel.
    AddTool(5001, "Tool", "/t/Tool.zip");
    AddTool(5002, "Shady", "/t/Shady.zip");
    // Nothing is really started: the launcher notes the file name and reports success. It captures
    // the fixture, so it has to be removed before the fixture goes away.
    SetToolLauncher([this](const CString& program, const CString&) {
      started_.push_back(U(FileNameOf(program)));
      return true;
    });
  }
  void TearDown() override {
    // The panel goes first, while the server and the launcher that its downloads use still exist.
    if (panel_ && panel_->GetHWND()) DestroyWindow(panel_->GetHWND());  // stops and joins its downloads
    SetToolLauncher(nullptr);
    unsetenv("QX_TRUST_STORE_DIR");
    if (server_) server_->Stop();
    DesktopTest::TearDown();
  }
  static CString FileNameOf(const CString& path) {
    // ReverseFind gives -1 when the character is absent, so a bare name has cut = -1 and Mid(0)
    // returns it whole. In a\b\Tool.exe the last separator is at 3 and the name starts at 4.
    int cut = std::max(path.ReverseFind(L'/'), path.ReverseFind(L'\\'));
    return path.Mid(cut + 1);
  }
  void AddTool(int id, const std::string& name, const std::string& path) {
    auto& list = CInterface2Net::GetInstance()->GetCategorysList();
    // The first call creates the two category levels; later calls find them and add their tool to
    // the same second category.
    if (list.m_arrCategory.IsEmpty()) {
      auto* first = new CQXCategorysList::CQXCategorysInfo;
      first->Id = 1;
      auto* second = new CQXCategorysList::CQXSecondCategoryInfo;
      second->Id = 5000;
      first->m_arrSecond.Add(second);
      list.m_arrCategory.Add(first);
    }
    auto* tool = new CQXCategorysList::CQX_SimSoftInfo;
    tool->id = id;
    tool->name = W(name);
    tool->url = W(server_->BaseUrl() + path);
    list.m_arrCategory[0]->m_arrSecond[0]->m_arrSoft.Add(tool);
  }
  void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  // Pumps until `done`, at most 20 s.
  template <typename F>
  bool PumpUntil(F done) {
    // Downloads and slides finish through messages on this thread, so sleeping alone would never
    // make the condition true. 2000 rounds of 10 ms make up the limit, and the condition is tested
    // once more at the end.
    for (int i = 0; i < 2000 && !done(); ++i) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
  void OpenPanel() {
    // The object is made with new and not held in a smart pointer, because its window deletes it.
    // A test that closes the panel must set the pointer to null itself.
    panel_ = new CUserToolDlg;
    ASSERT_TRUE(panel_->Create(nullptr, POINT{600, 400}));
    panel_->StartSlide();
    ASSERT_TRUE(PumpUntil([this] { return !panel_->IsSliding(); }));
  }
  // Sends the notification straight to the panel, so no mouse position or focus is involved.
  void Click(DuiLib::CControlUI* control) {
    DuiLib::TNotifyUI msg;
    msg.sType = DUI_MSGTYPE_CLICK;
    msg.pSender = control;
    panel_->Notify(msg);
  }
  fs::path Tools() const { return env_.home() / "Documents" / "Tovrek Files" / "UserTool"; }

  qxtest::TempDir pki_;
  qxtest::TempDir serverData_;
  std::unique_ptr<qxtest::TestSigningCa> ca_;
  std::unique_ptr<devserver::Server> server_;
  CUserToolDlg* panel_ = nullptr;  // its window deletes it
  std::vector<std::string> started_;
  PromptScript prompts_;
};

TEST_F(UserToolDlgTest, ThePanelSlidesOutOfItsCornerWithOneRowPerToolAndBackIn) {
  OpenPanel();
  EXPECT_TRUE(panel_->IsShown());
  EXPECT_TRUE(IsWindowVisible(panel_->GetHWND()));
  RECT r{};
  GetWindowRect(panel_->GetHWND(), &r);
  EXPECT_EQ(r.right, 600);  // the bottom-right corner sits on the anchor
  EXPECT_EQ(r.bottom, 400);
  // With the bottom at 400 and a height of 300, the top is at 100. The point (5, 5) used further
  // down is therefore above the panel.
  EXPECT_EQ(r.bottom - r.top, 300);
  ASSERT_EQ(panel_->GetRowCount(), 2);
  EXPECT_EQ(U(panel_->GetRow(0)->Button()->GetText()), "Tool");
  panel_->CheckSlideOut(POINT{r.left + 5, r.top + 5});  // inside: stays
  EXPECT_FALSE(panel_->IsSliding());
  panel_->CheckSlideOut(POINT{5, 5});  // outside: slides in
  ASSERT_TRUE(PumpUntil([this] { return !panel_->IsSliding(); }));
  EXPECT_FALSE(panel_->IsShown());
  EXPECT_FALSE(IsWindowVisible(panel_->GetHWND()));
}

TEST_F(UserToolDlgTest, AToolIsDownloadedUnpackedIntoItsFolderAndStartedAndLaterRunsFromThere) {
  OpenPanel();
  CUserTool* row = panel_->GetRow(0);
  Click(row->Button());
  EXPECT_EQ(row->m_bDownloading, 1);
  // A second download or start caused by this click would show in the list below, which must hold
  // exactly one name.
  Click(row->Button());  // a downloading row's button does nothing
  // The flag returns to 0 only after the tool was unpacked and started, so the checks that follow
  // need no further wait.
  ASSERT_TRUE(PumpUntil([row] { return row->m_bDownloading == 0; }));
  EXPECT_TRUE(fs::exists(Tools() / "Tool.zip"));
  EXPECT_TRUE(fs::exists(Tools() / "Tool" / "lib" / "helper.dll"));
  EXPECT_EQ(started_, std::vector<std::string>{"Tool.exe"});
  // The list grows by one within the click itself, without pumping, so the stored copy was used.
  Click(row->Button());  // stored now: runs without a download
  EXPECT_EQ(started_, (std::vector<std::string>{"Tool.exe", "Tool.exe"}));
  EXPECT_EQ(row->m_bDownloading, 0);
}

TEST_F(UserToolDlgTest, AToolWithAnUnsignedDllIsNotStartedAndTheUserIsTold) {
  OpenPanel();
  CUserTool* row = panel_->GetRow(1);
  Click(row->Button());
  ASSERT_TRUE(PumpUntil([row] { return row->m_bDownloading == 0; }));
  // Shady.exe itself is signed. The unsigned bin/plugin.dll beside it is enough to keep the whole
  // tool from starting.
  EXPECT_TRUE(started_.empty());
  EXPECT_EQ(prompts_.told, std::vector<std::string>{"工具未通过数字签名验证，没有启动：Shady"});
}

TEST_F(UserToolDlgTest, ClosingDuringADownloadHidesThePanelAndCancelStopsIt) {
  OpenPanel();
  CUserTool* row = panel_->GetRow(0);
  // The transfer hangs in the middle of the body, which keeps the download running for as long as
  // the test needs it.
  server_->SetFault("/t/Tool.zip", {devserver::FaultKind::kStallMidBody, {}, 1});
  Click(row->Button());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // With a download running, TryClose returns false and only hides the window. The download goes
  // on behind it, as the flag shows.
  EXPECT_FALSE(panel_->TryClose());
  EXPECT_FALSE(IsWindowVisible(panel_->GetHWND()));
  EXPECT_TRUE(IsWindow(panel_->GetHWND()));
  EXPECT_EQ(row->m_bDownloading, 1);
  Click(row->Cancel());
  EXPECT_EQ(row->m_bDownloading, 0);
  // Cancel clears the flag at once, but the thread ends a little later. Its handle becomes null
  // only after messages have been pumped, so the panel must not be closed before that.
  ASSERT_TRUE(PumpUntil([row] { return row->m_hThread == nullptr; }));
  EXPECT_TRUE(started_.empty());
  EXPECT_TRUE(panel_->TryClose());
  // The closing is carried out while messages are pumped. After that the pointer is stale, and
  // TearDown would use it if it were not set to null.
  Pump();
  panel_ = nullptr;  // closed: its window deleted it
}

TEST_F(UserToolDlgTest, ThePageGoingAwayStopsAndJoinsARunningDownload) {
  OpenPanel();
  server_->SetFault("/t/Tool.zip", {devserver::FaultKind::kStallMidBody, {}, 1});
  Click(panel_->GetRow(0)->Button());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto started = std::chrono::steady_clock::now();
  // The call returns only when the thread has been joined, so the handle is null right afterwards
  // without any pumping. The time limit shows that the stalled transfer is broken off and not
  // waited for.
  panel_->StopDownloads();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(panel_->GetRow(0)->m_hThread, nullptr);
  Pump();
}

}  // namespace
}  // namespace softtest
