// The own-software page: its menu entries, the company link, and where answers go.
#include "net/request_manager.h"
#include "net/run_soft_info.h"
#include "soft/own_soft_tab_page.h"
#include "tests/soft/desktop_fixture.h"
#include "tests/soft/prompt_script.h"

namespace softtest {
namespace {

class Page : public DesktopTest {};

TEST_F(Page, TheMenuOffersWhatFitsThePlaceItOpensOn) {
  MakeWindow();
  COwnSoft_SoftInfo* program = NewProgram("p");
  COwnSoft_FolderInfo* folder = NewFolder("f", 1);
  struct Case {
    const COwnSoft_ItemBase* item;
    std::vector<std::tuple<UINT, std::wstring, std::wstring>> want;
  } cases[] = {
      {program,
       {{32775, L"运行软件", L""},
        {32776, L"删除图标", L"Popup_Menu_del.png"},
        {32777, L"软件定位", L"PopUp_Menu_Pos.png"}}},
      {folder, {{32779, L"删除文件夹", L"Popup_Menu_del.png"}, {32780, L"重命名", L""}}},
      {nullptr, {{32781, L"刷新", L"PopUp_Menu_ReFresh.png"}, {32778, L"新建文件夹", L""}}},
  };
  for (const auto& c : cases) {
    std::vector<std::tuple<UINT, std::wstring, std::wstring>> got;
    for (const auto& e : COwnSoft_TabPage::MenuEntriesFor(c.item)) got.emplace_back(e.id, e.text, e.picture);
    EXPECT_EQ(got, c.want);
  }
  delete program;
  delete folder;
}

TEST_F(Page, TheCompanyLinkLosesItsMarkUp) {
  struct Case {
    std::string text, url;
  } cases[] = {
      {"官方网站： http://www.corvane.example  [点击访问]", "http://www.corvane.example"},
      {"{a}{u}http://x.example{/u}{/a}", "http://x.example"},
      {"0123456789abc", ""},  // fewer than 14 characters
      {"01234567890123", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(U(COwnSoft_TabPage::CompanyUrlOf(W(c.text))), c.url) << c.text;
}

TEST_F(Page, AnswersGoWhereTheirCodesSayAndTheMouseAndCommandsActOnlyWhereTheyShould) {
  MakeWindow();
  CQXBoxRunSoftInfoOpr::ReopenForTesting();  // the usage report has its counts to send
  COwnSoft_TabPage* page = MakePage();
  CRequestManager queue;
  page->UseRequestManager(&queue);
  COwnSoft_PageOpr& opr = page->GetPageOpr();
  COwnSoftItemList items, none;
  auto* product = new COwnSoft_SoftInfo(&opr);
  product->AttachControl(CreateItemTile(&window_->pm));
  CDesktopSoftRecord record;
  record.SoftName = L"QXPlayer";
  record.SoftType = 2001;
  record.Version = L"8.0.3.10";
  record.RunPath = Program("QXPlayer") + L".gone";  // its program has gone
  SetSoftRecord(product, record);
  items.Add(product);
  ASSERT_EQ(opr.FlowItems(opr.AddPage(), items, none, COwnSoft_PageOpr::kFlowGrowing), 1);
  opr.ShowPage(0);
  window_->pm.ReSize_AllControl();
  opr.SetItemUpdateFlag(product, 1);

  auto* batch = new CRequestInfo;
  auto add = [&](int code, int sub, const std::string& reply) {
    auto* c = new CCommunInfo;
    c->m_nReceiverCode = code;
    c->m_nSubCode = sub;
    c->m_strReply = W(reply);
    batch->m_arrCommunInfo.Add(c);
  };
  add(kCatalogueReceiverCode, 0, R"({"type":"getsoftcategorylist","data":[]})");
  add(kUsageReportReceiverCode, 0, R"({"type":"getsoftcategorylist","data":[{"id":1}]})");  // ignored
  add(0, kUpdateConfigSubCode, "<C/>");                   // no release: the product's flag is cleared
  add(0, 0, R"({"type":"getrecommendSoft","data":[]})");  // the pushed-software layer's
  page->OnServerResponse(batch);                          // the page deletes the batch (ASan checks it once)
  EXPECT_EQ(qxtest::ReadFileBytes(env_.softInfo() / "AllSoftListInfo.xml"),
            R"({"type":"getsoftcategorylist","data":[]})");
  EXPECT_EQ(product->m_bUpdate, 0);

  // The usage report goes only on the page's own timer.
  DuiLib::TNotifyUI msg;
  msg.sType = DUI_MSGTYPE_TIMER;
  msg.pSender = window_->desktop;
  msg.wParam = kUsageReportTimerId;
  page->OnNotify(msg);
  EXPECT_EQ(queue.GetQueueLength(), 0);
  msg.pSender = page;
  page->OnNotify(msg);
  EXPECT_EQ(queue.GetQueueLength(), 1);

  // A right click outside the desktop opens nothing (the menu point stays); inside it does.
  PromptScript prompts;
  const RECT tile = product->m_pTile->GetPos();
  const POINT onTile{(tile.left + tile.right) / 2, (tile.top + tile.bottom) / 2};
  const POINT empty{onTile.x, onTile.y + 200};
  BOOL handled = FALSE;
  EXPECT_EQ(page->OnRButtonUp(WM_RBUTTONUP, 0, MAKELPARAM(5000, 5000), handled), 0);
  EXPECT_EQ(page->GetMenuPoint().x, 0);
  page->OnRButtonUp(WM_RBUTTONUP, 0, MAKELPARAM(empty.x, empty.y), handled);
  EXPECT_EQ(page->GetMenuPoint().y, empty.y);
  page->OnCommand(ID_OWNSOFT_RUN, nullptr);  // nothing at the menu point: nothing happens
  EXPECT_TRUE(prompts.asked.empty());
  page->OnRButtonUp(WM_RBUTTONUP, 0, MAKELPARAM(onTile.x, onTile.y), handled);
  prompts.answers = {{false, false}};
  page->OnCommand(ID_OWNSOFT_RUN, nullptr);  // the program at the menu point: its file is gone
  EXPECT_EQ(prompts.asked, std::vector<std::string>{"没有找到可执行程序，是否删除快捷方式?"});
}

}  // namespace
}  // namespace softtest
