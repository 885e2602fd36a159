// The download tab headless: tabs and rows from a catalogue tree, the kinds of addresses, the
// rebuilds, and a download with its progress and cancel against the local maker server.

#include "soft/soft_download_tab_page.h"

#include "core/download_registry.h"
#include "net/categorys_list.h"
#include "shell/ui_helpers.h"
#include "soft/ui_thread_post.h"
#include "tests/soft/desktop_fixture.h"
#include "tests/support/null_desktop_services.h"
#include "tools/devserver/server.h"

namespace softtest {
namespace {

namespace fs = std::filesystem;
using DuiLib::CContainerUI;
using DuiLib::CControlUI;
using DuiLib::CListUI;

// Hands the window's notifications to the page, as the main frame does for its current page.
class PageNotifier : public DuiLib::INotifyUI {
 public:
  CSoftDownLoad_TabPage* page = nullptr;
  void Notify(DuiLib::TNotifyUI& msg) override {
    if (page) page->OnNotify(msg);
  }
};

// The folder picker answers what the test says.
class FolderPicker : public qxtest::NullDesktopServices {
 public:
  std::optional<std::wstring> answer;
  int asked = 0;
  std::optional<std::wstring> ChooseFolder(HWND, const std::wstring&, const std::wstring&) override {
    ++asked;
    return answer;
  }
};

class DownloadTab : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    CGlobalCounter::ReopenForTesting();
    OpenUiThreadChannel();
    server_ = StartDemoServer();
    qxtest::WriteFileBytes(env_.appDir() / "SoftInfo" / "msgs.ini",
                           "[DownLoadExt]\r\nUrlMode=html|htm\r\nExeMode=exe\r\n");
    fs::create_directories(downloads_.path());
    qxtest::WriteFileBytes(env_.softInfo() / "System.ini", "[DownLoad]\r\nKey=" + downloads_.path().string() + "\r\n");
    // The tree: a hidden first category, then one with a hidden second-level category.
    CQXCategorysList& list = CInterface2Net::GetInstance()->GetCategorysList();
    list.m_arrCategory.Add(Category(999, "装机必备", {{998, "隐藏"}}));
    list.m_arrCategory.Add(Category(1, "办公软件", {{101, "文档处理"}, {999, "装机必备"}}));
    list.m_arrCategory.Add(Category(5000, "实用工具", {{5001, "工具"}}));
    MakeWindow(870);
    page_ = new CSoftDownLoad_TabPage(nullptr);
    window_->desktop->Add(page_);
    notifier_.page = page_;
    window_->pm.AddNotifier(&notifier_);
  }
  void TearDown() override {
    win32::SetDesktopServices(nullptr);
    notifier_.page = nullptr;
    window_->desktop->Remove(page_);  // deletes the page: its items stop their downloads
    CloseUiThreadChannel();
    server_->Stop();
    CGlobalCounter::GetInstance()->StopAll();
    DesktopTest::TearDown();
  }
  CQXCategorysList::CQXCategorysInfo* Category(int id, const std::string& name,
                                               std::vector<std::pair<int, std::string>> seconds) {
    auto* first = new CQXCategorysList::CQXCategorysInfo;
    first->Id = id;
    first->Name = W(name);
    for (auto& [sid, sname] : seconds) {
      auto* second = new CQXCategorysList::CQXSecondCategoryInfo;
      second->Id = sid;
      second->Name = W(sname);
      auto add = [&](int softId, const std::string& soft, const std::string& url) {
        auto* s = new CQXCategorysList::CQX_SimSoftInfo;
        s->id = softId;
        s->name = W(soft);
        s->ver = L"1.0";
        s->downcount = 7;
        s->url = W(url);
        second->m_arrSoft.Add(s);
      };
      add(sid * 10 + 1, "Writer", server_->BaseUrl() + "/soft/QXWriter_Setup.exe");
      add(sid * 10 + 2, "Page", "http://example.invalid/info.HTML");
      first->m_arrSecond.Add(second);
    }
    return first;
  }
  CListUI* List() { return dynamic_cast<CListUI*>(page_->FindPart(L"SoftDownLoadlist")); }
  CControlUI* RowPart(int row, const wchar_t* path) { return FindControlByPath(List()->GetItemAt(row), path); }
  void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 1500 && !done(); ++i) {
      Pump();
      Sleep(10);
    }
    return done();
  }

  std::unique_ptr<devserver::Server> server_;
  qxtest::TempDir downloads_;
  CSoftDownLoad_TabPage* page_ = nullptr;
  PageNotifier notifier_;
};

