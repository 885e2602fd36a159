// Every request the client sends, as the exact JSON text inside its "json=<Base64>" body, and the
// acceptance rules of the sender replies.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/interface2net.h"
#include "net/json_text.h"
#include "net/qx_winhttp.h"
#include "net/request_manager.h"
#include "net/run_soft_info.h"
#include "tests/net/net_env.h"
#include "win32/codepage.h"
#include "win32/sysinfo.h"

namespace {

// The JSON text of a body; the body must be "json=" + padded Base64 without line breaks.
std::string JsonOf(const CString& body) {
  // The body is plain ASCII, so the conversion to single bytes loses nothing. The decoded result
  // keeps the bytes the client encoded, which is why the tables below spell Chinese text as GBK
  // escapes.
  std::string text = win32::WideToAnsi(body.GetString());
  if (text.compare(0, 5, "json=") != 0) {
    // ADD_FAILURE records the error without leaving the function. The empty text returned next
    // then fails the caller's comparison too, with the case name beside it.
    ADD_FAILURE() << "body without json= prefix: " << text;
    return std::string();
  }
  std::string b64 = text.substr(5);
  // Padding fills the last group to four characters: the three bytes of "{}" plus a newline give
  // four characters, while a four-byte text gives eight, the last two being "=".
  EXPECT_EQ(b64.size() % 4, 0u) << b64;
  EXPECT_EQ(b64.find_first_of("\r\n"), std::string::npos);
  return nettest::Base64Decode(b64);
}

// The login requests carry the machine's own name, so their expected JSON has to be put together
// at run time. If the name can't be read, the result is empty.
std::string HostName() {
  char name[256] = {0};
  DWORD size = sizeof name;
  return GetComputerNameA(name, &size) ? std::string(name) : std::string();
}

// Each test gets a reopened client whose transport is replaced by a lambda: nothing goes over the
// network, bodies and addresses are collected in order, and whatever reply_ holds at that moment
// is the answer. A test therefore sets reply_ before it calls a sender.
class RequestTables : public ::testing::Test {
 protected:
  void SetUp() override {
    // These values come back in the expected requests: the host in the address, which has no port
    // because the second argument is empty, and the 3 as "release". The file is written before the
    // client is reopened.
    env_.WriteMsgsIni("h.example", "", "3");
    CInterface2Net::ReopenForTesting();
    // The lambda captures this fixture, so it must not stay installed after the test; TearDown
    // removes it. It returns 1 for every exchange, which leaves acceptance or refusal to the reply
    // text alone.
    CInterface2Net::SetTransport([this](const CString& body, const CString& url, CString& reply, bool) {
      sent_.push_back(body);
      urls_.push_back(url);
      reply = reply_;
      return 1;
    });
    net_ = CInterface2Net::GetInstance();
  }
  void TearDown() override {
    CInterface2Net::DeleteInstance();
    CInterface2Net::SetTransport(nullptr);
  }
  // Feeds a ready-made login reply straight to the parser. Afterwards requests carry the session
  // id S-1, and usage reports the user id 42. The ASSERT leaves only this helper, so a failed
  // login does not stop the calling test by itself.
  void LogIn() {
    CString message;
    int code = 0;
    ASSERT_TRUE(net_->GetLoginFun_LogInInfo(
        message, L"a@b.c", L"{\"status\":\"0\",\"data\":{\"status\":0,\"sessionid\":\"S-1\",\"userid\":42}}", code));
  }
  nettest::Env env_;
  CInterface2Net* net_ = nullptr;
  // An empty object has no "status", which the reply tables below count as accepted.
  CString reply_ = L"{}";
  std::vector<CString> sent_, urls_;
};

// The callback takes the body first and the address second, and returns 1 when the request was
// built. The json member is the expected text without its final newline, which the loops add. It
// is a std::string because two cases insert the host name.
struct BuilderCase {
  const char* name;
  std::function<int(CInterface2Net&, CString&, CString&)> build;
  std::string json;
};

TEST_F(RequestTables, BuilderRequestsAreExact) {
  const std::string host = HostName();
  // The comparison is on text, so member order, quoting and number types all count. Arguments
  // within a case differ from each other so that a swap shows: BuildFaqRequest(6, 8, 2) must give
  // scid 6, newsid 8 and typeid 2.
  const BuilderCase loggedOut[] = {
      {"getsoftcategorylist",
       [](CInterface2Net& n, CString& b, CString& a) { return n.BuildSoftCategoryListRequest(b, a); },
       R"({"errorcode":"","sessionid":"","status":"","type":"getsoftcategorylist"})"},
      {"GetSoftByCategory",
       [](CInterface2Net& n, CString& b, CString& a) { return n.BuildSoftByCategoryRequest(4, 40, b, a); },
       R"({"data":{"cid":4,"release":3,"sid":40},"sessionid":"","type":"GetSoftByCategory"})"},
      {"getrecommendSoft", [](CInterface2Net& n, CString& b, CString& a) { return n.BuildRecommendSoftRequest(b, a); },
       R"({"data":{"softids":"999"},"errorcode":"","sessionid":"","status":"","type":"getrecommendSoft"})"},
      {"getnews", [](CInterface2Net& n, CString& b, CString& a) { return n.BuildNewsRequest(5, 77, b, a); },
       R"({"data":{"cid":5,"count":12,"newsid":77,"release":3},"sessionid":"","type":"getnews"})"},
      {"getfaq", [](CInterface2Net& n, CString& b, CString& a) { return n.BuildFaqRequest(6, 8, 2, b, a); },
       R"({"data":{"count":12,"newsid":8,"scid":6,"typeid":2},"sessionid":"","type":"getfaq"})"},
      {"getfaqtype", [](CInterface2Net& n, CString& b, CString& a) { return n.BuildFaqTypeRequest(9, b, a); },
       R"({"data":{"scid":9},"type":"getfaqtype"})"},
      {"searchfaq", [](CInterface2Net& n, CString& b, CString& a) { return n.BuildSearchFaqRequest(9, L"词", b, a); },
       "{\"data\":{\"key\":\"\xB4\xCA\",\"scid\":9},\"sessionid\":\"\",\"type\":\"searchfaq\"}"},
      {"getpush", [](CInterface2Net& n, CString& b, CString& a) { return n.BuildPushRequest(b, a); },
       R"({"data":{"cid":"","newsid":0,"release":3},"sessionid":"","type":"getpush"})"},
      {"login", [](CInterface2Net& n, CString& b, CString& a) { return n.BuildLoginRequest(b, a, L"a@b.c", L"pw"); },
       R"({"data":{"hostname":")" + host +
           R"(","password":"pw","source":"qxbox","user":"a@b.c"},"sessionid":"","type":"login"})"},
      {"qqlogin", [](CInterface2Net& n, CString& b, CString& a) { return n.BuildQQLoginRequest(b, a, L"q1", L"昵"); },
       "{\"data\":{\"hostname\":\"" + host +
           "\",\"nickname\":\"\xEA\xC7\",\"password\":\"\",\"source\":\"qxbox\",\"user\":\"q1\"},\"sessionid\":\"\","
           "\"type\":\"qqlogin\"}"},
      {"register",
       [](CInterface2Net& n, CString& b, CString& a) { return n.BuildRegisterRequest(L"nn", L"pw", L"a@b.c", b, a); },
       R"({"data":{"nickname":"nn","password":"pw","source":"qxbox","user":"a@b.c"},"sessionid":"","type":"register"})"},
      {"ResetPassWord",
       [](CInterface2Net& n, CString& b, CString& a) { return n.BuildResetPassWordRequest(L"a@b.c", b, a); },
       R"({"data":{"user":"a@b.c"},"type":"ResetPassWord"})"},
      {"Resetemail", [](CInterface2Net& n, CString& b, CString& a) { return n.BuildResetEmailRequest(L"a@b.c", b, a); },
       R"({"data":{"user":"a@b.c"},"type":"Resetemail"})"},
  };
  for (const auto& c : loggedOut) {
    CString body, address;
    // A builder that fails ends the test here, as its body would be meaningless; a wrong text or
    // address is only recorded and the loop goes on.
    ASSERT_EQ(c.build(*net_, body, address), 1) << c.name;
    EXPECT_EQ(JsonOf(body), c.json + "\n") << c.name;
    EXPECT_EQ(address, CString(L"http://h.example/QXBOX/BoxRequest")) << c.name;
  }

  // The login comes between the two tables on purpose: "getpush" is in both, first with an empty
  // session id and then with S-1, so the id must be taken when the request is built.
  LogIn();
  const BuilderCase loggedIn[] = {
      {"UpdateUserInfo",
       [](CInterface2Net& n, CString& b, CString& a) { return n.BuildUpdateUserInfoRequest(L"o", L"p", L"nn", b, a); },
       R"({"data":{"newpassword":"p","nickname":"nn","oldpassword":"o","source":"qxbox"},"sessionid":"S-1","type":"UpdateUserInfo"})"},
      {"getpush", [](CInterface2Net& n, CString& b, CString& a) { return n.BuildPushRequest(b, a); },
       R"({"data":{"cid":"","newsid":0,"release":3},"sessionid":"S-1","type":"getpush"})"},
  };
  for (const auto& c : loggedIn) {
    CString body, address;
    ASSERT_EQ(c.build(*net_, body, address), 1) << c.name;
    EXPECT_EQ(JsonOf(body), c.json + "\n") << c.name;
  }
}

