// The real client stack (CQXWinHTTP over the WinHTTP layer) against the local maker server and
// against nginx.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <memory>
#include <string>

#include "net/interface2net.h"
#include "net/qx_winhttp.h"
#include "net/request_manager.h"
#include "net/run_soft_info.h"
#include "tests/net/net_env.h"
#include "tools/devserver/server.h"
#include "win32/codepage.h"
#include "win32/error.h"
#include "win32/winhttp.h"

namespace {

CString W(const std::string& s) { return CString(win32::Utf8ToWide(s).c_str()); }

class AgainstDevserver : public ::testing::Test {
 protected:
  void SetUp() override {
    devserver::ServerOptions options;
    options.dataDir = std::string(QX_SOURCE_DIR) + "/tools/devserver/data";
    server_ = std::make_unique<devserver::Server>(options);
    // The server has to run before its port is read, and the port has to be in the ini file before
    // the client instance is created.
    server_->Start();
    env_.WriteMsgsIni("127.0.0.1", std::to_string(server_->port()));
    CInterface2Net::ReopenForTesting();
    // A borrowed pointer to the singleton: it must not be deleted through here, and it is dead
    // once DeleteInstance() has run.
    net_ = CInterface2Net::GetInstance();
  }
  void TearDown() override {
    // The client goes first, while the server still answers, because ending a logged-in client
    // sends a "logout". A test may already have deleted the instance, so this can be the second
    // call.
    CInterface2Net::DeleteInstance();
    server_->Stop();
  }
  nettest::Env env_;
  std::unique_ptr<devserver::Server> server_;
  CInterface2Net* net_ = nullptr;
};

// The steps build on one another: the login leaves a session in the client, the calls after it
// take no session argument, and the final logout ends that session.
TEST_F(AgainstDevserver, EveryCommandRoundTrips) {
  CString body, address, reply, message;
  int code = 0;
  ASSERT_EQ(net_->BuildSoftCategoryListRequest(body, address), 1);
  ASSERT_EQ(net_->SendServerRequest(body, address, reply, false), 1);
  Json::Value root;
  ASSERT_TRUE(CInterface2Net::ParseJsonText(root, reply));
  ASSERT_TRUE(root["data"].isArray());
  EXPECT_GT(root["data"].size(), 0u);
  auto last = server_->LastRequestOfType("getsoftcategorylist");
  ASSERT_TRUE(last);
  EXPECT_TRUE(last->decodedOk);
  // The request body travels in the query string of a GET; 23 is the length of the expected
  // prefix.
  EXPECT_EQ(last->target.substr(0, 23), "/QXBOX/BoxRequest?json=");

  net_->BuildNewsRequest(0, 0, body, address);
  ASSERT_EQ(net_->SendServerRequest(body, address, reply, false), 1);
  CListNodeInfoArray rows;
  CUIntArray pages;
  EXPECT_EQ(net_->ParseListPageReply(reply, rows, pages), 1);
  EXPECT_GT(rows.GetSize(), 0);
  // An empty page array yields 99 and fails the comparison, instead of being read at index 0.
  EXPECT_EQ(pages.GetSize() > 0 ? pages[0] : 99u, 0u);
  // The parser fills the array with heap objects that belong to the caller.
  for (auto* r : rows) delete r;

  // A wrong password is still a successful exchange: sending gives 1, and the refusal shows only
  // when the reply is parsed, with code 2.
  net_->BuildLoginRequest(body, address, L"demo@example.com", L"wrong");
  ASSERT_EQ(net_->SendServerRequest(body, address, reply, false), 1);
  EXPECT_FALSE(net_->GetLoginFun_LogInInfo(message, L"demo@example.com", reply, code));
  EXPECT_EQ(code, 2);
  net_->BuildLoginRequest(body, address, L"demo@example.com", L"demo1234");
  ASSERT_EQ(net_->SendServerRequest(body, address, reply, false), 1);
  ASSERT_TRUE(net_->GetLoginFun_LogInInfo(message, L"demo@example.com", reply, code))
      << win32::WideToUtf8(message.GetString());
  EXPECT_EQ(net_->GetLoginUserInfo()->GetSessionId(), server_->SessionOf("demo@example.com"));

  int status = 0;
  EXPECT_EQ(net_->CheckSession(status, message), 1);
  EXPECT_EQ(net_->GetUserInfo(), 1);
  CString fileId;
  double maxSpace = 0, used = 0;
  // The file id handed out here is what the upload report below has to name.
  ASSERT_EQ(net_->QueryCloudSpace(status, message, fileId, maxSpace, used, 1.5), 1)
      << win32::WideToUtf8(message.GetString());
  EXPECT_FALSE(fileId.IsEmpty());
  EXPECT_EQ(net_->ReportUploadStatus(fileId, 0, used), 1);
  EXPECT_EQ(net_->DeleteCloudFile(message, maxSpace, used, 0.5), 1) << win32::WideToUtf8(message.GetString());
  EXPECT_EQ(net_->SendFeedback(L"标题", L"内容", message), 1);
  auto feedback = server_->LastRequestOfType("feedback");
  ASSERT_TRUE(feedback);
  EXPECT_NE(feedback->jsonText.find("\xB1\xEA\xCC\xE2"), std::string::npos);  // "标题" as GBK bytes
  // Must stay the last use of the client, since net_ points to a deleted object from here on.
  CInterface2Net::DeleteInstance();
  EXPECT_TRUE(server_->SessionOf("demo@example.com").empty());  // "logout" reached the server
}

// The order matters in the second half: an address is registered before its e-mail reset is asked
// for, and the password reset comes before the login that needs the new password.
TEST_F(AgainstDevserver, EveryBuilderReachesTheServerDecodedAndItsParserAcceptsTheReply) {
  CString body, address, reply, message;
  int code = 0;
  auto send = [&](const char* type) {
    // Cleared first, so that a failed exchange cannot pass the previous reply on to the next
    // parser.
    reply.Empty();
    EXPECT_EQ(net_->SendServerRequest(body, address, reply, false), 1) << type;
    auto last = server_->LastRequestOfType(type);
    EXPECT_TRUE(last && last->decodedOk) << type;
  };
  net_->BuildSoftByCategoryRequest(1, 101, body, address);
  send("GetSoftByCategory");
  net_->BuildRecommendSoftRequest(body, address);
  send("getrecommendSoft");
  net_->BuildPushRequest(body, address);
  send("getpush");
  net_->BuildFaqTypeRequest(0, body, address);
  send("getfaqtype");
  CUIntArray ids;
  CStringArray names;
  EXPECT_EQ(net_->ParseFaqTypeReply(ids, reply, names), 1);
  // The list and the search use different requests but share one reply parser, so both go through
  // the same checks.
  for (auto build : {0, 1}) {
    CListNodeInfoArray rows;
    CUIntArray pages;
    if (build == 0) {
      net_->BuildFaqRequest(0, 0, 0, body, address);
      send("getfaq");
    } else {
      net_->BuildSearchFaqRequest(0, L"安装", body, address);
      send("searchfaq");
    }
    EXPECT_EQ(net_->ParseFaqPageReply(rows, reply, pages), 1) << build;
    for (auto* r : rows) delete r;
  }
  net_->BuildRegisterRequest(L"新用户", L"pw123456", L"fresh.user@example.org", body, address);
  send("register");
  EXPECT_EQ(net_->ParseRegisterReply(message, reply, code), 1) << win32::WideToUtf8(message.GetString());
  net_->BuildResetEmailRequest(L"fresh.user@example.org", body, address);
  send("Resetemail");
  EXPECT_EQ(net_->ParseResetEmailReply(message, reply, code), 1) << win32::WideToUtf8(message.GetString());
  net_->BuildResetPassWordRequest(L"demo@example.com", body, address);
  send("ResetPassWord");
  EXPECT_EQ(net_->ParseResetPassWordReply(message, reply), 1) << win32::WideToUtf8(message.GetString());
  // The reset makes the server issue a new password. The test takes it from the server directly,
  // as a user would take it from the mail.
  std::string mailed = server_->LastResetPassword("demo@example.com");
  ASSERT_FALSE(mailed.empty());
  net_->BuildLoginRequest(body, address, L"demo@example.com", CString(win32::Utf8ToWide(mailed).c_str()));
  send("login");
  ASSERT_TRUE(net_->GetLoginFun_LogInInfo(message, L"demo@example.com", reply, code))
      << win32::WideToUtf8(message.GetString());
  // The password just issued is passed first and the one to set second; the login above has to
  // have succeeded by then.
  ASSERT_EQ(
      net_->BuildUpdateUserInfoRequest(CString(win32::Utf8ToWide(mailed).c_str()), L"demo1234", L"演示", body, address),
      1);
  send("UpdateUserInfo");
  EXPECT_EQ(net_->ParseStatusReply(message, reply), 1) << win32::WideToUtf8(message.GetString());
  net_->BuildQQLoginRequest(body, address, L"QQ-OPENID-DEMO", L"演示");
  send("qqlogin");
}

// Two results are looked at for each fault: whether the exchange succeeded, and what the list
// parser makes of whatever text it left.
TEST_F(AgainstDevserver, FaultsFailCleanly) {
  using devserver::FaultKind;
  struct Case {
    FaultKind kind;
    int result;  // of SendServerRequest
    // Not the expected parser result by itself. Wrong types are marked true but must still be
    // refused by the parser, only the chunked reply must be accepted, and for the overlong length
    // the parser's result is left open.
    bool parses;
  } cases[] = {
      {FaultKind::kStatus404, 0, false},
      {FaultKind::kStatus500, 0, false},
      {FaultKind::kNotJson, 1, false},
      {FaultKind::kWrongTypes, 1, true},
      {FaultKind::kChunked, 1, true},
      {FaultKind::kCloseMidBody, 0, false},
      {FaultKind::kLongContentLength, 0, true},
      {FaultKind::kCloseMidHeader, 0, false},
      {FaultKind::kStall, 0, false},
  };
  for (const auto& c : cases) {
    devserver::FaultSpec faultSpec;
    faultSpec.kind = c.kind;
    server_->SetFault("getnews", faultSpec);
    // Fresh strings in each turn, so that the parser cannot see text from the fault before.
    CString body, address, reply;
    net_->BuildNewsRequest(0, 0, body, address);
    EXPECT_EQ(net_->SendServerRequest(body, address, reply, false), c.result) << static_cast<int>(c.kind);
    CListNodeInfoArray rows;
    CUIntArray pages;
    // Called even after a failed exchange: an empty or cut-off reply must be turned down as well.
    int parsed = net_->ParseListPageReply(reply, rows, pages);
    if (c.kind == FaultKind::kChunked) {
      EXPECT_EQ(parsed, 1);
    }
    if (!c.parses || c.kind == FaultKind::kWrongTypes) {
      EXPECT_EQ(parsed, 0) << static_cast<int>(c.kind);
    }
    for (auto* r : rows) delete r;
    server_->ClearFaults();
  }
  // Both sides of the per-phase bound of 1000 ms.
  devserver::FaultSpec slow;
  // The same request is sent twice and only the delay changes: 300 ms stays below the bound and
  // succeeds, 1600 ms exceeds it and fails.
  slow.kind = FaultKind::kDelay;
  CString body, address, reply;
  net_->BuildNewsRequest(0, 0, body, address);
  slow.delay = std::chrono::milliseconds(300);
  server_->SetFault("getnews", slow);
  EXPECT_EQ(net_->SendServerRequest(body, address, reply, false), 1);
  slow.delay = std::chrono::milliseconds(1600);
  server_->SetFault("getnews", slow);
  EXPECT_EQ(net_->SendServerRequest(body, address, reply, false), 0);
}

TEST_F(AgainstDevserver, AReplyAnnouncingMoreThanAnyReplyMayHoldFailsAndKeepsNothing) {
  devserver::FaultSpec oversized;
  oversized.kind = devserver::FaultKind::kOversizedLength;
  server_->SetFault("getnews", oversized);
  // The old text is there to show that the failing call empties the string and does not merely
  // leave it unset.
  CString body, address, reply = L"before";
  net_->BuildNewsRequest(0, 0, body, address);
  EXPECT_EQ(net_->SendServerRequest(body, address, reply, false), 0);
  EXPECT_TRUE(reply.IsEmpty());
}

// One GET with the WinHTTP calls; the error of the first call that fails (0 when none did).
DWORD GetWithBounds(const std::string& host, INTERNET_PORT port, const std::wstring& object, int exchangeMs,
                    std::uint64_t bodyLimit, std::string& body) {
  HINTERNET session = WinHttpOpen(L"t", 0, nullptr, nullptr, 0);
  // The four limits cover resolving, connecting, sending and receiving one by one. A server that
  // keeps sending a little never exceeds them, which is why the exchange gets a limit of its own
  // below.
  WinHttpSetTimeouts(session, 1000, 1000, 1000, 1000);
  HINTERNET connection = WinHttpConnect(session, win32::Utf8ToWide(host).c_str(), port, 0);
  HINTERNET request = WinHttpOpenRequest(connection, L"GET", object.c_str(), nullptr, nullptr, nullptr, 0);
  win32::WinHttpSetExchangeTimeout(request, exchangeMs);
  win32::WinHttpSetBodyLimit(request, bodyLimit);
  DWORD error = 0;
  // The || stops at the first call that fails, so GetLastError() still belongs to it. It is read
  // before the handles are closed, as closing could change it.
  if (!WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, 0) || !WinHttpReceiveResponse(request, nullptr)) {
    error = GetLastError();
  } else {
    char buffer[4096];
    DWORD read = 0;
    // A successful read of 0 bytes marks the end of the body. On an error the bytes received so
    // far stay in `body`.
    do {
      if (!WinHttpReadData(request, buffer, sizeof buffer, &read)) {
        error = GetLastError();
        break;
      }
      body.append(buffer, read);
    } while (read > 0);
  }
  // Closed from the inside out: the request before its connection, the connection before its
  // session.
  for (HINTERNET h : {request, connection, session}) WinHttpCloseHandle(h);
  return error;
}

