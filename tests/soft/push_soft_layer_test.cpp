// The pushed-software layer: the list it keeps, its buttons and detail box, and its downloads
// against the local server.

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/general_helpers.h"
#include "core/icon_cache.h"
#include "core/settings.h"
#include "net/commun_info.h"
#include "net/interface2net.h"
#include "shell/shell_globals.h"
#include "soft/own_soft_tab_page.h"
#include "soft/push_soft_layer.h"
#include "soft/push_soft_manager.h"
#include "soft/ui_thread_post.h"
#include "tests/soft/desktop_fixture.h"
#include "tests/soft/prompt_script.h"
#include "tools/devserver/server.h"

namespace fs = std::filesystem;

namespace softtest {
namespace {

std::string Element(int id, const std::string& showName, const std::string& url = "http://127.0.0.1:9/x.exe",
                    const std::string& ico = "a.png") {
  return R"({"id":)" + std::to_string(id) + R"(,"showname":")" + showName + R"(","name":")" + showName +
         R"(正式版","ver":"1.0","ico":")" + ico + R"(","size":"1.2M","url":")" + url + R"(","summary":"简介)" +
         std::to_string(id) + R"("})";
}

std::string Reply(const std::vector<std::string>& elements) {
  std::string list;
  for (const std::string& e : elements) list += (list.empty() ? "" : ",") + e;
  return R"({"type":"getrecommendSoft","status":"0","errorcode":"","data":[)" + list + "]}";
}

TEST(PushSoftManager, KeepsTheListsOrderWithoutTheDesktopsProgramsAndDropsIconsWithPathPieces) {
  CPushSoftManager manager;
  ASSERT_TRUE(manager.Init(W(Reply({Element(1, "一"), Element(2, "二"), Element(3, "三", "u", "../../x.ico"),
                                    Element(4, "四"), Element(5, "五"), R"("no object")"})),
                           [](int id) { return id == 2 || id == 4; }));
  const auto& records = manager.Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].id, 1);
  EXPECT_EQ(U(records[0].showName), "一");
  EXPECT_EQ(U(records[0].name), "一正式版");
  EXPECT_EQ(U(records[0].summary), "简介1");
  EXPECT_EQ(records[1].id, 3);
  EXPECT_TRUE(records[1].icon.IsEmpty()) << "an icon name with path pieces is no icon";
  EXPECT_EQ(records[2].id, 5);
  EXPECT_FALSE(manager.Init(L"not json", nullptr));
  EXPECT_TRUE(manager.Records().empty());
}

class PushSoftLayerTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    InitDownloadDisplayLock();
    qxtest::WriteFileBytes(env_.softInfo() / "System.ini", "");
    OpenUiThreadChannel();
    fs::copy(fs::path(QX_SOURCE_DIR) / "tools/devserver/data", serverData_.path(), fs::copy_options::recursive);
    fs::create_directories(serverData_.path() / "files" / "t");
    qxtest::WriteFileBytes(serverData_.path() / "files" / "t" / "big.exe", std::string(400 * 1024, 'x'));
    devserver::ServerOptions options;
    options.dataDir = serverData_.path();
    server_ = std::make_unique<devserver::Server>(options);
    server_->Start();
    MakeWindow(900);
    page_ = new COwnSoft_TabPage(nullptr);
    window_->desktop->Add(page_);
    window_->pm.ReSize_AllControl();
    strip_ = static_cast<DuiLib::CContainerUI*>(page_->FindSubControl(L"OwnSoftPage_bottom_PushSoftLayout"));
    ASSERT_NE(strip_, nullptr);
    layer_ = std::make_unique<CPushSoftLayerOpr>(page_, strip_);
  }
  void TearDown() override {
    layer_.reset();  // stops and joins what still runs
    server_->Stop();
    DesktopTest::TearDown();
  }
  void Load(const std::string& reply) {
    CCommunInfo exchange;
    exchange.m_strReply = W(reply);
    layer_->LoadPushSoft(&exchange);
    window_->pm.ReSize_AllControl();
  }
  void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  // Pumps the UI thread until the layer has no download, at most 20 s.
  bool WaitForDownloads() {
    for (int i = 0; i < 2000 && layer_->GetDownloadCount() > 0; ++i) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return layer_->GetDownloadCount() == 0;
  }
  void Click(DuiLib::CControlUI* control) {
    DuiLib::TNotifyUI msg;
    msg.sType = DUI_MSGTYPE_CLICK;
    msg.pSender = control;
    layer_->OnClick(msg);
  }
  POINT CenterOf(DuiLib::CControlUI* control) {
    const RECT& r = control->GetPos();
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  qxtest::TempDir serverData_;
  qxtest::TempDir downloads_;
  std::unique_ptr<devserver::Server> server_;
  COwnSoft_TabPage* page_ = nullptr;
  DuiLib::CContainerUI* strip_ = nullptr;
  std::unique_ptr<CPushSoftLayerOpr> layer_;
  PromptScript prompts_;
};

