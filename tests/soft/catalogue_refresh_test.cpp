// The catalogue's refresh against the local maker server: what a start queues, what its answers
// store, and that the download tab shows them in the same run, keeping its selection and a
// running download across the rebuild.
#include <memory>

#include "core/download_registry.h"
#include "net/categorys_list.h"
#include "net/request_manager.h"
#include "shell/ui_helpers.h"
#include "soft/soft_download_tab_page.h"
#include "soft/ui_thread_post.h"
#include "tests/soft/desktop_fixture.h"
#include "tools/devserver/server.h"

namespace softtest {
namespace {

namespace fs = std::filesystem;
using DuiLib::CContainerUI;
using DuiLib::CListUI;

// Receives the finished batches as the main frame does (message 3024).
class BatchWindow : public DuiLib::CWindowWnd {
 public:
  LPCTSTR GetWindowClassName() const override { return L"BatchTestWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_REQUEST_DONE) {
      batches.emplace_back(reinterpret_cast<CRequestInfo*>(wParam));
      return 0;
    }
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
  std::vector<std::unique_ptr<CRequestInfo>> batches;
};

// Hands the window's notifications to the download tab, the current page, as the main frame does.
class PageNotifier : public DuiLib::INotifyUI {
 public:
  CSoftDownLoad_TabPage* tab = nullptr;
  void Notify(DuiLib::TNotifyUI& msg) override {
    if (tab) tab->OnNotify(msg);
  }
};

class CatalogueRefresh : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    CGlobalCounter::ReopenForTesting();
    OpenUiThreadChannel();
    server_ = StartDemoServer();
    env_.WriteMsgsIni("127.0.0.1", std::to_string(server_->port()));
    qxtest::WriteFileBytes(env_.appDir() / "SoftInfo" / "msgs.ini",
                           qxtest::ReadFileBytes(env_.appDir() / "SoftInfo" / "msgs.ini") +
                               "[DownLoadExt]\r\nUrlMode=html|htm\r\nExeMode=exe\r\n");
    fs::create_directories(downloads_.path());
    qxtest::WriteFileBytes(env_.softInfo() / "System.ini", "[DownLoad]\r\nKey=" + downloads_.path().string() + "\r\n");
    MakeWindow(870);
    batches_.Create(nullptr, L"batches", WS_POPUP, 0, 0, 0, 10, 10);
    window_->pm.AddNotifier(&notifier_);
  }
  void TearDown() override {
    EndRun();
    window_->pm.RemoveNotifier(&notifier_);
    DestroyWindow(batches_.GetHWND());
    CloseUiThreadChannel();
    server_->Stop();
    CGlobalCounter::GetInstance()->StopAll();
    DesktopTest::TearDown();
  }

  // A start of the program: a fresh catalogue built from the cache files, its requests queued,
  // and the download tab opened before any answer is in.
  void StartRun() {
    EndRun();
    CInterface2Net::DeleteInstance();
    CInterface2Net::ReopenForTesting();
    queue_ = std::make_unique<CRequestManager>();
    queue_->SetFrameWindow(batches_.GetHWND());
    MakePage()->UseRequestManager(queue_.get());
    tab_ = new CSoftDownLoad_TabPage(nullptr);
    window_->desktop->Add(tab_);
    notifier_.tab = tab_;
    rebuilds_ = 0;
    page_->GetCatalogueRefresh().SetOnRebuilt([this] {
      ++rebuilds_;
      tab_->ReloadCatalogue();
    });
    CInterface2Net::GetInstance()->LoadSoftCategoryListFile(page_, queue_.get());
    tab_->LoadPage();
  }
  void EndRun() {
    notifier_.tab = nullptr;
    if (tab_) window_->desktop->Remove(tab_);  // deletes the tab: its items stop their downloads
    tab_ = nullptr;
    DeletePage();
    queue_.reset();
  }
  void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
      Pump();
      Sleep(10);
    }
    return done();
  }
  // Sends what the run queued, hands the answers to their page as the main frame does, and
  // waits until no answer waits for the settle of the catalogue.
  void Answer() {
    for (int round = 0; round < 10; ++round) {
      while (queue_->ProcessNextRequest()) {
      }
      // Only the finished batches: the settle timer waits for the end, however long sending took.
      MSG msg;
      while (PeekMessageW(&msg, batches_.GetHWND(), WM_REQUEST_DONE, WM_REQUEST_DONE, PM_REMOVE))
        DispatchMessageW(&msg);
      auto batches = std::move(batches_.batches);
      for (auto& batch : batches)
        if (batch->m_bSuccess) batch->m_pReceiver->OnServerResponse(batch.release());
      if (queue_->GetQueueLength() == 0) break;
    }
    ASSERT_TRUE(PumpUntil([this] { return !page_->GetCatalogueRefresh().IsStale(); }));
  }
  CContainerUI* Part(const wchar_t* name) { return dynamic_cast<CContainerUI*>(tab_->FindPart(name)); }
  CListUI* List() { return dynamic_cast<CListUI*>(tab_->FindPart(L"SoftDownLoadlist")); }
  DuiLib::CControlUI* RowPart(int row, const wchar_t* path) { return FindControlByPath(List()->GetItemAt(row), path); }
  std::string Text(DuiLib::CControlUI* control) { return U(CString(control->GetText().GetString())); }

  std::unique_ptr<devserver::Server> server_;
  qxtest::TempDir downloads_;
  BatchWindow batches_;
  PageNotifier notifier_;
  std::unique_ptr<CRequestManager> queue_;
  CSoftDownLoad_TabPage* tab_ = nullptr;
  int rebuilds_ = 0;
};

