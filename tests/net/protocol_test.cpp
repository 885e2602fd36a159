/*
 * Checks the client's protocol layer without a network: request bodies and addresses, reply
 * parsers, senders, and what may reach the run log. A replaceable transport stands in for the
 * server: the fixture's version records each body and URL, hands back whatever the test put in
 * reply_, and returns transportResult_. Builders and parsers are called directly, while senders
 * such as SendFeedback go through the transport. Each fixture test gets its instance after
 * msgs.ini is written. Deleting a logged-in instance sends one more request, so the transport has
 * to outlive it.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/encoding.h"
#include "net/interface2net.h"
#include "net/protocol_names.h"
#include "net/json_text.h"
#include "net/request_manager.h"
#include "net/ui_hooks.h"
#include "tests/net/net_env.h"
#include "win32/codepage.h"

namespace {

// A reply as the client holds it: the server's GBK bytes decoded to wide text.
CString GbkReply(const std::string& utf8Json) {
  // A character without a GBK form would not survive this round trip unchanged, so reply texts in
  // the tables have to stay within GBK.
  return CString(win32::AnsiToWide(win32::WideToAnsi(win32::Utf8ToWide(utf8Json))).c_str());
}

// The JSON bytes inside a "json=<Base64>" body.
std::string DecodedJson(const CString& body) {
  // The prefix is five characters, so the Base64 starts at offset 5. A wrong prefix is only
  // recorded as a failure and decoding goes on, but a body shorter than five characters makes
  // substr(5) throw.
  std::string text = win32::WideToAnsi(body.GetString());
  EXPECT_EQ(text.substr(0, 5), "json=");
  return nettest::Base64Decode(text.substr(5));
}

// Holds a logged-out protocol instance and the fake server for the tests below. The transport
// lambda captures `this` and reads reply_ and transportResult_ at each call, so a test can change
// them between two requests.
class Protocol : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.WriteMsgsIni("h.example", "8080", "3");
    // After DeleteInstance, GetInstance returns null, so the singleton is reopened before the test
    // asks for it. msgs.ini is already in place by then.
    CInterface2Net::ReopenForTesting();
    CInterface2Net::SetTransport([this](const CString& body, const CString& url, CString& reply, bool) {
      sentBodies_.push_back(body);
      sentUrls_.push_back(url);
      reply = reply_;
      return transportResult_;
    });
    net_ = CInterface2Net::GetInstance();
  }
  void TearDown() override {
    // The order matters: after a log-in, DeleteInstance sends a logout through the transport,
    // which appends to this fixture's vectors. With the transport cleared first, that request
    // would no longer reach the fake.
    CInterface2Net::DeleteInstance();
    CInterface2Net::SetTransport(nullptr);
  }
  // Feeds a fixed, accepted reply straight to the parser, so it works even while transportResult_
  // is 0. `extra` lands inside the "data" object after its last member, so a non-empty value has
  // to begin with a comma. The ASSERT ends only this helper; the calling test carries on after a
  // failure.
  void LogIn(const std::string& extra = "") {
    CString message;
    int code = 0;
    ASSERT_TRUE(net_->GetLoginFun_LogInInfo(
        message, L"demo@example.com",
        GbkReply(R"({"status":"0","data":{"status":0,"sessionid":"S-1","AliKey":"k","AliValue":"secret",)"
                 R"("Directory":"u/42","bucketname":"b","nickname":"用户","MaxSpace":100.5,"usedspace":2.25,)"
                 R"("userid":42,"Fraction":7)" +
                 extra + "}}"),
        code));
  }
  nettest::Env env_;
  CInterface2Net* net_ = nullptr;
  CString reply_;
  // What the fake transport returns: 1 for a completed exchange, 0 for a failed connection.
  int transportResult_ = 1;
  std::vector<CString> sentBodies_, sentUrls_;
};

// Whole bodies are compared rather than parsed fields, so a change in key order, in the trailing
// newline or in the padding shows up here.
TEST_F(Protocol, ByteExactBodies) {
  CString body, address;
  ASSERT_EQ(net_->BuildSoftCategoryListRequest(body, address), 1);
  EXPECT_EQ(
      std::string(win32::WideToAnsi(body.GetString())),
      "json=eyJlcnJvcmNvZGUiOiIiLCJzZXNzaW9uaWQiOiIiLCJzdGF0dXMiOiIiLCJ0eXBlIjoiZ2V0c29mdGNhdGVnb3J5bGlzdCJ9Cg==");
  EXPECT_EQ(address, CString(L"http://h.example:8080/QXBOX/BoxRequest"));
  CString encoded;
  // An empty object is written as two braces and a newline: three bytes, hence exactly four Base64
  // characters and no padding.
  CInterface2Net::JsonValueToBase64(Json::Value(Json::objectValue), encoded);
  EXPECT_EQ(encoded, CString(L"e30K"));
  // A GBK nickname goes out as its raw bytes, not as \u escapes.
  ASSERT_EQ(net_->BuildRegisterRequest(L"用户", L"pw", L"a@b.c", body, address), 1);
  std::string json = DecodedJson(body);
  // Each of the two characters is two bytes in GBK. DecodedJson returns raw bytes, so the expected
  // name is spelled in hex and not as a UTF-8 literal.
  EXPECT_NE(json.find("\"nickname\":\"\xD3\xC3\xBB\xA7\""), std::string::npos) << json;
  EXPECT_EQ(json.back(), '\n');
}

// An empty port drops the colon too, and an empty host gives an empty address even when a port is
// set.
TEST_F(Protocol, ServerUrlTable) {
  struct Case {
    std::string host, port;
    const wchar_t* url;
  } cases[] = {
      {"h", "", L"http://h/QXBOX/BoxRequest"}, {"h", "8080", L"http://h:8080/QXBOX/BoxRequest"}, {"", "8080", L""}};
  for (const auto& c : cases) {
    // The file is rewritten without reopening the instance, so GetServerUrl has to read it anew; a
    // value kept from an earlier read would fail.
    env_.WriteMsgsIni(c.host, c.port);
    EXPECT_EQ(CInterface2Net::GetServerUrl(), CString(c.url)) << c.host << ":" << c.port;
  }
}

// The exact bodies of every builder are in request_tables_test.cpp; these are the refusals.
TEST_F(Protocol, BuildersRefuseWhatCannotBeSent) {
  CString body, address;
  EXPECT_EQ(net_->BuildUpdateUserInfoRequest(L"a", L"b", L"n", body, address), 0);  // nobody logged in
  // A password with a character that has no GBK form is refused, not sent altered.
  EXPECT_EQ(net_->BuildLoginRequest(body, address, L"a@b.c", L"pass\u00e9\u0e01"), 0);
}

// Builds one top category (1) with second categories 10, 999 and 5000, each holding one soft whose
// id is one higher: 11, 1000 and 5001. The queries below have to tell the ordinary category 10
// from the other two.
TEST_F(Protocol, CatalogueQueriesFollowTheDesktop) {
  // Has to be a reference: the nodes must land in net_'s own list, and the test deletes none of
  // them.
  auto& list = net_->GetCategorysList();
  auto* first = new CQXCategorysList::CQXCategorysInfo;
  first->Id = 1;
  for (int id : {10, 999, 5000}) {
    auto* second = new CQXCategorysList::CQXSecondCategoryInfo;
    second->Id = id;
    second->Name = L"c";
    auto* soft = new CQXCategorysList::CQX_SimSoftInfo;
    soft->id = id + 1;
    second->m_arrSoft.Add(soft);
    first->m_arrSecond.Add(second);
  }
  list.m_arrCategory.Add(first);
  // The same id twice, to show that a category is named once however many own softs point to it.
  net_->SetOwnSoftIdsProvider([] { return std::vector<int>{11, 11}; });
  CString body, address;
  Json::Value v;
  net_->BuildRecommendSoftRequest(body, address);
  ASSERT_TRUE(proto::ParseJson(DecodedJson(body), v));
  // Soft 11 sits in second category 10, so that id is sent and not the soft's own.
  EXPECT_EQ(v["data"]["softids"].asString(), "10");
  net_->BuildPushRequest(body, address);
  ASSERT_TRUE(proto::ParseJson(DecodedJson(body), v));
  // The push request names the top category, 1, where the recommend request named the second one.
  EXPECT_EQ(v["data"]["cid"].asString(), "1");
  CStringArray names;
  CUIntArray ids;
  net_->GetAllSecondCategorys(names, ids);
  // 999 and 5000 are left out of the list of second categories.
  ASSERT_EQ(ids.GetSize(), 1);
  EXPECT_EQ(ids[0], 10u);
  int category = 0;
  // The lookup by soft still searches the categories that the list above leaves out: 5001 is found
  // under 5000.
  EXPECT_EQ(net_->FindSoftCategoryId(5001, category), 1);
  EXPECT_EQ(category, 5000);
  ASSERT_NE(net_->GetUserToolSoftList(), nullptr);
  EXPECT_EQ(net_->GetUserToolSoftList()->GetAt(0)->id, 5001);
  EXPECT_EQ(net_->DownloadSoftIcon(11, L"/nonexistent/x.png"), 0);  // no icon address: not a success
  net_->SetOwnSoftIdsProvider(nullptr);
}

// Slot 0 of pageIds depends on the type. News puts 0 there although its item has id 5; a FAQ page
// puts the id of its last item, 4 after items 3 and 4. The pageinfo ids follow. Without FAQ items
// there is no extra slot, so only 7 remains. The type is matched regardless of case, and a status
// of "01" counts as a refusal just like "1".
TEST_F(Protocol, PageParsersTable) {
  struct Case {
    const char* name;
    std::string reply;
    int result;
    size_t rows;
    std::vector<UINT> pageIds;
  } cases[] = {
      {"news",
       R"({"type":"getnews","data":{"newsitems":[{"id":5,"title":"标题","url":"u","summary":"s","push":1}],"pageinfo":[{"id":7},{"id":8},{"id":9}]}})",
       1,
       1,
       {0, 7, 8, 9}},
      {"faq in capitals",
       R"({"type":"GETFAQ","data":{"faqitems":[{"id":3},{"id":4}],"pageinfo":[{"id":7},{"id":8},{"id":9}]}})",
       1,
       2,
       {4, 7, 8, 9}},
      {"faq without items", R"({"type":"getfaq","data":{"faqitems":[],"pageinfo":[{"id":7}]}})", 1, 0, {7}},
      {"refused", R"({"status":"01","errorcode":"x"})", 0, 0, {}},
      {"not json", "<html>", 0, 0, {}},
      {"wrong type midway", R"({"type":"getnews","data":{"newsitems":[{"id":1},{"id":"2"}]}})", 0, 0, {}},
      {"status a number", R"({"status":1,"data":{}})", 0, 0, {}},
  };
  for (const auto& c : cases) {
    // Fresh arrays for each row, so that leftovers cannot hide a parser that returns rows on
    // failure. In "wrong type midway" the first item is valid, yet no row may come back once the
    // second fails.
    CListNodeInfoArray rows;
    CUIntArray pageIds;
    EXPECT_EQ(net_->ParseListPageReply(GbkReply(c.reply), rows, pageIds), c.result) << c.name;
    EXPECT_EQ(static_cast<size_t>(rows.GetSize()), c.rows) << c.name;
    std::vector<UINT> got(pageIds.begin(), pageIds.end());
    EXPECT_EQ(got, c.pageIds) << c.name;
    if (c.rows && std::string(c.name) == "news") {
      EXPECT_EQ(rows[0]->m_strTitle, CString(L"标题"));
      EXPECT_EQ(rows[0]->m_nPush, 1);
    }
    // The parser hands over the row objects, and the caller deletes them.
    for (auto* r : rows) delete r;
  }
  CListNodeInfoArray rows;
  CUIntArray pageIds;
  // Search results get no leading slot: item 3 is returned as a row, but pageIds holds just the 7
  // from pageinfo.
  EXPECT_EQ(
      net_->ParseFaqPageReply(
          rows, GbkReply(R"({"type":"searchfaq","data":{"faqitems":[{"id":3}],"pageinfo":[{"id":7}]}})"), pageIds),
      1);
  EXPECT_EQ(rows.GetSize(), 1);
  ASSERT_EQ(pageIds.GetSize(), 1);
  EXPECT_EQ(pageIds[0], 7u);
  for (auto* r : rows) delete r;
  CUIntArray typeIds;
  CStringArray names;
  EXPECT_EQ(
      net_->ParseFaqTypeReply(
          typeIds,
          GbkReply(R"({"data":[{"name":"甲","id":1},{"name":"乙","id":2},{"name":"","id":3},{"name":"丁","id":4}]})"),
          names),
      1);
  // The empty name ends the list instead of being skipped: skipping it would give three types,
  // since id 4 has a name again.
  EXPECT_EQ(typeIds.GetSize(), 2);
}

// The outer status is a string and the inner one a number, and both have to allow the log-in. An
// outer "1" with an inner 0 is refused although the code comes back as 0, so the code alone does
// not tell success. A reply with inner status 0 but no usable session gives -1. In the raw
// strings, "u1\\x" is JSON for a single backslash.
TEST_F(Protocol, LoginAcceptanceTable) {
  struct Case {
    std::string reply;
    bool ok;
    int code;
    const wchar_t* message;
  } cases[] = {
      {R"({"status":"0","data":{"status":2}})", false, 2, L"密码错误!"},
      {R"({"status":"1","data":{"status":0}})", false, 0, L"用户名或密码错误!"},
      {R"({"data":{"status":1}})", false, 1, L"用户名不存在!"},
      {R"({"data":{"status":3}})", false, 3, L"用户未激活"},
      {R"({"data":{"status":4,"errorinfo":"锁定"}})", false, 4, L"锁定"},
      {R"({"data":{"status":9}})", false, 9, L"用户名或密码错误!"},
      {"not json", false, -1, L"服务器请求失败!"},
      {R"({"data":{"status":0,"sessionid":5}})", false, -1, L"服务器请求失败!"},
      {R"({"type":7})", false, -1, L"用户名或密码错误!"},
      {R"({"status":"0","data":{"status":0}})", false, -1, L"用户名或密码错误!"},
      {R"({"data":{"status":0,"sessionid":""}})", false, -1, L"用户名或密码错误!"},
      {R"({"data":{"status":0,"sessionid":"s","MaxSpace":1.5}})", true, 0, L""},
      {R"({"data":{"status":0,"sessionid":"s","Directory":"u1/docs","bucketname":"qx-box-1"}})", true, 0, L""},
      // Cloud settings that would reach outside the user's folder or to another host.
      {R"({"data":{"status":0,"sessionid":"s","Directory":"../../etc"}})", false, -1, proto::kCloudSettingsInvalid},
      {R"({"data":{"status":0,"sessionid":"s","Directory":"u1/../u2"}})", false, -1, proto::kCloudSettingsInvalid},
      {R"({"data":{"status":0,"sessionid":"s","Directory":"/u1"}})", false, -1, proto::kCloudSettingsInvalid},
      {R"({"data":{"status":0,"sessionid":"s","Directory":"u1\\x"}})", false, -1, proto::kCloudSettingsInvalid},
      {R"({"data":{"status":0,"sessionid":"s","bucketname":"evil.example.com/x?"}})", false, -1,
       proto::kCloudSettingsInvalid},
      {R"({"data":{"status":0,"sessionid":"s","bucketname":"Upper"}})", false, -1, proto::kCloudSettingsInvalid},
      {R"({"data":{"status":0,"sessionid":"s","bucketname":"-ab"}})", false, -1, proto::kCloudSettingsInvalid},
  };
  for (const auto& c : cases) {
    CString message;
    // No row expects 99, so a parser that leaves the code unset is noticed.
    int code = 99;
    // The two accepted rows come before the cloud-settings refusals, so those run with a record
    // already in place and must leave it there, while the first rows start with none.
    const auto before = net_->GetLoginUserInfo();
    EXPECT_EQ(net_->GetLoginFun_LogInInfo(message, L"u", GbkReply(c.reply), code), c.ok) << c.reply;
    if (!c.ok) {
      EXPECT_EQ(net_->GetLoginUserInfo(), before) << c.reply << ": nothing of the refused reply is kept";
    }
    EXPECT_EQ(code, c.code) << c.reply;
    if (!c.ok) {
      EXPECT_EQ(message, CString(c.message)) << c.reply;
    }
  }
}

// Success is not the same number for each command: register accepts an inner status of 3, while
// the others accept 0. An outer "1" takes its message from errorcode, an inner failure from
// errorinfo.
TEST_F(Protocol, AccountRepliesTable) {
  struct Case {
    const char* command;
    std::string reply;
    int result;
    const wchar_t* message;
  } cases[] = {
      {"register", R"({"data":{"status":2,"errorinfo":"已注册"}})", 0, L"已注册"},
      {"register", R"({"data":{"status":3}})", 1, L""},
      {"register", R"({"status":"1","errorcode":"停用"})", 0, L"停用"},
      {"reset", R"({"status":"1","errorcode":"不行"})", 0, L"不行"},
      {"reset", R"({"data":{"status":1,"errorinfo":"无此用户"}})", 0, L"无此用户"},
      {"reset", R"({"data":{"status":0}})", 1, L""},
      {"status", R"({"data":{"status":2,"errorinfo":"旧密码错"}})", 0, L"旧密码错"},
      {"status", R"({"data":{"status":0}})", 1, L""},
      {"resetemail", R"({"data":{"status":0,"errorinfo":"已发送"}})", 1, L"已发送"},
      {"resetemail", R"({"data":{"status":1,"errorinfo":"失败"}})", 0, L"失败"},
  };
  for (const auto& c : cases) {
    CString message;
    int code = 0;
    std::string command = c.command;
    // The last branch takes whatever is left, so a misspelled command in the table would run
    // ParseResetEmailReply.
    int result = command == "register" ? net_->ParseRegisterReply(message, GbkReply(c.reply), code)
                 : command == "reset"  ? net_->ParseResetPassWordReply(message, GbkReply(c.reply))
                 : command == "status" ? net_->ParseStatusReply(message, GbkReply(c.reply))
                                       : net_->ParseResetEmailReply(message, GbkReply(c.reply), code);
    EXPECT_EQ(result, c.result) << c.command << " " << c.reply;
    // An empty expected message means the text is not checked for that row. The e-mail reset does
    // check it on success, because its reply carries a text then as well.
    if (c.message[0]) {
      EXPECT_EQ(message, CString(c.message)) << c.command << " " << c.reply;
    }
  }
}

TEST_F(Protocol, SendersNeedALogInExceptFeedback) {
  CString message;
  int status = 0;
  double maxSpace = 0, used = 0;
  CString fileId;
  reply_ = L"{}";
  EXPECT_EQ(net_->CheckSession(status, message), 0);
  EXPECT_EQ(net_->GetUserInfo(), 0);
  EXPECT_EQ(net_->QueryCloudSpace(status, message, fileId, maxSpace, used, 1.0), 0);
  // The transport would have answered 1, so an empty record shows that the three senders gave up
  // before sending and did not merely fail.
  EXPECT_TRUE(sentBodies_.empty());
  EXPECT_EQ(net_->SendFeedback(L"t", L"c", message), 1);
  ASSERT_EQ(sentBodies_.size(), 1u);
  Json::Value v;
  ASSERT_TRUE(proto::ParseJson(DecodedJson(sentBodies_[0]), v));
  EXPECT_EQ(v["sessionid"].asString(), "");

  // From here the connection fails. Each sender sets its own message for that, and CheckSession
  // gets as far as the transport only after LogIn.
  transportResult_ = 0;
  EXPECT_EQ(net_->SendFeedback(L"t", L"c", message), 0);
  EXPECT_EQ(message, CString(L"服务器连接失败，请重试！"));
  LogIn();
  EXPECT_EQ(net_->CheckSession(status, message), 0);
  EXPECT_EQ(message, CString(L"服务器连接失败!"));
}

TEST_F(Protocol, LoggedInRecordAndCloudSenders) {
  LogIn();
  // This handle is kept through the whole test, so the later checks also show that updates reach
  // the record already held.
  auto user = net_->GetLoginUserInfo();
  ASSERT_TRUE(user);
  EXPECT_EQ(user->GetUserId(), 42u);
  EXPECT_EQ(user->GetNickName(), CString(L"用户"));
  // The reply says "u/42"; the trailing slash is added so that a file name can be appended
  // directly.
  EXPECT_EQ(net_->GetCloudDirectory(), CString(L"u/42/"));
  EXPECT_NE(env_.RunLog().find("GetLoginFun_LogInInfo\tUseSpace:2.250000\tMaxSpace:100.500000"), std::string::npos);
  EXPECT_EQ(env_.RunLog().find("secret"), std::string::npos);

  // -1 cannot come from the reply, so it shows whether the call wrote to the variable. Both calls
  // get the same reply, and only the second, with 0, takes over 9.5.
  double used = -1;
  reply_ = GbkReply(R"({"data":{"status":0,"usedspace":9.5}})");
  EXPECT_EQ(net_->ReportUploadStatus(L"f1", 1, used), 1);
  EXPECT_EQ(used, -1);  // "Ok" leaves it alone
  EXPECT_EQ(net_->ReportUploadStatus(L"f1", 0, used), 1);
  EXPECT_EQ(used, 9.5);

  int status = 0;
  CString message, fileId;
  double maxSpace = 0;
  reply_ = GbkReply(R"({"data":{"status":1,"errorinfo":"空间不足"}})");
  EXPECT_EQ(net_->QueryCloudSpace(status, message, fileId, maxSpace, used, 3.0), 0);
  EXPECT_EQ(message, CString(L"空间不足"));
  reply_ = GbkReply(R"({"data":{"status":0,"fileid":"F9","maxspace":100,"usedspace":12}})");
  EXPECT_EQ(net_->QueryCloudSpace(status, message, fileId, maxSpace, used, 3.0), 1);
  EXPECT_EQ(fileId, CString(L"F9"));
  EXPECT_EQ(maxSpace, 100);

  // getuserinfo: a refusal (leading number 1) shows the box and leaves the quota.
  std::vector<MessageBoxRequest> boxes;
  SetMessageBoxHandler([&](const MessageBoxRequest& r) { boxes.push_back(r); });
  // The refusal carries zeros for both sizes; storing them would wipe the 100.5 from the log-in.
  reply_ = GbkReply(R"({"status":"1","errorcode":"会话过期","data":{"usedspace":0,"MaxSpace":0}})");
  EXPECT_EQ(net_->GetUserInfo(), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, CString(L"会话过期"));
  EXPECT_EQ(user->GetMaxSpace(), 100.5);
  reply_ = GbkReply(R"({"status":"0","data":{"usedspace":3,"MaxSpace":200}})");
  EXPECT_EQ(net_->GetUserInfo(), 1);
  EXPECT_EQ(user->GetMaxSpace(), 200);
  // The handler refers to the local `boxes`, so it has to be removed before the test returns.
  SetMessageBoxHandler(nullptr);

  EXPECT_EQ(net_->ClearLoginUserInfo(), 1);
  // Clearing wipes the key secret but not the session: the client still counts as logged in, and
  // the logout below still carries S-1.
  EXPECT_EQ(user->GetKeySecret(), CString());
  EXPECT_TRUE(net_->IsLoggedIn());

  // Earlier requests are dropped so that the logout is the single body counted. net_ must not be
  // used after the next line.
  sentBodies_.clear();
  CInterface2Net::DeleteInstance();  // sends "logout" with the session id
  ASSERT_EQ(sentBodies_.size(), 1u);
  Json::Value v;
  ASSERT_TRUE(proto::ParseJson(DecodedJson(sentBodies_[0]), v));
  EXPECT_EQ(v["type"].asString(), "logout");
  EXPECT_EQ(v["sessionid"].asString(), "S-1");
  EXPECT_EQ(CInterface2Net::GetInstance(), nullptr);  // no second instance after shutdown
}

// The first body is built before LogIn and has an empty session, so it is logged unchanged. The
// login body holds a password and the push body a session id, and each is replaced by an empty
// string as a whole.
TEST_F(Protocol, LogBodyHidesSessionsAndPasswords) {
  CString body, address;
  net_->BuildSoftCategoryListRequest(body, address);
  EXPECT_EQ(RequestBodyForLog(body), body);
  net_->BuildLoginRequest(body, address, L"a@b.c", L"pw");
  EXPECT_EQ(RequestBodyForLog(body), CString());
  LogIn();
  net_->BuildPushRequest(body, address);
  EXPECT_EQ(RequestBodyForLog(body), CString());
}

TEST(RequestLog, ABodyIsHiddenWheneverItsJsonNamesASecretHoweverSpelled) {
  struct Case {
    const char* json;
    bool hidden;
  };
  // Two things hide a body: a non-empty top-level "sessionid", or a password name with a value
  // inside "data". Names are compared whole and after unescaping, so "mysessionid" does not count
  // while an escaped spelling does. Text that does not parse is logged as it stands.
  for (const Case& c : {
           Case{R"({"sessionid":"s1","data":{}})", true},
           Case{R"({"s\u0065ssionid":"s1"})", true},  // an escaped name is the same name
           Case{R"({"data":{"p\u0061ssword":"x"}})", true},
           Case{R"({"data":{"oldpassword":"x","newpassword":"y"}})", true},
           Case{R"({"data":{"newpassword":"y"}})", true},
           Case{R"({"sessionid":"","data":{"name":"password"}})", false},  // empty session, the word as a value
           Case{R"({"errorcode":"","sessionid":"","status":"","type":"getsoftcategorylist"})", false},
           Case{R"({"sessionid": "s1"})", true},
           Case{R"({"sessionid":"","sessionid":"s1"})", true},  // the last one counts
           Case{R"({"data":{"sessionid":""},"sessionid":"s1"})", true},
           Case{R"({"sessionid":"s1" /* "sessionid":"" */})", true},
           Case{R"({"mysessionid":"s1","sessionid":""})", false},
           Case{R"({'sessionid':'s1'})", false},  // not JSON as read here
           Case{R"({"data":{"oldpassword":null}})", false},
           Case{R"({"password":"at the top, not in data"})", false},
           Case{R"({"sessionid":"s1")", false},  // not JSON: shown as it is
           Case{R"({"status":"0","data":{"page":1}})", false},
       }) {
    const CString body(win32::AnsiToWide("json=" + Base64Encode(std::string_view(c.json))).c_str());
    EXPECT_EQ(RequestBodyForLog(body), c.hidden ? CString() : body) << c.json;
  }
  // A body is taken apart only if it is "json=" followed by well-formed Base64; anything else
  // comes back unchanged.
  for (const wchar_t* notBase64 : {L"json=e30K!", L"json=e30K=x", L"json=中文", L"jso", L"sessionid=1&password=2"})
    EXPECT_EQ(RequestBodyForLog(notBase64), CString(notBase64));
}

TEST(RequestLog, TheLineNamesTheAddressTheLoggedBodyAndTheTime) {
  EXPECT_EQ(RequestLogLine(L"http://h/QXBOX/BoxRequest", L"json=e30K", 12),
            CString(L"请求;http://h/QXBOX/BoxRequest:json=e30K 费时:12ms"));
  const CString secret(win32::AnsiToWide("json=" + Base64Encode(std::string_view(R"({"sessionid":"s"})"))).c_str());
  // The percent signs in the address must come out literally, which would fail if the address were
  // used as a format string. A hidden body leaves nothing between the colon and the space.
  EXPECT_EQ(RequestLogLine(L"u?a=%s%d", secret, 0), CString(L"请求;u?a=%s%d: 费时:0ms"));
}

}  // namespace