// The callback returns nothing because the senders' results and output arguments are not looked at
// here; only what reached the transport counts.
struct SenderCase {
  const char* name;
  std::function<void(CInterface2Net&)> send;
  std::string json;
};

TEST_F(RequestTables, SenderRequestsAreExact) {
  LogIn();
  // The status number of ReportUploadStatus turns into text, 1 into "Ok" and 2 into "Cancel". The
  // sizes 1.5 and 2.5 are exact in binary, so their printed form has no rounding digits.
  const SenderCase cases[] = {
      {"feedback",
       [](CInterface2Net& n) {
         CString m;
         n.SendFeedback(L"t", L"c", m);
       },
       R"({"data":{"context":"c","title":"t"},"sessionid":"S-1","type":"feedback"})"},
      {"checksession",
       [](CInterface2Net& n) {
         int s = 0;
         CString m;
         n.CheckSession(s, m);
       },
       R"({"sessionid":"S-1","type":"checksession"})"},
      {"getuserinfo", [](CInterface2Net& n) { n.GetUserInfo(); }, R"({"sessionid":"S-1","type":"getuserinfo"})"},
      {"CloudSpaceQuery",
       [](CInterface2Net& n) {
         int s = 0;
         CString m, f;
         double mx = 0, u = 0;
         n.QueryCloudSpace(s, m, f, mx, u, 1.5);
       },
       R"({"data":{"filesize":1.5,"source":"qxbox"},"sessionid":"S-1","type":"CloudSpaceQuery"})"},
      {"UploadStatus Ok",
       [](CInterface2Net& n) {
         double u = 0;
         n.ReportUploadStatus(L"F1", 1, u);
       },
       R"({"data":{"fileid":"F1","source":"qxbox","status":"Ok"},"sessionid":"S-1","type":"UploadStatus"})"},
      {"UploadStatus Cancel",
       [](CInterface2Net& n) {
         double u = 0;
         n.ReportUploadStatus(L"F1", 2, u);
       },
       R"({"data":{"fileid":"F1","source":"qxbox","status":"Cancel"},"sessionid":"S-1","type":"UploadStatus"})"},
      {"deletecloudfile",
       [](CInterface2Net& n) {
         CString m;
         double mx = 0, u = 0;
         n.DeleteCloudFile(m, mx, u, 2.5);
       },
       R"({"data":{"filesize":2.5,"source":"qxbox"},"sessionid":"S-1","type":"deletecloudfile"})"},
      {"logout", [](CInterface2Net& n) { n.Logout(); }, R"({"sessionid":"S-1","type":"logout"})"},
  };
  for (const auto& c : cases) {
    // Emptying both lists makes the size check below count this sender's requests alone.
    sent_.clear();
    urls_.clear();
    c.send(*net_);
    // Exactly one request per call; the ASSERT also protects the two index accesses that follow.
    ASSERT_EQ(sent_.size(), 1u) << c.name;
    EXPECT_EQ(JsonOf(sent_[0]), c.json + "\n") << c.name;
    EXPECT_EQ(urls_[0], CString(L"http://h.example/QXBOX/BoxRequest")) << c.name;
  }
}