TEST_F(DownloadTab, TabsAndRowsFollowTheCatalogueAndRebuildsDoNotDoubleThem) {
  page_->LoadPage();
  auto* top = dynamic_cast<CContainerUI*>(page_->FindPart(L"SoftDownLoad_TopLayout"));
  auto* left = dynamic_cast<CContainerUI*>(page_->FindPart(L"SoftDownLoad_LeftLayout"));
  ASSERT_EQ(top->GetCount(), 1) << "999 and 5000 get no tab";
  ASSERT_EQ(left->GetCount(), 2) << "the category-wide page and 101";
  EXPECT_EQ(U(page_->FindPart(L"SoftCount")->GetText().GetString()), "2") << "the first shown category counts";
  ASSERT_NE(page_->m_pCurSecond, nullptr) << "a hidden first category leaves a selection";
  EXPECT_EQ(page_->m_pCurSecond->m_nId, -1001);
  EXPECT_EQ(U(page_->m_pCurSecond->m_strName), "办公软件软件");
  ASSERT_EQ(List()->GetCount(), 2);
  EXPECT_EQ(U(RowPart(0, L"0,1,0,0")->GetText().GetString()), "Writer V1.0");
  EXPECT_EQ(U(RowPart(0, L"0,1,0,1,1")->GetText().GetString()), "已下载7次");
  EXPECT_EQ(U(RowPart(0, L"0,2,0")->GetText().GetString()), "下 载");
  EXPECT_EQ(page_->m_pCurSecond->m_arrItems[0]->m_nKind, 2);
  EXPECT_EQ(page_->m_pCurSecond->m_arrItems[1]->m_nKind, 1) << "upper-case extension, lower-case list";
  page_->RefreshPage();
  page_->RefreshPage();
  EXPECT_EQ(List()->GetCount(), 2);

  // The second tab: the first page is unbound, the second built.
  CSecondDownLoadPage* wide = page_->m_pCurSecond;
  CSoftDownLoad_TabPage::OptionOf(left->GetItemAt(1))->Selected(true);
  EXPECT_EQ(page_->m_pCurSecond->m_nId, 101);
  EXPECT_EQ(wide->m_arrItems[0]->m_pRow, nullptr);
  EXPECT_EQ(List()->GetCount(), 2);
}

