// The news page against the local server: loading, paging and the page cache, the rows' marks
// and links, and what a broken answer does.
#include "core/settings.h"
#include "pages/list_data_pool.h"
#include "pages/news_tab_page.h"
#include "tests/pages/pages_env.h"

namespace pagestest {
namespace {

class NewsPage : public PagesTest {
 protected:
  CNews_TabPage* Load() {
    page_ = Host(new CNews_TabPage(nullptr));
    page_->RefreshPage();
    Serve();
    return page_;
  }
  DuiLib::CControlUI* BarButton(const char* text) {
    auto* bar =
        static_cast<DuiLib::CContainerUI*>(Find(page_, L"NewsPage_ChangeButton")->GetInterface(DUI_CTR_CONTAINER));
    for (int i = 0; i < bar->GetCount(); ++i) {
      DuiLib::CControlUI* option = page_->GetManager()->FindSubControlByName(bar->GetItemAt(i), L"pagechange");
      if (U(option->GetText()) == text) return option;
    }
    return nullptr;
  }
  DuiLib::CContainerUI* List() {
    return static_cast<DuiLib::CContainerUI*>(Find(page_, L"Newslist")->GetInterface(DUI_CTR_CONTAINER));
  }
  DuiLib::CControlUI* Row(int i) { return List()->GetItemAt(i); }
  DuiLib::CControlUI* RowPart(int i, const wchar_t* name) {
    return page_->GetManager()->FindSubControlByName(Row(i), name);
  }
  bool ShowsFailed() {
    DuiLib::CControlUI* failed = Find(page_, L"disablelayout");
    return page_->m_pPageStyle && page_->m_pPageStyle->IsVisible() && failed && failed->IsVisible();
  }
  CNews_TabPage* page_ = nullptr;
};

TEST_F(NewsPage, PagesAreFetchedOnceAndShownTwelveAtATime) {
  StartServer();
  Load();
  auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].type, "getnews");
  EXPECT_EQ(sent[0].data["cid"].asInt(), 0);
  EXPECT_EQ(sent[0].data["newsid"].asInt(), 0);
  EXPECT_EQ(sent[0].data["count"].asInt(), 12);
  EXPECT_EQ(page_->m_nLoaded, 1);
  EXPECT_EQ(Titles(page_, L"Newslist").size(), 12u);
  EXPECT_EQ(PageBar(page_, L"NewsPage_ChangeButton"), "< [1] 2 3 >");
  EXPECT_EQ(U(Find(page_, L"news_total")->GetText()), "3");
  EXPECT_TRUE(Find(page_, L"news_changetext")->IsVisible());

  Notify(page_, Row(0), DUI_MSGTYPE_ITEMCLICK);  // expanded, then its page goes
  Notify(page_, BarButton("2"));
  Serve();
  sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].data["newsid"].asInt(), 116);  // the second page key of the first reply
  EXPECT_EQ(U(RowPart(0, L"index")->GetText()), "13");
  for (int i = 0; i < 12; ++i) {  // rows of the new page start collapsed, whatever the old ones were
    EXPECT_EQ(Row(i)->GetFixedHeight(), 32) << i;
    EXPECT_FALSE(
        static_cast<DuiLib::COptionUI*>(RowPart(i, L"arrowoption")->GetInterface(DUI_CTR_OPTION))->IsSelected());
    EXPECT_TRUE(RowPart(i, L"detailbutton")->IsVisible()) << i;
  }
  EXPECT_EQ(PageBar(page_, L"NewsPage_ChangeButton"), "< 1 [2] 3 >");

  Notify(page_, BarButton("1"));  // cached: nothing is sent
  Serve();
  EXPECT_TRUE(TakeSent().empty());
  EXPECT_EQ(Titles(page_, L"Newslist").size(), 12u);

  Notify(page_, Find(page_, L"news_total"));  // the last page
  Serve();
  EXPECT_EQ(TakeSent().size(), 1u);
  EXPECT_EQ(Titles(page_, L"Newslist").size(), 4u);
  EXPECT_EQ(U(RowPart(0, L"index")->GetText()), "25");

  Find(page_, L"news_pagechangeeidt")->SetText(L"9");  // beyond the last page: ignored
  Notify(page_, Find(page_, L"news_changeok"));
  EXPECT_EQ(U(RowPart(0, L"index")->GetText()), "25");
}