// One row of a reply table: the server's answer, the value the sender must return, and the message
// it must hand out.
struct ReplyCase {
  const char* name;
  std::string reply;
  int result;
  const wchar_t* message;  // nullptr: not looked at
};

TEST_F(RequestTables, SenderRepliesTable) {
  LogIn();
  // The refusal is read as a number, so "01" refuses like "1". A "data" "status" of the wrong type
  // does no harm here, because feedback never reads it. Text that is not JSON gives a fixed
  // message instead of the server's.
  const ReplyCase feedback[] = {
      {"accepted", R"({"status":"0"})", 1, nullptr},
      {"no status", R"({})", 1, nullptr},
      {"data status not read", R"({"status":"0","data":{"status":"ok"}})", 1, nullptr},
      {"refused", R"({"status":"1","errorcode":"no"})", 0, L"no"},
      {"refused 01", R"({"status":"01","errorcode":"no"})", 0, L"no"},
      {"not json", "<html>", 0, L"服务器请求失败!"},
  };
  for (const auto& c : feedback) {
    // Set before the call, because the transport copies reply_ into the answer while SendFeedback
    // is running.
    reply_ = CString(win32::Utf8ToWide(c.reply).c_str());
    CString message;
    EXPECT_EQ(net_->SendFeedback(L"t", L"c", message), c.result) << c.name;
    if (c.message) {
      EXPECT_EQ(message, CString(c.message)) << c.name;
    }
  }

  // The root status is judged before the one inside "data": in the second row both carry an error,
  // and the message must be the root's "E", not "I". Inside "data" a status of 1 refuses, while 0
  // and 2 both accept.
  const ReplyCase deletes[] = {
      {"accepted", R"({"data":{"status":0,"maxspace":10,"usedspace":4}})", 1, nullptr},
      {"root refused", R"({"status":"1","errorcode":"E","data":{"status":0,"errorinfo":"I"}})", 0, L"E"},
      {"data refused", R"({"data":{"status":1,"errorinfo":"I"}})", 0, L"I"},
      {"data status 2", R"({"data":{"status":2,"maxspace":10,"usedspace":4}})", 1, nullptr},
  };
  for (const auto& c : deletes) {
    reply_ = CString(win32::Utf8ToWide(c.reply).c_str());
    CString message;
    // Starting from -1, the values 10 and 4 can only have come from the reply. They are compared
    // for accepted replies alone; what a refusal leaves in them is not fixed by this test.
    double maxSpace = -1, used = -1;
    EXPECT_EQ(net_->DeleteCloudFile(message, maxSpace, used, 1.0), c.result) << c.name;
    if (c.message) {
      EXPECT_EQ(message, CString(c.message)) << c.name;
    }
    if (c.result) {
      EXPECT_EQ(maxSpace, 10) << c.name;
      EXPECT_EQ(used, 4) << c.name;
    }
  }

  const ReplyCase checks[] = {
      {"valid", R"({"status":"0"})", 1, nullptr},
      {"expired", R"({"status":"1","errorcode":"过期"})", 0, L"过期"},
  };
  for (const auto& c : checks) {
    reply_ = CString(win32::Utf8ToWide(c.reply).c_str());
    CString message;
    // The start value differs from both outcomes, so the check below proves that CheckSession
    // writes the status each time: 0 for a valid session, 1 for a refused one.
    int status = -1;
    EXPECT_EQ(net_->CheckSession(status, message), c.result) << c.name;
    if (c.message) {
      EXPECT_EQ(message, CString(c.message)) << c.name;
    }
    EXPECT_EQ(status, c.result ? 0 : 1) << c.name;
  }
}

