// Pushed news: polling, the unread list, [News] PushNewID, the popup's counter and what it
// removes, the page it writes for an item without an address, and the slide.
#include <json/writer.h>
#include <sys/stat.h>

#include "core/settings.h"
#include "pages/push_news.h"
#include "pages/soft_news_dlg.h"
#include "tests/pages/pages_env.h"
#include "win32/window.h"

namespace pagestest {
namespace {

struct Item {
  int id;
  std::string url;
  std::string summary = "summary";
};

// Builds the JSON text of a "getpush" answer. The id goes in as a JSON number while status is a
// string; the types matter, because an id sent as a string cannot be read and stops
// CPushNewsManager::Init.
std::string PushReply(const std::vector<Item>& items) {
  Json::Value data(Json::arrayValue);
  for (const Item& item : items) {
    Json::Value v;
    v["id"] = item.id;
    v["title"] = "title " + std::to_string(item.id);
    v["url"] = item.url;
    v["summary"] = item.summary;
    data.append(v);
  }
  Json::Value root;
  root["type"] = "getpush";
  root["status"] = "0";
  root["data"] = data;
  Json::StreamWriterBuilder writer;
  writer["emitUTF8"] = true;  // the text as the server sends it, not as \u escapes
  return Json::writeString(writer, root);
}

class PushedNews : public PagesTest {
 protected:
  // The operator polling on the test window; the next "getpush" answers `items`.
  CPushNewsOpr* Start(std::vector<Item> items) {
    // Kept in a member because the reply function reads it when a request is answered, not now. A
    // test can therefore assign items_ later and the next poll returns the new list.
    items_ = std::move(items);
    UseReplies([this](const std::string& type, const Json::Value& data) {
      // Recorded for every command, not just "getpush", so the size of newsIds_ is also the number
      // of requests sent. A request without a newsid counts as 0.
      newsIds_.push_back(data["newsid"].asInt());
      return type == "getpush" ? PushReply(items_) : std::string("{}");
    });
    CPushNewsOpr* opr = CPushNewsOpr::GetInstance();
    // The window has to be known before ShowPendingNews(), which starts the polling on it.
    opr->SetHostWindow(window_->GetHWND());
    opr->ShowPendingNews();  // as at start-up: starts the polling
    return opr;
  }
  // Stands in for one tick of the timer: Poll() puts the request in the queue, and only Serve()
  // runs it and delivers the answer.
  void Poll(CPushNewsOpr* opr) {
    opr->Poll();
    Serve();
  }
  // Keeps the manager's own order, so comparing the result checks the sorting as well as the
  // contents.
  std::vector<std::string> Ids(CPushNewsOpr* opr) {
    std::vector<std::string> ids;
    for (NewsNode* node : opr->GetNewsManager().m_arrNews) ids.push_back(U(node->m_strId));
    return ids;
  }
  // Hands the popup a click notification directly, without mouse messages or hit testing. The
  // click may end the popup, so callers ask GetPopup() again afterwards. A failed ASSERT here
  // leaves only this helper, not the test that called it.
  void Click(CSoftNewsDlg* popup, const wchar_t* name) {
    DuiLib::TNotifyUI msg;
    msg.sType = DUI_MSGTYPE_CLICK;
    msg.pSender = popup->GetPaintManager().FindControl(name);
    ASSERT_NE(msg.pSender, nullptr) << U(name);
    popup->Notify(msg);
  }
  std::string Shown(CSoftNewsDlg* popup, const wchar_t* name) {
    return U(popup->GetPaintManager().FindControl(name)->GetText());
  }
  std::vector<Item> items_;
  std::vector<int> newsIds_;
};

TEST_F(PushedNews, NewItemsAreUnreadAndShownNewestFirstWhilePollingWaits) {
  CPushNewsOpr* opr = Start({{5, "http://a.example/5"}, {7, "http://a.example/7"}, {9, "http://a.example/9"}});
  EXPECT_TRUE(opr->IsPolling());
  Poll(opr);
  ASSERT_NE(opr->GetPopup(), nullptr);
  // The reply lists 5, 7, 9 in ascending order; the manager turns that round, and the unread list
  // below follows the same order.
  EXPECT_EQ(Ids(opr), (std::vector<std::string>{"9", "7", "5"}));
  EXPECT_EQ(U(GetUnreadNewsIds()), "9|7|5");
  EXPECT_FALSE(opr->IsPolling());
  EXPECT_EQ(Shown(opr->GetPopup(), L"softnewscount"), "1/3");
  EXPECT_EQ(Shown(opr->GetPopup(), L"newsinfotitle"), "title 9");
  Poll(opr);  // the timer cannot fire now, and a stray tick sends nothing
  EXPECT_EQ(newsIds_.size(), 1u);

  // Open 9 and 7, then the last one: the stored id never goes back to 5.
  Click(opr->GetPopup(), L"newsinfo");
  EXPECT_EQ(GetPushNewsId(), 9);
  // Opening an item takes it out of the popup: 9 goes, two are left, and 7 moves into the first
  // place.
  EXPECT_EQ(Shown(opr->GetPopup(), L"softnewscount"), "1/2");
  EXPECT_EQ(Shown(opr->GetPopup(), L"newsinfotitle"), "title 7");
  // The picture opens the current item just as the text does: this click opens 7, the next one
  // opens 5 and ends the popup.
  Click(opr->GetPopup(), L"softnewspic");
  Click(opr->GetPopup(), L"newsinfo");
  EXPECT_EQ(opr->GetPopup(), nullptr);
  EXPECT_EQ(GetPushNewsId(), 9);
  EXPECT_EQ(U(GetUnreadNewsIds()), "");
  EXPECT_EQ(opened_, (std::vector<std::string>{"http://a.example/9", "http://a.example/7", "http://a.example/5"}));
  EXPECT_TRUE(opr->IsPolling());
  Serve();  // the popup's window goes

  // The next poll asks for news after 9; the same items again are not news.
  Poll(opr);
  // The request carries the stored id, and the reply still holds 5, 7 and 9. None is above 9, so
  // no popup appears and polling goes on.
  EXPECT_EQ(newsIds_.back(), 9);
  EXPECT_EQ(opr->GetPopup(), nullptr);
  EXPECT_TRUE(opr->IsPolling());
}

TEST_F(PushedNews, TheLocalServerPushesEachItemOnce) {
  devserver::Server& server = StartServer();
  CPushNewsOpr* opr = CPushNewsOpr::GetInstance();
  opr->SetHostWindow(window_->GetHWND());
  opr->ShowPendingNews();
  Poll(opr);
  EXPECT_EQ(Ids(opr), (std::vector<std::string>{"125", "120", "115", "110", "105", "100"}));
  ASSERT_NE(opr->GetPopup(), nullptr);
  Click(opr->GetPopup(), L"newsclose");
  // Closing on the first item passes over the whole batch: the highest id is stored although the
  // other five were not looked at.
  EXPECT_EQ(GetPushNewsId(), 125);
  Serve();
  Poll(opr);
  EXPECT_EQ(opr->GetPopup(), nullptr);
  auto sent = server.RequestsOfType("getpush");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].json["data"]["newsid"].asInt(), 125);
  EXPECT_EQ(sent[1].json["sessionid"].asString(), "");
}

