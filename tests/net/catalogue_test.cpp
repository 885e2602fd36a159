// The catalogue tree: strict parsing of the cache texts, the refresh requests a build queues,
// storing replies in the cache files, and the queries.
#include <gtest/gtest.h>

#include <string>

#include "net/categorys_list.h"
#include "net/interface2net.h"
#include "net/request_manager.h"
#include "tests/net/net_env.h"
#include "win32/codepage.h"

namespace {

namespace fs = std::filesystem;

CString W(const std::string& utf8) { return CString(win32::Utf8ToWide(utf8).c_str()); }

// `url` is inserted as raw JSON, so a string needs its own quotes and "null" or "3" gives an entry
// of the wrong type. The category ids are fixed at 1 and 11, which makes each entry belong to the
// pair 1_11.
std::string Entry(int id, const std::string& name, const std::string& url = "\"http://h/x.exe\"") {
  return "{\"name\":\"" + name + "\",\"id\":" + std::to_string(id) +
         ",\"showname\":\"s\",\"ico\":\"i.png\",\"icourl\":\"http://h/i.png\",\"downcount\":3,"
         "\"updatetime\":\"2026-01-01\",\"size\":\"1M\",\"ver\":\"1.0\",\"url\":" +
         url + ",\"softinfourl\":\"\",\"summary\":\"一行说明\",\"cateid\":1,\"seccateid\":11}";
}

class Catalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    // The address is written before the test first asks for the instance.
    env_.WriteMsgsIni("127.0.0.1", "9");
    CInterface2Net::ReopenForTesting();
  }
  void TearDown() override { CInterface2Net::DeleteInstance(); }
  fs::path SoftInfo() const { return env_.home() / "Documents" / "Tovrek Files" / "SoftInfo"; }
  void Cache(const std::string& name, const std::string& utf8) {
    // The cache files hold text in the ANSI code page, not UTF-8, so the text is converted on its
    // way to disk.
    qxtest::WriteFileBytes(SoftInfo() / name, win32::WideToAnsi(win32::Utf8ToWide(utf8)));
  }
  nettest::Env env_;
};

// Text that holds no list at all (empty, not JSON, no "data") gives 1 and an empty tree; an
// element of the wrong type gives 0. What was read before that element stays: with the quoted id
// "7" under B, A is kept and B is dropped whole, although B's own name and id are sound.
TEST_F(Catalogue, CategoryListIsTakenUpToTheFirstMalformedElement) {
  struct Case {
    const char* what;
    std::string text;
    int result;
    int firstLevels;
  } cases[] = {
      {"two categories",
       R"({"data":[{"Name":"A","Id":1,"SecCategory":[{"Name":"a","Id":11}]},{"Name":"B","Id":2,"SecCategory":[]}]})", 1,
       2},
      {"quoted id in the second category's child",
       R"({"data":[{"Name":"A","Id":1,"SecCategory":[{"Name":"a","Id":11}]},{"Name":"B","Id":2,"SecCategory":[{"Name":"b","Id":"7"}]}]})",
       0, 1},
      {"real id", R"({"data":[{"Name":"A","Id":1.0,"SecCategory":[]}]})", 0, 0},
      {"null name", R"({"data":[{"Name":null,"Id":1,"SecCategory":[]}]})", 0, 0},
      {"boolean id", R"({"data":[{"Name":"A","Id":true,"SecCategory":[]}]})", 0, 0},
      {"empty text", "", 1, 0},
      {"not JSON", "<html>", 1, 0},
      {"no data", R"({"type":"getsoftcategorylist"})", 1, 0},
  };
  for (const auto& c : cases) {
    // A new list for each case keeps the counts from adding up.
    CQXCategorysList list;
    EXPECT_EQ(list.LoadCategoryList(nullptr, W(c.text)), c.result) << c.what;
    EXPECT_EQ(list.m_arrCategory.GetSize(), c.firstLevels) << c.what;
  }
}