TEST_F(CatalogueRefresh, AFirstStartShowsTheCatalogueOnceItsAnswersAreIn) {
  StartRun();  // an empty data folder: no tabs yet, one request
  EXPECT_EQ(Part(L"SoftDownLoad_TopLayout")->GetCount(), 0);
  EXPECT_EQ(queue_->GetQueueLength(), 1);
  Answer();
  // The list's answer asked for every second-level category at once.
  EXPECT_EQ(server_->RequestsOfType("getsoftcategorylist").size(), 1u);
  EXPECT_EQ(server_->RequestsOfType("GetSoftByCategory").size(), 7u);
  EXPECT_EQ(rebuilds_, 1) << "one burst of answers, one rebuild";
  EXPECT_EQ(Part(L"SoftDownLoad_TopLayout")->GetCount(), 3);
  EXPECT_EQ(Part(L"SoftDownLoad_LeftLayout")->GetCount(), 3) << "办公软件软件, 文档处理, 阅读扫描";
  EXPECT_EQ(Text(tab_->FindPart(L"SoftCount")), "4");
  ASSERT_NE(tab_->m_pCurSecond, nullptr);
  EXPECT_EQ(tab_->m_pCurSecond->m_nId, -1001);
  ASSERT_EQ(List()->GetCount(), 4);
  EXPECT_EQ(Text(RowPart(0, L"0,1,0,0")), "QXWriter V3.2.1.15");

  // The next start shows it from its cache, and answers that match the cache rebuild nothing.
  server_->ClearRequests();
  StartRun();
  EXPECT_EQ(List()->GetCount(), 4);
  Answer();
  EXPECT_EQ(server_->RequestsOfType("GetSoftByCategory").size(), 7u) << "asked once per category";
  EXPECT_EQ(rebuilds_, 0);
}

TEST_F(CatalogueRefresh, TheSelectionAndARunningDownloadSurviveTheRebuild) {
  StartRun();
  Answer();
  // A start whose cache lacks one category's list: its answer changes the catalogue.
  fs::remove(env_.softInfo() / "AllSoftListInfo_1_101.xml");
  StartRun();
  ASSERT_EQ(List()->GetCount(), 2) << "the category-wide page without 文档处理";
  DuiLib::COptionUI* reading = CSoftDownLoad_TabPage::OptionOf(Part(L"SoftDownLoad_LeftLayout")->GetItemAt(2));
  reading->Selected(true);
  ASSERT_EQ(tab_->m_pCurSecond->m_nId, 102);
  server_->SetFault("/soft/QXPdfReader_Setup.exe", {devserver::FaultKind::kStallMidBody, {}, -1});
  CDownLoadSoftNode* item = tab_->m_pCurSecond->m_arrItems[0];
  window_->pm.SendNotify(RowPart(0, L"0,2,0"), DUI_MSGTYPE_CLICK);
  ASSERT_TRUE(PumpUntil([&] { return RowPart(0, L"0,1,1,1")->IsVisible(); })) << "the download runs";
  List()->SelectItem(1);

  Answer();
  EXPECT_EQ(rebuilds_, 1);
  ASSERT_NE(tab_->m_pCurSecond, nullptr);
  EXPECT_EQ(tab_->m_pCurSecond->m_nId, 102) << "the selected tab stays selected";
  EXPECT_TRUE(CSoftDownLoad_TabPage::OptionOf(tab_->m_pCurSecond->m_pTabButton)->IsSelected());
  EXPECT_EQ(List()->GetCurSel(), 1) << "the selected row stays selected";
  EXPECT_EQ(tab_->m_pCurSecond->m_arrItems[0], item) << "the downloading item lives on";
  EXPECT_EQ(Text(RowPart(0, L"0,2,0")), "下载中");
  EXPECT_TRUE(RowPart(0, L"0,1,1,1")->IsVisible());
  EXPECT_EQ(CGlobalCounter::GetInstance()->GetCount(), 1);

  // The category-wide page now has the list that came in, and the download can be cancelled.
  CSoftDownLoad_TabPage::OptionOf(Part(L"SoftDownLoad_LeftLayout")->GetItemAt(0))->Selected(true);
  EXPECT_EQ(List()->GetCount(), 4);
  CSoftDownLoad_TabPage::OptionOf(Part(L"SoftDownLoad_LeftLayout")->GetItemAt(2))->Selected(true);
  window_->pm.SendNotify(RowPart(0, L"0,1,1,2"), DUI_MSGTYPE_CLICK);
  Pump();
  EXPECT_EQ(Text(RowPart(0, L"0,2,0")), "下 载");
  EXPECT_EQ(CGlobalCounter::GetInstance()->GetCount(), 0);
}

}  // namespace
}  // namespace softtest