// Answers by their codes, as the request queue hands them back.
CRequestInfo* Batch(std::initializer_list<std::tuple<int, int, std::string>> exchanges) {
  auto* batch = new CRequestInfo;
  for (const auto& [code, sub, reply] : exchanges) {
    auto* c = new CCommunInfo;
    c->m_nReceiverCode = code;
    c->m_nSubCode = sub;
    c->m_strReply = W(reply);
    batch->m_arrCommunInfo.Add(c);
  }
  batch->m_bSuccess = 1;
  return batch;
}

std::string NewsReply(std::initializer_list<int> pageIds, int firstId = 1) {
  std::string pages;
  for (int id : pageIds) pages += (pages.empty() ? "" : ",") + std::string("{\"id\":") + std::to_string(id) + "}";
  return R"({"type":"getnews","status":"0","data":{"newsitems":[{"id":)" + std::to_string(firstId) +
         R"(,"title":"t","url":"","summary":"s","push":0}],"pageinfo":[)" + pages + "]}}";
}

TEST_F(NewsPage, EachAnswerGoesToThePoolThatAskedForIt) {
  CListDataPoolArray pools(nullptr);
  CStringArray names;
  CUIntArray ids;
  names.Add(L"全部");
  ids.Add(0);
  names.Add(L"办公");
  ids.Add(7);
  pools.CreatePools(names, ids);
  EXPECT_EQ(queue_.GetQueueLength(), 2);
  std::unique_ptr<CRequestInfo> batch(
      Batch({{kNewsFirstPageReceiver, 7, NewsReply({50, 40})},
             {kNewsFirstPageReceiver, 0, R"({"type":"getnews","data":{"newsitems":[]}})"}}));
  EXPECT_TRUE(pools.OnAnswer(batch.get()));
  ASSERT_TRUE(pools.AllLoaded());
  CListDataPool* all = pools.FindPool(L"全部");
  CListDataPool* office = pools.FindPool(L"办公");
  EXPECT_EQ(all->GetPageCount(), 1);  // no "pageinfo": one page, key 0
  ASSERT_EQ(office->GetPageCount(), 3);
  EXPECT_EQ(office->m_arrPages.GetAt(1)->m_nKey, 50);
  EXPECT_EQ(office->m_arrPages.GetAt(2)->m_nPreviousKey, 50);

  // A later page reaches its own pool only, even where another pool has a page of that key.
  batch.reset(Batch({{kNewsFirstPageReceiver, 0, NewsReply({50})}}));
  CListDataPoolArray others(nullptr);
  others.CreatePools(names, ids);
  others.OnAnswer(batch.get());
  batch.reset(Batch({{kNewsFirstPageReceiver, 7, NewsReply({50})}}));
  others.OnAnswer(batch.get());
  batch.reset(Batch({{7, 50, NewsReply({}, 77)}}));
  EXPECT_TRUE(others.OnAnswer(batch.get()));
  EXPECT_EQ(others.FindPool(L"办公")->m_arrPages.GetAt(1)->m_bLoaded, 1);
  EXPECT_EQ(others.FindPool(L"全部")->m_arrPages.GetAt(1)->m_bLoaded, 0);

  // After a refresh a page still on its way is no new pool's first page.
  pools.CreatePools(names, ids);
  batch.reset(Batch({{7, 50, NewsReply({}, 77)}}));
  pools.OnAnswer(batch.get());
  EXPECT_EQ(pools.FindPool(L"办公")->m_bLoaded, 0);

  // A first page that is no news page leaves the pool waiting, so it is asked for again.
  for (const char* bad : {"not json", R"({"type":"getnews","status":"01","errorcode":"x"})",
                          R"({"type":"getnews","data":{"newsitems":[{"id":"1","title":2}]}})"}) {
    batch.reset(Batch({{kNewsFirstPageReceiver, 0, bad}}));
    EXPECT_FALSE(pools.OnAnswer(batch.get())) << bad;
    EXPECT_EQ(pools.FindPool(L"全部")->m_bLoaded, 0) << bad;
  }
}