TEST_F(DownloadTab, ADownloadShowsItsProgressSurvivesATabSwitchAndCancels) {
  server_->SetFault("/soft/QXWriter_Setup.exe", {devserver::FaultKind::kStallMidBody, {}, -1});
  page_->LoadPage();
  CDownLoadSoftNode* item = page_->m_pCurSecond->m_arrItems[0];
  window_->pm.SendNotify(RowPart(0, L"0,2,0"), DUI_MSGTYPE_CLICK);
  ASSERT_TRUE(PumpUntil([&] { return RowPart(0, L"0,1,1,1")->IsVisible(); })) << "the progress bar shows";
  EXPECT_EQ(U(RowPart(0, L"0,2,0")->GetText().GetString()), "下载中");
  EXPECT_FALSE(RowPart(0, L"0,2,0")->IsEnabled());
  EXPECT_TRUE(PumpUntil([&] { return item->m_nDoneKB > 0 || item->m_nTotalKB < 10000; }));
  EXPECT_EQ(CGlobalCounter::GetInstance()->GetCount(), 1);

  // Away and back: the row shows the running download at once.
  auto* left = dynamic_cast<CContainerUI*>(page_->FindPart(L"SoftDownLoad_LeftLayout"));
  CSoftDownLoad_TabPage::OptionOf(left->GetItemAt(1))->Selected(true);
  CSoftDownLoad_TabPage::OptionOf(left->GetItemAt(0))->Selected(true);
  EXPECT_EQ(U(RowPart(0, L"0,2,0")->GetText().GetString()), "下载中");
  EXPECT_TRUE(RowPart(0, L"0,1,1,1")->IsVisible());

  window_->pm.SendNotify(RowPart(0, L"0,1,1,2"), DUI_MSGTYPE_CLICK);
  Pump();
  EXPECT_EQ(U(RowPart(0, L"0,2,0")->GetText().GetString()), "下 载");
  EXPECT_FALSE(RowPart(0, L"0,1,1,1")->IsVisible());
  EXPECT_EQ(CGlobalCounter::GetInstance()->GetCount(), 0) << "cancelled: no longer counted";
  EXPECT_EQ(CGlobalCounter::GetInstance()->GetDownFileCount(), 1) << "its file waits for exit";
}

TEST_F(DownloadTab, AnotherFileGoesToThePickedFolderAndACancelledPickerFetchesNothing) {
  // ".exe" is no installer here: the download asks where it goes.
  qxtest::WriteFileBytes(env_.appDir() / "SoftInfo" / "msgs.ini",
                         "[DownLoadExt]\r\nUrlMode=html|htm\r\nExeMode=msi\r\n");
  FolderPicker picker;
  win32::SetDesktopServices(&picker);
  page_->LoadPage();
  CDownLoadSoftNode* item = page_->m_pCurSecond->m_arrItems[0];
  ASSERT_EQ(item->m_nKind, 3);
  auto fetches = [this] {
    int n = 0;
    for (const auto& r : server_->Requests()) n += r.target == "/soft/QXWriter_Setup.exe";
    return n;
  };

  window_->pm.SendNotify(RowPart(0, L"0,2,0"), DUI_MSGTYPE_CLICK);
  ASSERT_TRUE(PumpUntil([&] { return !item->HasRunningDownload(); }));
  Pump();
  EXPECT_EQ(picker.asked, 1);
  EXPECT_EQ(U(RowPart(0, L"0,2,0")->GetText().GetString()), "下 载") << "cancelled: the row is reset";
  EXPECT_EQ(fetches(), 0);
  EXPECT_TRUE(fs::is_empty(downloads_.path()));

  qxtest::TempDir chosen;
  picker.answer = chosen.path().wstring();
  window_->pm.SendNotify(RowPart(0, L"0,2,0"), DUI_MSGTYPE_CLICK);
  ASSERT_TRUE(PumpUntil([&] { return !item->HasRunningDownload(); }));
  EXPECT_EQ(fetches(), 1);
  EXPECT_EQ(fs::file_size(chosen.path() / "Writer.exe"),
            fs::file_size(fs::path(QX_SOURCE_DIR) / "tools/devserver/data/files/soft/QXWriter_Setup.exe"));
  EXPECT_TRUE(fs::is_empty(downloads_.path())) << "not the download folder";
  EXPECT_EQ(CGlobalCounter::GetInstance()->GetCount(), 0);
}

TEST(DownloadKind, ExtensionsAgainstTheLists) {
  struct Case {
    const char* url;
    int kind;
  } cases[] = {
      {"http://h/a.EXE", 2}, {"http://h/page.html", 1},        {"http://h/a.zip", 3},
      {"http://h/noext", 3}, {"http://h.example/dir/file", 3}, {"http://h/a.exe?x=1", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(DownloadKindOf(W(c.url), L"html|htm", L"exe|msi"), c.kind) << c.url;
}

}  // namespace
}  // namespace softtest