TEST_F(PushSoftLayerTest, FiveProgramsMakeThreeButtonsWithTheirNames) {
  Load(Reply({Element(11, "甲"), Element(12, "乙"), Element(13, "丙"), Element(14, "丁"), Element(15, "戊")}));
  ASSERT_EQ(layer_->GetButtonCount(), 3);
  EXPECT_EQ(strip_->GetCount(), 3);
  EXPECT_EQ(U(layer_->GetButton(0)->Button()->GetText()), "甲");
  EXPECT_EQ(U(layer_->GetButton(2)->Button()->GetText()), "丙");
  EXPECT_FALSE(layer_->GetButton(0)->Progress()->IsVisible());
  Load(Reply({Element(16, "己")}));
  EXPECT_EQ(layer_->GetButtonCount(), 1) << "every reply rebuilds the strip";
}

TEST_F(PushSoftLayerTest, AButtonsMissingCatalogueIconIsFetchedInTheBackground) {
  auto* first = new CQXCategorysList::CQXCategorysInfo;
  auto* second = new CQXCategorysList::CQXSecondCategoryInfo;
  auto* soft = new CQXCategorysList::CQX_SimSoftInfo;
  soft->id = 3003;
  soft->ico = L"qxinput.png";
  soft->icourl = W(server_->BaseUrl() + "/icons/qxinput.png");
  second->m_arrSoft.Add(soft);
  first->m_arrSecond.Add(second);
  CInterface2Net::GetInstance()->GetCategorysList().m_arrCategory.Add(first);

  Load(Reply({Element(3003, "拼音输入法", "http://127.0.0.1:9/x.exe", "qxinput.png")}));
  ASSERT_EQ(layer_->GetButtonCount(), 1);
  std::vector<CString> arrived;
  for (int i = 0; i < 2000 && arrived.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    arrived = page_->GetPageOpr().ShowArrivedIcons();  // what the desktop's timer does
  }
  ASSERT_EQ(arrived.size(), 1u);
  EXPECT_EQ(U(arrived[0]), U(GetSysIconDir()) + "qxinput.png");
  EXPECT_TRUE(IsExistingFile(arrived[0]));
  layer_->ShowArrivedIcons(arrived);
}

TEST_F(PushSoftLayerTest, HoveringAButtonShowsItsDetailBoxAboveItAndLeavingBothHidesIt) {
  Load(Reply({Element(11, "甲"), Element(12, "乙"), Element(13, "丙")}));
  CPushSoftLayerOpr::CSoftButtonInfo* first = layer_->GetButton(2);  // far enough from the left edge
  layer_->OnMouseMove(CenterOf(first->Button()));
  window_->pm.ReSize_AllControl();
  DuiLib::CControlUI* box = layer_->GetDetailBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(first->m_bDetailShown, 1);
  const RECT button = first->Button()->GetPos();
  const RECT r = box->GetPos();
  EXPECT_EQ(r.left, button.right - 246);
  EXPECT_EQ(r.top, button.top - 150);
  EXPECT_EQ(r.right, button.right - 14);
  EXPECT_EQ(r.bottom, button.top + 2);
  EXPECT_EQ(U(static_cast<DuiLib::CContainerUI*>(box)->GetItemAt(0)->GetText()), "丙正式版");
  EXPECT_EQ(U(static_cast<DuiLib::CContainerUI*>(box)->GetItemAt(1)->GetText()), "简介13");
  layer_->OnMouseMove(POINT{(r.left + r.right) / 2, r.top + 10});  // inside the box: it stays
  EXPECT_EQ(layer_->GetDetailBox(), box);
  CPushSoftLayerOpr::CSoftButtonInfo* edge = layer_->GetButton(0);
  layer_->OnMouseMove(CenterOf(edge->Button()));  // the other button takes it
  window_->pm.ReSize_AllControl();
  EXPECT_EQ(first->m_bDetailShown, 0);
  EXPECT_EQ(edge->m_bDetailShown, 1);
  EXPECT_EQ(layer_->GetDetailBox()->GetPos().left, page_->GetPos().left) << "moved right to be seen whole";
  EXPECT_EQ(layer_->GetDetailBox()->GetPos().bottom, edge->Button()->GetPos().top + 2);
  layer_->OnMouseMove(POINT{1, 1});
  EXPECT_EQ(layer_->GetDetailBox(), nullptr);
}

