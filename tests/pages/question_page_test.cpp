// The Q&A page against the local server: categories and FAQ types, the page cache by page key,
// answers that arrive late, and the search with its highlighted words.
#include "pages/question_data.h"
#include "pages/question_tab_page.h"
#include "tests/pages/pages_env.h"

namespace pagestest {
namespace {

class QuestionPage : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    StartServer();
    AddCategories(1, {{101, "文档处理"}, {102, "阅读扫描"}, {999, "桌面以外"}, {5000, "常用工具"}});
  }
  CQuestion_TabPage* Load() {
    page_ = Host(new CQuestion_TabPage(nullptr));
    page_->RefreshPage();
    Serve();
    return page_;
  }
  DuiLib::CControlUI* Named(DuiLib::CControlUI* within, const wchar_t* name, const char* text) {
    auto* container = static_cast<DuiLib::CContainerUI*>(within->GetInterface(DUI_CTR_CONTAINER));
    for (int i = 0; i < container->GetCount(); ++i) {
      DuiLib::CControlUI* item = container->GetItemAt(i);
      DuiLib::CControlUI* found =
          item->GetName() == name ? item : page_->GetManager()->FindSubControlByName(item, name);
      if (found && U(found->GetText()) == text) return found;
    }
    return nullptr;
  }
  DuiLib::CControlUI* BarButton(const char* text) {
    return Named(Find(page_, L"QuestionPage_ChangeButton"), L"pagechange", text);
  }
  DuiLib::CControlUI* TypeButton(const char* text) {
    return Named(Find(page_, L"QuestionPage_ListLeftLayout"), L"brief", text);
  }
  DuiLib::CControlUI* FirstRowPart(const wchar_t* name) {
    auto* list = static_cast<DuiLib::CContainerUI*>(Find(page_, L"Questionlist")->GetInterface(DUI_CTR_CONTAINER));
    return page_->GetManager()->FindSubControlByName(list->GetItemAt(0), name);
  }
  void SearchFor(const char* text) {
    Find(page_, L"searchedit")->SetText(W(text));
    Notify(page_, Find(page_, L"searchok"));
  }
  static int Count(const std::vector<Sent>& sent, const char* type) {
    int n = 0;
    for (const auto& s : sent) n += s.type == type;
    return n;
  }
  CQuestion_TabPage* page_ = nullptr;
};

TEST_F(QuestionPage, TypesAndPagesAreAskedOnceAndKeptByTheirKeys) {
  Load();
  auto sent = TakeSent();
  EXPECT_EQ(Count(sent, "getfaqtype"), 2);  // 999 and 5000 are no Q&A categories
  ASSERT_EQ(Count(sent, "getfaq"), 1);
  EXPECT_EQ(sent.back().data["scid"].asInt(), 101);
  EXPECT_EQ(sent.back().data["typeid"].asInt(), 0);
  EXPECT_EQ(sent.back().data["newsid"].asInt(), 0);
  EXPECT_EQ(page_->m_nLoaded, 1);
  ASSERT_NE(TypeButton("全部"), nullptr);
  EXPECT_NE(TypeButton("账号与云空间"), nullptr);
  EXPECT_EQ(Titles(page_, L"Questionlist").size(), 12u);
  EXPECT_EQ(PageBar(page_, L"QuestionPage_ChangeButton"), "< [1] 2 3 >");

  // ">" twice before any answer: page 3 shows page 3, and page 2's answer is kept as page 2.
  Notify(page_, BarButton(">"));
  Notify(page_, BarButton(">"));
  Serve();
  EXPECT_EQ(U(FirstRowPart(L"index")->GetText()), "25");
  EXPECT_EQ(Titles(page_, L"Questionlist").size(), 6u);
  sent = TakeSent();
  ASSERT_EQ(Count(sent, "getfaq"), 2);
  EXPECT_NE(sent[0].data["newsid"].asInt(), sent[1].data["newsid"].asInt());
  Notify(page_, BarButton("2"));
  Notify(page_, BarButton("1"));
  Serve();
  EXPECT_EQ(Count(TakeSent(), "getfaq"), 0);  // both come from the cache
  EXPECT_EQ(Titles(page_, L"Questionlist").size(), 12u);

  Notify(page_, TypeButton("安装问题"));
  Serve();
  sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].data["typeid"].asInt(), 1);
  EXPECT_EQ(sent[0].data["newsid"].asInt(), 0);
  EXPECT_EQ(Titles(page_, L"Questionlist").size(), 9u);
  EXPECT_FALSE(Find(page_, L"changetext")->IsVisible());  // one page: no bar

  Notify(page_, Find(page_, L"tab"));  // the first tab again: its first type, from the cache
  Serve();
  EXPECT_EQ(Count(TakeSent(), "getfaq"), 0);
}