// "Resetemail": "errorinfo" is the message whatever the outcome; a refusal of the whole request
// (root status 1) is not taken for a sent mail.
TEST_F(RequestTables, ResetEmailRepliesTable) {
  // Here a "data" status of 2 means success and 1 failure, and the code repeats that number. A
  // refusal at the root gives code 0 and takes its message from "errorcode".
  const struct {
    std::string reply;
    int result;
    int code;
    const wchar_t* message;
  } cases[] = {
      {R"({"data":{"status":2,"errorinfo":"sent"}})", 1, 2, L"sent"},
      {R"({"data":{"status":1,"errorinfo":"no"}})", 0, 1, L"no"},
      {R"({"status":"1","errorcode":"off"})", 0, 0, L"off"},
      {"<html>", 0, -7, L"服务器请求失败!"},
  };
  for (const auto& c : cases) {
    CString message;
    // No reply in the table contains -7, so finding it again in the last row shows that an answer
    // which is not JSON leaves the code untouched.
    int code = -7;
    EXPECT_EQ(net_->ParseResetEmailReply(message, CString(win32::Utf8ToWide(c.reply).c_str()), code), c.result)
        << c.reply;
    EXPECT_EQ(code, c.code) << c.reply;
    EXPECT_EQ(message, CString(c.message)) << c.reply;
  }
}