TEST_F(PushSoftLayerTest, OneClickOneDownloadThatRunsToItsEndAndLeavesTheButtonIdle) {
  SetSoftDownloadDir(W(downloads_.path().string()));
  Load(Reply({Element(11, "甲", server_->BaseUrl() + "/t/big.exe")}));
  CPushSoftLayerOpr::CSoftButtonInfo* button = layer_->GetButton(0);
  Click(button->Button());  // no detail box: the click is not the layer's
  EXPECT_EQ(layer_->GetDownloadCount(), 0);
  layer_->OnMouseMove(CenterOf(button->Button()));
  server_->SetFault("/t/big.exe", {devserver::FaultKind::kDelay, std::chrono::milliseconds(300), 1});
  Click(button->Button());
  Click(button->Button());  // already downloading: nothing more starts
  EXPECT_EQ(layer_->GetDownloadCount(), 1);
  EXPECT_EQ(button->m_bDownloading, 1);
  EXPECT_TRUE(button->Progress()->IsVisible());
  EXPECT_TRUE(button->Button()->GetText().IsEmpty());
  Load(Reply({Element(12, "乙")}));  // a reply while a download runs changes nothing
  EXPECT_EQ(layer_->GetButtonCount(), 1);
  EXPECT_EQ(layer_->GetButton(0), button);
  ASSERT_TRUE(WaitForDownloads());
  EXPECT_EQ(button->m_bDownloading, 0);
  EXPECT_EQ(U(button->Button()->GetText()), "甲");
  EXPECT_EQ(fs::file_size(downloads_.path() / "甲.exe"), 400u * 1024) << "kept, not started: it is not signed";
  EXPECT_EQ(prompts_.told, std::vector<std::string>{"安装程序未通过数字签名验证，没有启动：甲"});
}

TEST_F(PushSoftLayerTest, CancelStopsTheDownloadAndNoFolderStartsNothing) {
  SetSoftDownloadDir(W((downloads_.path() / "missing").string()));
  Load(Reply({Element(11, "甲", server_->BaseUrl() + "/t/big.exe")}));
  CPushSoftLayerOpr::CSoftButtonInfo* button = layer_->GetButton(0);
  layer_->OnMouseMove(CenterOf(button->Button()));
  Click(button->Button());
  EXPECT_EQ(layer_->GetDownloadCount(), 0) << "without the download folder nothing starts";
  EXPECT_EQ(prompts_.asked, std::vector<std::string>{"请到系统设置确认指定存放路径是否存在"});

  SetSoftDownloadDir(W(downloads_.path().string()));
  server_->SetFault("/t/big.exe", {devserver::FaultKind::kStallMidBody, {}, 1});
  Click(button->Button());
  ASSERT_EQ(layer_->GetDownloadCount(), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Click(button->Cancel());
  ASSERT_TRUE(WaitForDownloads());
  EXPECT_EQ(button->m_bDownloading, 0);
  EXPECT_FALSE(button->Cancel()->IsVisible());
}

TEST_F(PushSoftLayerTest, ThePageGoingAwayStopsAndJoinsARunningDownload) {
  SetSoftDownloadDir(W(downloads_.path().string()));
  Load(Reply({Element(11, "甲", server_->BaseUrl() + "/t/big.exe")}));
  layer_->OnMouseMove(CenterOf(layer_->GetButton(0)->Button()));
  server_->SetFault("/t/big.exe", {devserver::FaultKind::kStallMidBody, {}, 1});
  Click(layer_->GetButton(0)->Button());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto started = std::chrono::steady_clock::now();
  layer_.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  Pump();  // the thread's last reports find the layer gone
}

}  // namespace
}  // namespace softtest