TEST_F(QuestionPage, ARepeatedSearchAsksOnceAndALateOneIsDropped) {
  Load();
  TakeSent();
  SearchFor("  ");  // blanks only: nothing happens
  EXPECT_TRUE(TakeSent().empty());
  SearchFor("安装");
  SearchFor("密码");  // before the first answer came
  Serve();
  auto sent = TakeSent();
  ASSERT_EQ(Count(sent, "searchfaq"), 2);
  std::vector<std::string> titles = Titles(page_, L"Questionlist");
  ASSERT_EQ(titles.size(), 3u);
  for (const auto& t : titles) EXPECT_NE(t.find("密码"), std::string::npos) << t;
  auto* title = static_cast<DuiLib::CLabelUI*>(FirstRowPart(L"title")->GetInterface(DUI_CTR_LABEL));
  EXPECT_EQ(title->GetHotKeys(), std::vector<std::wstring>{L"密码"});
  EXPECT_FALSE(title->IsShowHtml());
  EXPECT_TRUE(Find(page_, L"closesearchok")->IsVisible());
  EXPECT_FALSE(Find(page_, L"LeftLayout")->IsVisible());

  SearchFor("密码");  // the same text again: from the stored result
  page_->Search();    // Return in the host window
  Serve();
  EXPECT_EQ(Count(TakeSent(), "searchfaq"), 0);

  Find(page_, L"searchedit")->SetText(W("没有这样的问题"));
  Notify(page_, Find(page_, L"searchedit"), DUI_MSGTYPE_RETURN);  // Return in the box
  Serve();
  EXPECT_TRUE(Find(page_, L"nomatch")->IsVisible());
  EXPECT_FALSE(Find(page_, L"listlayout")->IsVisible());

  // Emptying the box while the search shows goes back to the type's questions.
  Find(page_, L"searchedit")->SetText(L"");
  Notify(page_, Find(page_, L"searchedit"), DUI_MSGTYPE_TEXTCHANGED);
  EXPECT_FALSE(Find(page_, L"closesearchok")->IsVisible());
  EXPECT_EQ(Titles(page_, L"Questionlist").size(), 12u);
}

TEST_F(QuestionPage, SearchResultsArePagedHere) {
  Load();
  SearchFor("？");  // every question of the category
  Serve();
  EXPECT_EQ(Titles(page_, L"Questionlist").size(), 12u);
  EXPECT_EQ(U(Find(page_, L"total")->GetText()), "3");
  Notify(page_, Find(page_, L"total"));
  EXPECT_EQ(Titles(page_, L"Questionlist").size(), 6u);
  EXPECT_EQ(U(FirstRowPart(L"index")->GetText()), "25");
  EXPECT_EQ(Count(TakeSent(), "searchfaq"), 1);
}

TEST_F(QuestionPage, SearchBeforeLoadingAndStrayAnswersChangeNothing) {
  page_ = Host(new CQuestion_TabPage(nullptr));
  Find(page_, L"searchedit")->SetText(L"密码");
  page_->Search();  // no tab yet
  Notify(page_, Find(page_, L"closesearchok"));
  EXPECT_EQ(queue_.GetQueueLength(), 0);
  CQuesDataManager cache(nullptr);
  CStringArray names;
  CUIntArray ids;
  names.Add(L"文档处理");
  ids.Add(101);
  ASSERT_TRUE(cache.Init(names, ids));
  auto reply = [](int code, const CString& name, const std::string& text) {
    auto* batch = new CRequestInfo;
    auto* c = new CCommunInfo;
    c->m_nReceiverCode = code;
    c->m_nSubCode = 101;
    c->m_strName = name;
    c->m_strReply = W(text);
    batch->m_arrCommunInfo.Add(c);
    return std::unique_ptr<CRequestInfo>(batch);
  };
  EXPECT_TRUE(
      cache.OnAnswer(reply(kQuestionReceiver, L"", R"({"type":"getfaqtype","data":[{"name":"全部","id":0}]})").get()));
  ASSERT_TRUE(cache.AllLoaded());
  const std::string page =
      R"({"type":"getfaq","data":{"faqitems":[{"id":1,"title":"q","url":"","summary":"a","push":0}]}})";
  // A page of a type the category does not have, and a second type list: dropped.
  cache.OnAnswer(reply(kQuestionReceiver, CQuesDataManager::PageRequestName(L"别的", 0), page).get());
  cache.OnAnswer(reply(kQuestionReceiver, L"", page).get());
  EXPECT_EQ(cache.FindCategory(L"文档处理")->FindType(L"全部")->m_bLoaded, 0);
  EXPECT_FALSE(cache.OnAnswer(reply(kQuestionReceiver, CQuesDataManager::PageRequestName(L"全部", 0), "<html>").get()));
  EXPECT_TRUE(cache.GetPageText(L"文档处理", L"全部", false, 0, CString()).IsEmpty());
}

}  // namespace
}  // namespace pagestest