// Only the commands that read "data" "status" care about its type.
TEST_F(RequestTables, DataStatusTypeMattersOnlyWhereItIsRead) {
  CListNodeInfoArray rows;
  CUIntArray pageIds;
  // The "status" here is the text "x", yet the page is accepted, because a news list is judged
  // without reading that member.
  EXPECT_EQ(net_->ParseListPageReply(L"{\"type\":\"getnews\",\"data\":{\"status\":\"x\",\"newsitems\":[{\"id\":1}]}}",
                                     rows, pageIds),
            1);
  EXPECT_EQ(rows.GetSize(), 1);
  // The parser allocates the rows and the array holds bare pointers, so the caller has to delete
  // them.
  for (auto* r : rows) delete r;
  CString message;
  // The same member is read here and must be a number: the text "0" is refused with the general
  // message, although the number 0 would stand for success elsewhere.
  EXPECT_EQ(net_->ParseStatusReply(message, L"{\"data\":{\"status\":\"0\"}}"), 0);
  EXPECT_EQ(message, CString(L"服务器请求失败!"));
}

// A request to the server bypasses caches, carries no body and reads a GBK reply.
TEST(RequestWire, FreshFetchWithoutBodyAndGbkReply) {
  // The Content-Length of 8 counts bytes, not characters: five for the opening up to the colon,
  // two for the GBK character and one for the closing brace.
  nettest::ScriptedPeer peer([](const std::string&) {
    return nettest::ScriptedPeer::Answer{{"HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n{\"a\":\xD6\xD0}"}};
  });
  CQXWinHTTP client;
  CString reply;
  std::string url = "http://127.0.0.1:" + std::to_string(peer.port()) + "/QXBOX/BoxRequest";
  // "e30K" is Base64 for "{}" and a newline, the same shape of body the builders produce.
  EXPECT_EQ(client.SendRequest(reply, CString(win32::Utf8ToWide(url).c_str()), L"json=e30K", false), 1);
  EXPECT_EQ(reply, CString(L"{\"a\":中}"));
  // at() throws if no request arrived, which fails the test instead of reading past the end.
  std::string request = peer.Requests().at(0);
  // 42 is the length of the expected request line including its line break. The body text has
  // moved into the query string after "?".
  EXPECT_EQ(request.substr(0, 42), "GET /QXBOX/BoxRequest?json=e30K HTTP/1.1\r\n");
  EXPECT_NE(request.find("Cache-Control: no-cache\r\n"), std::string::npos) << request;
  EXPECT_NE(request.find("Pragma: no-cache\r\n"), std::string::npos) << request;
  EXPECT_EQ(request.find("Content-Length"), std::string::npos) << request;
  EXPECT_EQ(request.find("Cookie"), std::string::npos) << request;
}