TEST_F(PushedNews, ThePopupCountsWhatIsLeft) {
  // Items get the ids 1 to `items`, so the popup starts on the highest. Opening removes an item
  // from the popup and from the unread list, deleting only from the popup. Opening the second of
  // three: 3, 2, 1 becomes 3, 1, the place stays 2, so "2/2" shows title 1 and "3|1" stays unread.
  struct Case {
    const char* what;
    int items;
    std::vector<const wchar_t*> clicks;
    std::string counter;  // "" when the popup ended
    std::string title;
    std::string unread;
  } cases[] = {
      {"one item: next ends", 1, {L"newsrchange"}, "", "", "1"},
      {"one item: delete ends, still unread", 1, {L"deleteinfo"}, "", "", "1"},
      {"one item: close ends", 1, {L"newsclose"}, "", "", "1"},
      {"one item: open ends, read", 1, {L"newsinfo"}, "", "", ""},
      {"delete the first of three", 3, {L"deleteinfo"}, "1/2", "title 2", "3|2|1"},
      {"previous on the first does nothing", 3, {L"newslchange"}, "1/3", "title 3", "3|2|1"},
      {"next, next, previous", 3, {L"newsrchange", L"newsrchange", L"newslchange"}, "2/3", "title 2", "3|2|1"},
      {"open the second of three", 3, {L"newsrchange", L"newsinfo"}, "2/2", "title 1", "3|1"},
  };
  for (const auto& c : cases) {
    std::vector<Item> items;
    for (int id = 1; id <= c.items; ++id) items.push_back({id, "https://a.example/" + std::to_string(id)});
    // The case before left its highest id stored; without this reset the new items, which start
    // again at 1, would be ignored as already handled.
    qxtest::WriteFileBytes(SystemIni(), "[News]\r\nPushNewID=0\r\n");
    CPushNewsOpr* opr = Start(items);
    Poll(opr);
    CSoftNewsDlg* popup = opr->GetPopup();
    ASSERT_NE(popup, nullptr) << c.what;
    if (c.items == 1) {
      EXPECT_FALSE(popup->GetPaintManager().FindControl(L"newslchange")->IsVisible()) << c.what;
      EXPECT_EQ(Shown(popup, L"softnewscount"), "1/1") << c.what;
    }
    for (const wchar_t* name : c.clicks) Click(popup, name);
    if (c.counter.empty()) {
      EXPECT_EQ(opr->GetPopup(), nullptr) << c.what;
    } else {
      // Moving, opening and deleting change the same popup in place, so the pointer taken before
      // the clicks must still be the current one.
      ASSERT_EQ(opr->GetPopup(), popup) << c.what;
      EXPECT_EQ(Shown(popup, L"softnewscount"), c.counter) << c.what;
      EXPECT_EQ(Shown(popup, L"newsinfotitle"), c.title) << c.what;
      // Ends the popup so that all cases reach the checks below in the same state. Closing leaves
      // the unread ids as they were.
      Click(popup, L"newsclose");
    }
    EXPECT_EQ(U(GetUnreadNewsIds()), c.unread) << c.what;
    EXPECT_EQ(GetPushNewsId(), c.items) << c.what;  // every item of the batch was shown or passed
    Serve();
    // The operator is a singleton; dropping it gives the next case one without news or a popup.
    CPushNewsOpr::DeleteInstance();
    // A null key name deletes the whole section, so nothing in it carries over to the next case.
    WritePrivateProfileStringW(L"NewInfo", nullptr, nullptr, SystemIni().wstring().c_str());
  }
}