TEST_F(NewsPage, RowsShowTheirMarksAndOpenOnlyWebAddresses) {
  AddUnreadNewsId(9);
  SetNewsRead(3);
  UseReplies([](const std::string&, const Json::Value&) {
    return std::string(
        R"({"type":"getnews","data":{"newsitems":[)"
        R"({"id":9,"title":"推送","url":"https://news.example/9","summary":"s9","push":1},)"
        R"({"id":8,"title":"<b>粗</b>{a x}链接{/a}","url":"file:///etc/passwd","summary":"<script>alert(1)</script>","push":0},)"
        R"({"id":3,"title":"已读","url":"","summary":"s3","push":0}]}})");
  });
  Load();
  ASSERT_EQ(Titles(page_, L"Newslist").size(), 3u);
  EXPECT_TRUE(RowPart(0, L"newoption")->IsVisible());
  auto* markup = static_cast<DuiLib::CLabelUI*>(RowPart(1, L"title")->GetInterface(DUI_CTR_LABEL));
  EXPECT_EQ(U(markup->GetText()), "<b>粗</b>{a x}链接{/a}");  // text, never markup
  EXPECT_FALSE(markup->IsShowHtml());
  EXPECT_EQ(markup->GetFont(), 1);  // never opened
  EXPECT_EQ(static_cast<DuiLib::CLabelUI*>(RowPart(2, L"title")->GetInterface(DUI_CTR_LABEL))->GetFont(), -1);
  EXPECT_FALSE(RowPart(2, L"detailbutton")->IsVisible());  // no url

  RemoveUnreadNewsId(9);  // read in the popup meanwhile
  page_->GetOperator().RefreshNewMarks();
  EXPECT_FALSE(RowPart(0, L"newoption")->IsVisible());
  AddUnreadNewsId(9);
  page_->GetOperator().RefreshNewMarks();  // marks only ever go
  EXPECT_FALSE(RowPart(0, L"newoption")->IsVisible());
  page_->ResetLoadState();
  page_->RefreshPage();
  Serve();
  EXPECT_TRUE(RowPart(0, L"newoption")->IsVisible());

  Notify(page_, Row(0), DUI_MSGTYPE_ITEMCLICK);  // the pushed row: read, expanded
  EXPECT_EQ(Row(0)->GetFixedHeight(), 135);
  EXPECT_FALSE(RowPart(0, L"newoption")->IsVisible());
  EXPECT_EQ(IsUnreadNewsId(9), 0);
  Notify(page_, RowPart(0, L"detailbutton"));
  Notify(page_, Row(1), DUI_MSGTYPE_ITEMCLICK);  // the other row: marked read at once
  EXPECT_EQ(Row(0)->GetFixedHeight(), 32);
  EXPECT_EQ(markup->GetFont(), 0);
  EXPECT_EQ(IsNewsNotRead(8), 0);
  Notify(page_, RowPart(1, L"detailbutton"));  // "file:" never reaches the shell
  EXPECT_EQ(opened_, std::vector<std::string>{"https://news.example/9"});
  EXPECT_NE(RunLog().find("不是网页地址"), std::string::npos);

  // A click on the expanded row collapses it and redraws the page.
  Notify(page_, Row(1), DUI_MSGTYPE_ITEMCLICK);
  EXPECT_EQ(Row(1)->GetFixedHeight(), 32);
}