TEST_F(AgainstDevserver, TheWholeExchangeAndTheBodyAreBounded) {
  const std::wstring config = L"/auto_updata/SoftUpdateConfigFile.xml";
  std::string body;
  // An ordinary fetch that measures the file; the limits in the table are derived from it. For a
  // file of 500 bytes, 499 must fail and 500 must pass.
  ASSERT_EQ(GetWithBounds("127.0.0.1", server_->port(), config, 0, 1 << 20, body), 0u);
  const size_t size = body.size();
  // Also keeps the trickle case meaningful: more than 100 bytes in pieces of 16 need at least 7
  // pieces, so 6 pauses of half a second or 3 s, which is above the 2500 ms allowed.
  ASSERT_GT(size, 100u);
  struct Case {
    const char* what;
    devserver::FaultKind fault;
    std::uint64_t bodyLimit;
    DWORD error;
  } cases[] = {
      // 16 bytes every half second: no single receive waits a second, the whole exchange ends.
      {"a trickled reply", devserver::FaultKind::kTrickle, 1 << 20, ERROR_WINHTTP_TIMEOUT},
      {"a length above the limit", devserver::FaultKind::kNone, size - 1, ERROR_FILE_TOO_LARGE},
      {"a chunked body above the limit", devserver::FaultKind::kChunked, size - 1, ERROR_FILE_TOO_LARGE},
      {"a body without a length above the limit", devserver::FaultKind::kNoContentLength, size - 1,
       ERROR_FILE_TOO_LARGE},
      {"a body of exactly the limit", devserver::FaultKind::kChunked, size, 0},
  };
  for (const Case& c : cases) {
    if (c.fault != devserver::FaultKind::kNone) server_->SetFault(win32::WideToUtf8(config), {c.fault, {}, 1});
    // GetWithBounds appends to the string, so the bytes of the last case have to go.
    body.clear();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GetWithBounds("127.0.0.1", server_->port(), config, 2500, c.bodyLimit, body), c.error) << c.what;
    // A generous ceiling: it tells a bounded exchange from one that hangs and does not measure the
    // bound exactly.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.what;
    server_->ClearFaults();
  }
}