TEST_F(PushedNews, AnItemWithoutAddressOpensItsSummaryAsAPrivateTextPage) {
  CPushNewsOpr* opr = Start({{4, "", "<script>alert(1)</script>\n第二行 & 更多"}, {6, "javascript:alert(1)"}});
  Poll(opr);
  Click(opr->GetPopup(), L"newsinfo");  // 6: not a web address, not opened, but read
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(IsUnreadNewsId(6), 0);
  Click(opr->GetPopup(), L"newsinfo");  // 4: its summary as a page
  ASSERT_EQ(opened_.size(), 1u);
  // What went to the shell is the path of a written file here, so it can be read and checked
  // directly.
  std::string page = qxtest::ReadFileBytes(opened_[0]);
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  // The markup characters are escaped and the line break becomes <br>, so the summary shows as
  // plain text.
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;<br>第二行 &amp; 更多"), std::string::npos) << page;
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(opened_[0].c_str(), &st), 0);
  // The mask leaves the permission bits: read and write for the owner, nothing for the group or
  // others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PushedNews, ServerTextThatCannotBeTrustedIsBounded) {
  qxtest::WriteFileBytes(SystemIni(), "[News]\r\nPushNewID=20\r\n");
  // Ids that go back below the last one handled are not shown again.
  CPushNewsOpr* opr = Start({{5, ""}, {25, ""}, {20, ""}});
  Poll(opr);
  EXPECT_EQ(Ids(opr), std::vector<std::string>{"25"});
  EXPECT_NE(RunLog().find("已忽略2条"), std::string::npos);
  // Ends the batch without a click; while a popup is up, Poll() would send nothing.
  opr->OnPopupDone();

  std::vector<Item> many;
  // Ids 21 to 10020, ten thousand items, which is more than the manager keeps.
  for (int id = 21; id < 10021; ++id) many.push_back({id, ""});
  items_ = many;
  Poll(opr);
  EXPECT_EQ(static_cast<int>(opr->GetNewsManager().m_arrNews.GetSize()), CPushNewsManager::kMaxItems);
  EXPECT_EQ(U(opr->GetNewsManager().m_arrNews.GetAt(0)->m_strId), "10020");  // the newest ones
  EXPECT_NE(RunLog().find("推送消息过多"), std::string::npos);
  opr->OnPopupDone();
  EXPECT_EQ(GetPushNewsId(), 10020);

  // An item that cannot be read ends the walk; the items read before it stay.
  CPushNewsManager manager;
  // The walk starts at the end of the array: 31 is a number and is taken, then the string "30"
  // stops it.
  manager.Init(
      W(R"({"data":[{"id":"30","title":"t","url":"","summary":"s"},{"id":31,"title":"t","url":"","summary":"s"}]})"));
  ASSERT_EQ(manager.m_arrNews.GetSize(), 1);
  EXPECT_EQ(U(manager.m_arrNews.GetAt(0)->m_strId), "31");
  EXPECT_NE(RunLog().find("CPushNewsManager::Init:{"), std::string::npos);
  // Emptied first, so that the final count of 0 speaks for the two bad inputs: text that is not
  // JSON, and "data" that is an object instead of an array.
  manager.Clear();
  manager.Init(W("not json"));
  manager.Init(W(R"({"data":{"id":1}})"));
  EXPECT_EQ(manager.m_arrNews.GetSize(), 0);
}