TEST_F(Catalogue, CategoryEntriesComeFromThePairsCacheFileAndStopAtAWrongType) {
  // The file name is built from the first and second category ids, here 1 and 11. Entry 9 is sound
  // but stands behind the broken entry 8, so it must not show up.
  Cache("AllSoftListInfo_1_11.xml",
        "{\"data\":[" + Entry(7, "甲") + "," + Entry(8, "乙", "null") + "," + Entry(9, "丙") + "]}");
  Cache("AllSoftListInfo_1_12.xml", "{\"data\":[]}");
  CQXCategorysList list;
  // The result stays 1 although one cache file breaks off and another is missing: it tells about
  // the category list, not about the entries loaded for it.
  EXPECT_EQ(
      list.LoadCategoryList(
          nullptr,
          W(R"({"data":[{"Name":"办公","Id":1,"SecCategory":[{"Name":"a","Id":11},{"Name":"b","Id":12},{"Name":"c","Id":13}]}]})")),
      1);
  // A fatal check, because the lines below index into the array.
  ASSERT_EQ(list.m_arrCategory.GetSize(), 1);
  auto& seconds = list.m_arrCategory[0]->m_arrSecond;
  ASSERT_EQ(seconds.GetSize(), 3);
  ASSERT_EQ(seconds[0]->m_arrSoft.GetSize(), 1);  // the null url ends the parse at entry 8
  EXPECT_EQ(seconds[0]->m_arrSoft[0]->GetName(), W("甲"));
  EXPECT_EQ(seconds[0]->m_arrSoft[0]->GetSummary(), W("一行说明"));
  EXPECT_EQ(seconds[1]->m_arrSoft.GetSize(), 0);
  EXPECT_EQ(seconds[2]->m_arrSoft.GetSize(), 0);  // no cache file
  EXPECT_EQ(list.m_arrCategory[0]->Name, W("办公"));
}

// The queue lives through both starts. The first finds no cache and queues just the list request;
// the second finds two cached second categories and queues 1 + 2 = 3.
TEST_F(Catalogue, ABuildQueuesOneListRequestAndOneRequestPerCachedCategory) {
  CRequestManager queue;
  CInterface2Net* net = CInterface2Net::GetInstance();
  EXPECT_EQ(net->LoadSoftCategoryListFile(nullptr, &queue), 1);  // first start: no cache
  EXPECT_EQ(queue.GetQueueLength(), 1);
  EXPECT_TRUE(net->GetCategorysList().IsEmpty());
  // Empties the queue, since a request left over from the first start would be counted in the 3
  // expected below.
  while (queue.ProcessNextRequest()) {
  }
  Cache("AllSoftListInfo.xml",
        R"({"data":[{"Name":"A","Id":1,"SecCategory":[{"Name":"a","Id":11},{"Name":"b","Id":12}]}]})");
  // The tree belongs to the instance, so a new one is needed to start from the cache file just
  // written. The old `net` pointer is dead after this and is fetched again.
  CInterface2Net::DeleteInstance();
  CInterface2Net::ReopenForTesting();
  net = CInterface2Net::GetInstance();
  EXPECT_EQ(net->LoadSoftCategoryListFile(nullptr, &queue), 1);
  EXPECT_EQ(queue.GetQueueLength(), 3);
  EXPECT_EQ(net->GetCategorysList().m_arrCategory[0]->m_arrSecond.GetSize(), 2);
  while (queue.ProcessNextRequest()) {
  }
}