// The root "status" is text; its leading decimal number 1 refuses, anything else accepts.
TEST_F(RequestTables, RootStatusTable) {
  // Only the leading number matters: " 1" and "1x" both read as 1 and refuse, "10" reads as 10 and
  // is accepted, and an empty text holds no number and is accepted.
  const struct {
    const char* status;  // nullptr: no "status" member
    int result;
  } cases[] = {{"1", 0}, {"01", 0}, {" 1", 0}, {"1x", 0}, {"0", 1}, {"", 1}, {"2", 1}, {"10", 1}, {nullptr, 1}};
  for (const auto& c : cases) {
    // A null status stands for a reply without the member, so the whole reply becomes "{}". In the
    // other rows "errorcode" is present even when accepted, but the message is compared for
    // refusals only.
    std::string reply = c.status ? std::string("{\"status\":\"") + c.status + "\",\"errorcode\":\"E\"}" : "{}";
    CString message;
    EXPECT_EQ(net_->ParseStatusReply(message, CString(win32::Utf8ToWide(reply).c_str())), c.result) << reply;
    if (!c.result) {
      EXPECT_EQ(message, CString(L"E")) << reply;
    }
  }
}

// Adds the usage recorder to the fixture. It is reopened after the base has written the settings
// and opened the client, and deleted before the base takes the client down.
class UsageReport : public RequestTables {
 protected:
  void SetUp() override {
    RequestTables::SetUp();
    CQXBoxRunSoftInfoOpr::ReopenForTesting();
  }
  void TearDown() override {
    CQXBoxRunSoftInfoOpr::DeleteInstance();
    RequestTables::TearDown();
  }
};

TEST_F(UsageReport, EveryRecordUnderItsOwnMemberAndTheUserId) {
  // The recorder is fetched before the login, so the user id 42 expected below must reach it
  // although it already exists.
  auto* stats = CQXBoxRunSoftInfoOpr::GetInstance();
  LogIn();
  stats->AddSoftRun(CQXBoxRunSoftInfoOpr::kLinkQQClicked);
  stats->AddSoftDown(7);
  stats->AddPushSoftDown(8);
  // Two uses of the same question merge into one entry with a count of 2; the other calls give one
  // entry each with a count of 1. File extensions are not counted but joined with "|".
  stats->AddQuestionUse(9);
  stats->AddQuestionUse(9);
  stats->AddNewsUse(10);
  stats->AddFileExt(L"doc");
  stats->AddFileExt(L"pdf");
  CString body;
  ASSERT_EQ(stats->MakePostSoftInfo(body), 1);
  EXPECT_EQ(JsonOf(body),
            R"({"data":{"faqclickinfo":[{"count":2,"faqid":9}],"fileexe":{"exe":"doc|pdf"},)"
            R"("newsclickinfo":[{"count":1,"newsid":10}],"recommendsoftdowninfo":[{"count":1,"seccategoryid":8}],)"
            R"("softdowninfo":[{"count":1,"seccategoryid":7}],"softruninfo":[{"count":1,"seccategoryid":9998}],)"
            R"("userid":42},"type":"PostSoftInfo"})"
            "\n");
  // The program's own log-out keeps the record, and with it the user id.
  ASSERT_EQ(net_->ClearLoginUserInfo(), 1);
  stats->MakePostSoftInfo(body);
  // The closing brace is part of the searched text, so a longer number such as 420 would not
  // match.
  EXPECT_NE(JsonOf(body).find(R"("userid":42})"), std::string::npos);
}

TEST_F(UsageReport, AnIdenticalReportWaitingForTheSamePageIsNotQueuedTwice) {
  auto* stats = CQXBoxRunSoftInfoOpr::GetInstance();
  // The address is made up and serves only as the page's identity; there is no object behind it,
  // so nothing in this test may dereference it.
  auto* page = reinterpret_cast<CTabPageBase*>(static_cast<uintptr_t>(0x2000));
  CRequestManager queue;  // no worker: the first report is still waiting
  // Nothing is recorded between the two rounds, so both bodies are equal, and page, codes and
  // address are the same as well. The second submission must leave the queue at one entry.
  for (int i = 0; i < 2; ++i) {
    CString body;
    stats->MakePostSoftInfo(body);
    queue.AddCommunInfo(-1111, 0, L"", CInterface2Net::GetServerUrl(), body, page, 0);
    queue.SubmitRequest(page);
  }
  EXPECT_EQ(queue.GetQueueLength(), 1);
}

}  // namespace