TEST_F(PushedNews, NoPollingWithoutAPeriod) {
  // Has to be written before Start(), which starts the polling and needs the period then.
  qxtest::WriteFileBytes(app_.path() / "SoftInfo" / "msgs.ini", "[Url]\r\nhost=127.0.0.1\r\nport=9\r\n");
  CPushNewsOpr* opr = Start({});
  EXPECT_FALSE(opr->IsPolling());
  EXPECT_NE(RunLog().find("GetNewTime"), std::string::npos);
}

TEST_F(PushedNews, ThePopupSlidesUpInTheCorner) {
  CPushNewsOpr* opr = Start({{1, ""}, {2, ""}});
  Poll(opr);
  CSoftNewsDlg* popup = opr->GetPopup();
  ASSERT_NE(popup, nullptr);
  int cx = GetSystemMetrics(SM_CXFULLSCREEN);
  int cy = GetSystemMetrics(SM_CYFULLSCREEN);
  RECT rc;
  ::GetWindowRect(popup->GetHWND(), &rc);
  const int width = rc.right - rc.left;
  const int height = rc.bottom - rc.top;
  ASSERT_GT(height, 0);
  EXPECT_EQ(rc.left, cx - width);
  std::vector<int> tops;
  // The limit of 100 steps ends the loop even if the popup stops moving; the checks after it then
  // fail instead of the test hanging.
  for (int step = 0; step < 100 && popup->GetSlideOffset() <= height + 20; ++step) {
    popup->SlideStep();
    ::GetWindowRect(popup->GetHWND(), &rc);
    tops.push_back(rc.top);
    if (popup->GetSlideOffset() > height && rc.top == cy - height + 26) break;
  }
  ASSERT_GE(tops.size(), 3u);
  // Each step raises the top by 20 pixels from the lower edge. The popup comes to rest with its
  // bottom 26 pixels below cy, and it moves rather than grows, so its height stays the same.
  EXPECT_EQ(tops[0], cy - 20);
  EXPECT_EQ(tops[1], cy - 40);
  EXPECT_EQ(tops.back(), cy - height + 26);
  EXPECT_EQ(rc.bottom - rc.top, height);
}

}  // namespace
}  // namespace pagestest