TEST_F(Catalogue, RepliesReplaceTheirCacheFileOnlyWhenWholeAndSound) {
  // This reply answers the pair 1_11 through the ids inside its entry. The table uses it twice,
  // once with the matching name and once with 2_21, where it must be refused.
  const std::string good = "{\"type\":\"GetSoftByCategory\",\"status\":\"0\",\"data\":[" + Entry(7, "a") + "]}";
  struct Case {
    const char* what;
    std::string reply;
    std::string name;  // the pair the request asked for
    int result;
    const char* file;  // which file holds the reply afterwards (empty: none written)
  } cases[] = {
      {"list reply", R"({"type":"getsoftcategorylist","data":[{"Name":"A","Id":1,"SecCategory":[]}]})", "", 1,
       "AllSoftListInfo.xml"},
      {"list reply in capitals", R"({"type":"GETSOFTCATEGORYLIST","data":[]})", "", 1, "AllSoftListInfo.xml"},
      {"refused list reply", R"({"type":"getsoftcategorylist","status":"1","data":[]})", "", 0, ""},
      {"malformed list reply", R"({"type":"getsoftcategorylist","data":[{"Name":"A","Id":"1"}]})", "", 0, ""},
      {"category reply", good, "1_11", 1, "AllSoftListInfo_1_11.xml"},
      {"category reply for another pair", good, "2_21", 0, ""},
      {"empty entries", R"({"type":"GetSoftByCategory","data":[]})", "1_11", 0, ""},
      {"quoted cateid", R"({"type":"GetSoftByCategory","data":[{"cateid":"1","seccateid":11}]})", "", 0, ""},
      {"entry with a wrong type", "{\"type\":\"GetSoftByCategory\",\"data\":[" + Entry(7, "a", "3") + "]}", "1_11", 0,
       ""},
      {"not JSON", "oops", "", 0, ""},
  };
  for (const auto& c : cases) {
    // Each case starts without the folder, so a file found afterwards comes from this reply, and
    // saving has to create the folder itself.
    fs::remove_all(SoftInfo());
    CCommunInfo exchange;
    exchange.m_nReceiverCode = kCatalogueReceiverCode;
    exchange.m_strName = W(c.name);
    exchange.m_strReply = W(c.reply);
    EXPECT_EQ(SaveCategoryReply(exchange), c.result) << c.what;
    // A directory_iterator on a missing folder would throw, so existence is asked first; a refused
    // reply may leave no folder at all.
    int files = fs::exists(SoftInfo()) ? static_cast<int>(std::distance(fs::directory_iterator(SoftInfo()), {})) : 0;
    if (*c.file) {
      EXPECT_EQ(files, 1) << c.what;
      // The whole reply is stored, converted to the ANSI code page, and not a re-written form of
      // the parsed data.
      EXPECT_EQ(qxtest::ReadFileBytes(SoftInfo() / c.file), win32::WideToAnsi(win32::Utf8ToWide(c.reply))) << c.what;
    } else {
      EXPECT_EQ(files, 0) << c.what;
    }
  }
  // A category whose list comes back empty keeps its older file.
  Cache("AllSoftListInfo_1_11.xml", "old");
  // The older content "old" is not even JSON: the check is only that the refused reply leaves the
  // bytes alone.
  CCommunInfo empty;
  empty.m_strReply = W(R"({"type":"GetSoftByCategory","data":[]})");
  EXPECT_EQ(SaveCategoryReply(empty), 0);
  EXPECT_EQ(qxtest::ReadFileBytes(SoftInfo() / "AllSoftListInfo_1_11.xml"), "old");
}

TEST_F(Catalogue, QueriesFollowTheOrderTheRulesGive) {
  CQXCategorysList list;
  // Each pair is a second category's id and the id of the one software entry put into it; the icon
  // name is derived from the latter, so 300 gets "i300.png".
  auto add = [&](int firstId, std::initializer_list<std::pair<int, int>> seconds) {
    auto* first = new CQXCategorysList::CQXCategorysInfo;
    first->Id = firstId;
    for (auto [secondId, softId] : seconds) {
      auto* second = new CQXCategorysList::CQXSecondCategoryInfo;
      second->Id = secondId;
      auto* soft = new CQXCategorysList::CQX_SimSoftInfo;
      soft->id = softId;
      soft->ico = W("i" + std::to_string(softId) + ".png");
      second->m_arrSoft.Add(soft);
      first->m_arrSecond.Add(second);
    }
    list.m_arrCategory.Add(first);
  };
  // Second category 30 exists twice, under 3 with software 100 and under 1 with software 300, so
  // that merging by id can be seen.
  add(3, {{30, 100}, {31, 101}});
  add(1, {{12, 200}, {30, 300}});
  CArray<CQXCategorysList::CQXSecondCategoryInfo*, CQXCategorysList::CQXSecondCategoryInfo*> seconds;
  // The result is sorted by id and holds one entry per id, whatever the order in which the
  // software ids are given.
  list.GetSecondCategorysOfSofts({100, 200, 300}, seconds);
  ASSERT_EQ(seconds.GetSize(), 2);  // 30, 12 and 30 again: 12, 30
  EXPECT_EQ(seconds[0]->Id, 12);
  EXPECT_EQ(seconds[1]->Id, 30);
  CArray<CQXCategorysList::CQXCategorysInfo*, CQXCategorysList::CQXCategorysInfo*> firsts;
  // Software 200 lies in category 1, 100 in 3, and 300 in 1 again, which adds nothing. The result
  // 1, 3 follows the ids asked for and not the tree, where 3 comes first.
  list.GetCategorysOfSofts({200, 100, 300}, firsts);
  ASSERT_EQ(firsts.GetSize(), 2);
  EXPECT_EQ(firsts[0]->Id, 1);  // order of discovery, not sorted
  EXPECT_EQ(firsts[1]->Id, 3);
  CString ico = W("unchanged");
  // An unknown id gives 0 and must leave the caller's string as it was.
  EXPECT_EQ(list.FindSoftIco(999, ico), 0);
  EXPECT_EQ(ico, W("unchanged"));
  EXPECT_EQ(list.FindSoftIco(300, ico), 1);
  EXPECT_EQ(ico, W("i300.png"));
}

}  // namespace