TEST_F(NewsPage, RowsRedrawnUnderAnExpandedOrHoveredRowAreForgotten) {
  StartServer();
  Load();
  Notify(page_, Row(2), DUI_MSGTYPE_ITEMCLICK);
  const RECT& r = Row(3)->GetPos();
  BOOL handled = FALSE;
  page_->OnMouseMove(WM_MOUSEMOVE, 0, MAKELPARAM(r.left + 5, r.top + 5), handled);
  Notify(page_, Find(page_, L"tab"));  // the same tab again: its rows are built anew
  Notify(page_, Row(0), DUI_MSGTYPE_ITEMCLICK);
  page_->OnMouseMove(WM_MOUSEMOVE, 0, MAKELPARAM(r.left + 5, r.top + 5), handled);
  EXPECT_EQ(Row(0)->GetFixedHeight(), 135);
  page_->OnServerResponse(Batch({{7, 50, NewsReply({}, 77)}}));  // a late page of another tab
  EXPECT_EQ(Row(0)->GetFixedHeight(), 135);                      // the open row stays open
  Notify(page_, Row(1), DUI_MSGTYPE_ITEMCLICK);
  page_->OnMouseMove(WM_MOUSEMOVE, 0, MAKELPARAM(1, 1), handled);
  EXPECT_EQ(List()->GetScrollPos().cy, 0);
  Notify(page_, Row(9), DUI_MSGTYPE_ITEMCLICK);  // below the first seven: the list scrolls to it
  EXPECT_GT(List()->GetScrollPos().cy, 0);
}

TEST_F(NewsPage, ABrokenAnswerShowsTheFailedStateAndLoadingAgainRecovers) {
  devserver::Server& server = StartServer();
  struct Case {
    const char* what;
    devserver::FaultKind fault;
    int delayMs;
  } cases[] = {
      {"over the time-out", devserver::FaultKind::kDelay, 1500},
      {"dropped connection", devserver::FaultKind::kCloseBeforeReply, 0},
      {"not JSON", devserver::FaultKind::kNotJson, 0},
      {"wrong member types", devserver::FaultKind::kWrongTypes, 0},
  };
  page_ = Host(new CNews_TabPage(nullptr));
  for (const auto& c : cases) {
    server.SetFault("getnews", devserver::FaultSpec{c.fault, std::chrono::milliseconds(c.delayMs), -1});
    page_->ResetLoadState();  // what "重新加载" does
    page_->RefreshPage();
    Serve();
    EXPECT_TRUE(ShowsFailed()) << c.what;
    EXPECT_TRUE(Titles(page_, L"Newslist").empty()) << c.what;
    server.ClearFaults();
    page_->ResetLoadState();
    page_->RefreshPage();
    Serve();
    EXPECT_FALSE(ShowsFailed()) << c.what;
    EXPECT_EQ(Titles(page_, L"Newslist").size(), 12u) << c.what;
  }
  // A later page that fails after loading: the failed state, not a page loading for ever.
  server.SetFault("getnews", devserver::FaultSpec{devserver::FaultKind::kStatus500, {}, -1});
  Notify(page_, BarButton("2"));
  Serve();
  EXPECT_TRUE(ShowsFailed());
  server.ClearFaults();
  Notify(page_, BarButton("2"));  // the next click asks again
  Serve();
  EXPECT_EQ(U(RowPart(0, L"index")->GetText()), "13");
}

TEST_F(NewsPage, HugeTextsAreCutToWhatARowShows) {
  std::string huge(1 << 20, 'x');
  UseReplies([&](const std::string&, const Json::Value&) {
    return R"({"type":"getnews","data":{"newsitems":[{"id":1,"title":")" + huge + R"(","url":"","summary":")" + huge +
           R"(","push":0}]}})";
  });
  Load();
  ASSERT_EQ(Titles(page_, L"Newslist").size(), 1u);
  EXPECT_LE(Titles(page_, L"Newslist")[0].size(), 600u);
  EXPECT_LE(RowPart(0, L"detail")->GetText().GetLength(), 8200);
}

}  // namespace
}  // namespace pagestest
