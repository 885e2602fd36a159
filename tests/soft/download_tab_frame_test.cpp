// The download tab inside the main frame, with the own-software page and the frame's request
// queue against the local maker server: a first start fills the open tab once the catalogue's
// answers are in (the desktop's products get their icons then, and the recommendations are
// asked for the products' category), and a product on the desktop at the listed version offers
// "重新下载".

#include <chrono>
#include <thread>

#include "core/download_registry.h"
#include "duilib/UIlib.h"
#include "shell/frame_wnd.h"
#include "shell/shell_globals.h"
#include "shell/shell_peers.h"
#include "shell/ui_helpers.h"
#include "soft/desktop_install.h"
#include "soft/soft_download_tab_page.h"
#include "tests/soft/desktop_fixture.h"
#include "tools/devserver/server.h"

namespace softtest {
namespace {

namespace fs = std::filesystem;

class DownloadTabInFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    DuiLib::CPaintManagerUI::SetResourcePath((W(QX_SOURCE_DIR) + L"/skin/").GetString());
    server_ = StartDemoServer();
    env_.WriteMsgsIni("127.0.0.1", std::to_string(server_->port()));
    CInterface2Net::ReopenForTesting();
    CGlobalCounter::ReopenForTesting();
    InstallOwnSoftPage();
    InstallSoftDownloadPage();
  }
  void TearDown() override {
    if (frame_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);  // its final message deletes the frame
    SetMainFrame(nullptr);
    PumpUntil([] { return false; }, std::chrono::milliseconds(20));
    ShellPeers() = CShellPeers();
    CInterface2Net::DeleteInstance();
    server_->Stop();
  }
  static bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message != WM_QUIT) DispatchMessageW(&msg);
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  void OpenFrame() {
    frame_ = new CDeskhive_FrameWnd(nullptr);
    SetMainFrame(frame_);
    hwnd_ = frame_->Create(nullptr, L"", WS_POPUP, 0, 0, 0, 870, 600);
    ASSERT_NE(hwnd_, nullptr);
    PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    ownSoft_ = dynamic_cast<COwnSoft_TabPage*>(frame_->GetPage(kOwnSoftTab));
    tab_ = dynamic_cast<CSoftDownLoad_TabPage*>(frame_->GetPage(kSoftDownLoadTab));
    ASSERT_NE(ownSoft_, nullptr);
    ASSERT_NE(tab_, nullptr);
  }
  // What the start-up does once the frame stands: the catalogue from its cache files (its
  // requests on the frame's queue), then the own-software page.
  void Start() {
    ShellPeers().loadSoftCategoryListFile();
    ownSoft_->LoadPage();
  }
  std::vector<std::string> RecommendedFor() {
    std::vector<std::string> softIds;
    for (const auto& r : server_->RequestsOfType("getrecommendSoft"))
      softIds.push_back(r.json["data"]["softids"].asString());
    return softIds;
  }
  // The user clicks the tab's option.
  void OpenDownloadTab() {
    auto* option = dynamic_cast<DuiLib::COptionUI*>(frame_->GetPaintManager().FindControl(L"OptionUI_SoftDownLoad"));
    ASSERT_NE(option, nullptr);
    option->Selected(true);
    ASSERT_EQ(tab_->m_nLoaded, 1);
  }
  DuiLib::CListUI* List() { return dynamic_cast<DuiLib::CListUI*>(tab_->FindPart(L"SoftDownLoadlist")); }
  std::string ButtonText(int row) {
    return U(CString(FindControlByPath(List()->GetItemAt(row), L"0,2,0")->GetText().GetString()));
  }

  Env env_;
  std::unique_ptr<devserver::Server> server_;
  CDeskhive_FrameWnd* frame_ = nullptr;
  HWND hwnd_ = nullptr;
  COwnSoft_TabPage* ownSoft_ = nullptr;
  CSoftDownLoad_TabPage* tab_ = nullptr;
};

TEST_F(DownloadTabInFrame, AFirstStartFillsTheOpenTabAndAProductAtTheListedVersionOffersARedownload) {
  // QXWriter at the catalogue's version, QXSheet at an older one.
  qxtest::TempDir programs;
  const fs::path writer = programs.path() / "QXWriter.exe", sheet = programs.path() / "QXSheet.exe";
  qxtest::WriteFileBytes(writer, "MZ");
  qxtest::WriteFileBytes(sheet, "MZ");
  qxtest::WriteFileBytes(env_.softInfo() / "SoftIndex.xml",
                         "<?xml version='1.0' encoding='GB2312'?><SoftIndex><Page>"
                         "<SoftInfo Area=\"\" Version=\"3.2.1.15\" RunPath=\"" +
                             writer.string() +
                             "\" IconPath=\"\" SoftType=\"1001\" SoftName=\"QXWriter\"/>"
                             "<SoftInfo Area=\"\" Version=\"3.1.0.0\" RunPath=\"" +
                             sheet.string() +
                             "\" IconPath=\"\" SoftType=\"1002\" SoftName=\"QXSheet\"/>"
                             "</Page></SoftIndex>");
  OpenFrame();
  Start();
  OpenDownloadTab();  // before any answer: an empty data folder gives an empty tab
  EXPECT_EQ(List()->GetCount(), 0);
  CArray<COwnSoft_SoftInfo*, COwnSoft_SoftInfo*> products;
  CollectOwnSoftItems(ownSoft_->GetPageOpr(), products);
  ASSERT_EQ(products.GetSize(), 2);
  EXPECT_EQ(U(products[0]->m_record.IconPath), "") << "no catalogue, no icon";

  ASSERT_TRUE(PumpUntil([this] { return List()->GetCount() == 4; }, std::chrono::seconds(15)))
      << "the open tab shows the catalogue's rows";
  EXPECT_EQ(U(CString(tab_->FindPart(L"SoftCount")->GetText().GetString())), "4");
  EXPECT_EQ(ButtonText(0), "重新下载") << "QXWriter 3.2.1.15 is on the desktop";
  EXPECT_EQ(ButtonText(1), "下 载") << "QXSheet is there at another version";
  EXPECT_EQ(ButtonText(2), "下 载");
  EXPECT_EQ(U(products[0]->m_record.IconPath), "qxwriter.png") << "the desktop's product got its catalogue icon";
  // The recommendations are asked for again, now for the category of the desktop's products.
  ASSERT_TRUE(PumpUntil(
      [this] {
        const std::vector<std::string> asked = RecommendedFor();
        return !asked.empty() && asked.back() == "101";
      },
      std::chrono::seconds(15)));
  EXPECT_EQ(RecommendedFor().front(), "999") << "the start's own request, before the catalogue";
}

}  // namespace
}  // namespace softtest