TEST_F(AgainstDevserver, StoppingTheQueueEndsTheExchangeATricklingServerHolds) {
  server_->SetFault("*", {devserver::FaultKind::kTrickle, {}, -1});
  CRequestManagerHolder holder;
  CreateRequestManager(&holder);
  CString body, address;
  net_->BuildNewsRequest(0, 0, body, address);
  holder.m_pManager->AddCommunInfo(0, 0, L"", address, body, nullptr, 0);
  holder.m_pManager->SubmitRequest(nullptr);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Stopping before the request has arrived would only show that an idle or unsent request can be
  // dropped.
  while (server_->Requests().empty() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_FALSE(server_->Requests().empty()) << "the request reached the server";
  std::this_thread::sleep_for(std::chrono::milliseconds(700));  // the reply is coming in
  const auto start = std::chrono::steady_clock::now();
  StopRequestManager(&holder);
  // The trickling reply must be broken off, not waited for.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(holder.m_pManager, nullptr);
  // This log text says that the request thread did not end in time. It is searched for in the ANSI
  // code page, because the log is read as raw bytes.
  EXPECT_EQ(env_.RunLog().find(win32::WideToAnsi(L"请求线程未能及时结束")), std::string::npos)
      << "the worker ended, not only the wait for it";
}

TEST_F(AgainstDevserver, TheFinalUsageReportHoldsTheEndOnlyBrieflyAgainstATricklingServer) {
  server_->SetFault("*", {devserver::FaultKind::kTrickle, {}, -1});
  CQXBoxRunSoftInfoOpr::ReopenForTesting();
  ASSERT_NE(CQXBoxRunSoftInfoOpr::GetInstance(), nullptr);
  // Gives the object something to report when it is deleted.
  CQXBoxRunSoftInfoOpr::GetInstance()->AddSoftRun(1001);
  const auto start = std::chrono::steady_clock::now();
  CQXBoxRunSoftInfoOpr::DeleteInstance();  // sends the final report
  // The call returns only once the attempt to send is over, so its duration is what the end of the
  // program would wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  // A quick return alone would also be seen if nothing had been sent, so the request must have
  // arrived.
  EXPECT_FALSE(server_->Requests().empty()) << "the report was sent";
}

TEST_F(AgainstDevserver, UpdateConfigurationComesAsUtf8WithItsDeclarationRewritten) {
  CQXWinHTTP client;
  CString reply;
  // The last argument asks for the reply to be read as UTF-8. The text is then wide characters,
  // and its declaration names GB2312 in place of utf-8.
  ASSERT_EQ(client.SendRequest(reply, GetUpdateConfigUrl(), L"", true), 1);
  EXPECT_EQ(reply.Find(L"encoding=\"utf-8\""), -1);
  EXPECT_GE(reply.Find(L"encoding=\"GB2312\""), 0);
  auto requests = server_->Requests();
  ASSERT_FALSE(requests.empty());
  // The question mark is added even when there is no request body.
  EXPECT_EQ(requests.back().target, "/auto_updata/SoftUpdateConfigFile.xml?");
}

TEST_F(AgainstDevserver, CurlSpeaksTheSameProtocol) {
  if (std::system("command -v curl >/dev/null 2>&1") != 0) GTEST_SKIP() << "curl missing";
  CString body, address;
  net_->BuildSoftCategoryListRequest(body, address);
  qxtest::TempDir out;
  std::string file = (out.path() / "reply").string();
  // The same address, "?" and body that the client would send. The single quotes keep the shell
  // from interpreting the characters of the URL.
  std::string command = "curl -s -o " + file + " '" + win32::WideToUtf8(address.GetString()) + "?" +
                        win32::WideToUtf8(body.GetString()) + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // The server's reply comes in the ANSI code page, so the raw bytes from curl are converted
  // before parsing.
  CString reply(win32::AnsiToWide(qxtest::ReadFileBytes(file)).c_str());
  Json::Value root;
  ASSERT_TRUE(CInterface2Net::ParseJsonText(root, reply));
  EXPECT_TRUE(root["data"].isArray());
}

TEST(WinHttpClient, ExactRequestAgentAndPlainFailures) {
  // A peer that gives one fixed answer and keeps the raw request, so the exact bytes the client
  // sends can be compared.
  nettest::ScriptedPeer peer([](const std::string&) {
    return nettest::ScriptedPeer::Answer{{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}};
  });
  CQXWinHTTP client;
  CString reply = L"old";
  std::string url = "http://127.0.0.1:" + std::to_string(peer.port()) + "/QXBOX/BoxRequest";
  EXPECT_EQ(client.SendRequest(reply, W(url), L"json=e30K", false), 1);
  // A reply with an empty body is a success and replaces the old text.
  EXPECT_EQ(reply, CString());
  std::string request = peer.Requests().at(0);
  // The 44 characters reach two letters into the next line, which pins down that Host is the first
  // header.
  EXPECT_EQ(request.substr(0, 44), "GET /QXBOX/BoxRequest?json=e30K HTTP/1.1\r\nHo");
  EXPECT_NE(request.find("Host: 127.0.0.1:" + std::to_string(peer.port()) + "\r\n"), std::string::npos);
  EXPECT_NE(request.find("User-Agent: WinHTTP Example/1.0\r\n"), std::string::npos);
  client.SendRequest(reply, W(url), L"", false);
  // An empty body still leaves the "?" in the request line: 28 characters up to "HTTP/".
  EXPECT_EQ(peer.Requests().at(1).substr(0, 28), "GET /QXBOX/BoxRequest? HTTP/");

  CString untouched = L"keep";
  // An address that cannot be taken apart fails before the reply is touched, so the caller's text
  // survives.
  EXPECT_EQ(client.SendRequest(untouched, L"not a url", L"", false), 0);
  EXPECT_EQ(untouched, CString(L"keep"));
  // Nothing is expected to listen on a free port, so the connection is refused; names under
  // .invalid are reserved and do not resolve.
  std::string refused = "http://127.0.0.1:" + std::to_string(nettest::FreePort()) + "/x";
  EXPECT_EQ(client.SendRequest(reply, W(refused), L"", false), 0);
  EXPECT_EQ(client.SendRequest(reply, L"http://no-such-host.invalid/x", L"", false), 0);
}

// Without a port the scheme decides: 80 for http, 443 for https. The query stays part of the path,
// and a missing path stays empty and does not become "/". Another scheme, an empty host and a port
// such as 99999, which does not fit 16 bits, are refused.
TEST(WinHttpClient, CrackUrlTable) {
  struct Case {
    const wchar_t* url;
    bool ok;
    const wchar_t* host;
    const wchar_t* path;
    WORD port;
  } cases[] = {
      {L"http://h/QXBOX/BoxRequest?json=e30K", true, L"h", L"/QXBOX/BoxRequest?json=e30K", 80},
      {L"http://h:8080/a", true, L"h", L"/a", 8080},
      {L"https://b.localhost/o?x", true, L"b.localhost", L"/o?x", 443},
      {L"http://h", true, L"h", L"", 80},
      {L"ftp://h/x", false, L"", L"", 0},
      {L"http://:80/x", false, L"", L"", 0},
      {L"http://h:99999/x", false, L"", L"", 0},
  };
  for (const auto& c : cases) {
    CQXWinHTTP client;
    // The question marks make an output that was never written show up as a mismatch.
    CString host = L"?", path = L"?";
    WORD port = 0;
    EXPECT_EQ(client.ParseUrl(c.url, host, path, port), c.ok ? 1 : 0) << win32::WideToUtf8(c.url);
    // For a refused address the outputs are left unchecked, so callers should not rely on them.
    if (!c.ok) continue;
    EXPECT_EQ(host, CString(c.host));
    EXPECT_EQ(path, CString(c.path));
    EXPECT_EQ(port, c.port);
  }
}

TEST(WinHttpClient, NginxRedirectsNotFoundAndUtf8Rewrite) {
  if (!nettest::HaveNginx()) GTEST_SKIP() << "nginx is not installed";
  qxtest::TempDir root;
  // The three bytes are the UTF-8 form of the one character expected below, so reading them in
  // another code page would show.
  qxtest::WriteFileBytes(root.path() / "c.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><a>\xE4\xB8\xAD</a>");
  qxtest::WriteFileBytes(root.path() / "u.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>");
  // The redirect leads to the first file, so one request tests both following it and rewriting the
  // declaration.
  nettest::Nginx nginx(root.path(), "    location = /moved { return 302 /c.xml; }\n");
  ASSERT_TRUE(nginx.ok());
  CQXWinHTTP client;
  CString reply;
  ASSERT_EQ(client.SendRequest(reply, W(nginx.Url("/moved")), L"", true), 1);
  EXPECT_EQ(reply, CString(L"<?xml version=\"1.0\" encoding=\"GB2312\"?><a>中</a>"));
  ASSERT_EQ(client.SendRequest(reply, W(nginx.Url("/u.xml")), L"", true), 1);
  EXPECT_GE(reply.Find(L"encoding=\"UTF-8\""), 0);  // only the lower-case form is rewritten
  // A status of 404 makes the call fail although a complete reply arrived; the status can still be
  // asked for afterwards.
  EXPECT_EQ(client.SendRequest(reply, W(nginx.Url("/missing")), L"", false), 0);
  EXPECT_EQ(client.GetStatusCode(), 404u);
  EXPECT_GE(reply.Find(L"404"), 0);  // the error page is still returned for the log
}

}  // namespace
