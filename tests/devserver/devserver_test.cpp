// The local maker server against curl: the request endpoint, the download host, the account flow,
// the QQ stand-in, the object-store dispatch and the fault switches.
#include "curl_runner.h"

#include "tests/support/temp_home.h"
#include "tools/devserver/server.h"
#include "tools/devserver/text_codec.h"

#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <fstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using devserver::FaultKind;
using devserver::FaultSpec;
using devtest::RunCurl;

const std::filesystem::path kData = std::filesystem::path(QX_SOURCE_DIR) / "tools/devserver/data";

// Gives each test its own server object, so fault switches and recorded requests from one test do
// not reach the next. Tests read the address back through BaseUrl(), EndpointUrl() or port() and
// must not assume a port number.
class DevServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<devserver::Server>(devserver::ServerOptions{0, kData, {}, 4});
    server_->Start();
  }
  // StopEndsStalledConnections has already stopped the server when this runs, so Stop() has to
  // accept a second call.
  void TearDown() override { server_->Stop(); }

  // The address of one request: "json=" + Base64 of the compact JSON, its texts in GBK.
  std::string RequestUrl(const Json::Value& request) const {
    // The conversion result is used without a check, so text put into a test request must have a
    // GBK form.
    const auto gbk = devserver::ConvertStrings(request, &devserver::Utf8ToGbk);
    // The Base64 goes into the address as it is, without percent-encoding. A "+" or "/" in it
    // therefore reaches the server raw, which the first test below depends on.
    return server_->EndpointUrl() + "?json=" + devserver::Base64Encode(devserver::WriteCompactJson(*gbk));
  }

  // Sends one request with curl; the reply with its texts decoded from GBK.
  Json::Value Call(const Json::Value& request) const {
    // Takes only a request that the server answers in JSON over a complete transfer; a refusal
    // inside the reply is returned to the caller to judge. Tests that look at raw bytes or at HTTP
    // status call RunCurl themselves.
    const auto r = RunCurl({RequestUrl(request)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto gbk = devserver::ParseJson(r.body);
    EXPECT_TRUE(gbk) << r.body;
    // ASSERT_ macros cannot be used in a function that returns a value, so the failure is recorded
    // with EXPECT_ and a null value is returned. The caller's own comparisons then run against
    // that null value.
    if (!gbk) return {};
    const auto utf8 = devserver::ConvertStrings(*gbk, &devserver::GbkToUtf8);
    EXPECT_TRUE(utf8) << "reply is not GBK";
    return utf8 ? *utf8 : Json::Value();
  }

  // Builds the envelope shared by the commands: type, sessionid and data. Commands that need no
  // log-in leave the session empty, and the field is still sent as "".
  static Json::Value Command(const std::string& type, Json::Value data = Json::Value(Json::objectValue),
                             const std::string& session = "") {
    Json::Value r(Json::objectValue);
    r["type"] = type;
    r["sessionid"] = session;
    r["data"] = std::move(data);
    return r;
  }

  // This only builds the request; it has to be passed to Call to reach the server. The account
  // flow and the cloud space test both start their sessions this way.
  static Json::Value Login(const std::string& user, const std::string& password) {
    Json::Value d(Json::objectValue);
    d["user"] = user;
    d["password"] = password;
    d["source"] = "qxbox";
    d["hostname"] = "testhost";
    return Command("login", d);
  }

  std::unique_ptr<devserver::Server> server_;
};

TEST_F(DevServerTest, EndpointTakesTheRawQueryAndKeepsGbkBytes) {
  // "？？？" in the nickname gives Base64 with "+" and "/": they must not be form-decoded.
  Json::Value d(Json::objectValue);
  d["user"] = "someone@example.com";
  d["password"] = "secret12";
  d["nickname"] = "演示？？？";
  d["source"] = "qxbox";
  const std::string url = RequestUrl(Command("register", d));
  // Guards the test itself: if the encoded text held no "+", the checks below would pass even with
  // a server that turned "+" into a space.
  ASSERT_NE(url.find('+'), std::string::npos) << url;

  const auto r = RunCurl({url});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto reply = devserver::ParseJson(r.body);
  ASSERT_TRUE(reply);
  EXPECT_EQ((*reply)["status"].asString(), "0");
  EXPECT_EQ((*reply)["type"].asString(), "register");
  EXPECT_EQ((*reply)["data"]["status"].asInt(), 0);
  // The reply is one line of JSON closed by a line feed, and that last byte is part of what is
  // checked.
  EXPECT_EQ(r.body.back(), '\n');

  const auto recorded = server_->LastRequestOfType("register");
  ASSERT_TRUE(recorded);
  EXPECT_TRUE(recorded->decodedOk);
  // jsonText holds the request as it arrived, in GBK bytes, while the json member checked next
  // holds the same text converted to UTF-8. Both forms are needed to tell a decoding error from a
  // transport error.
  EXPECT_NE(recorded->jsonText.find("\"nickname\":\"\xd1\xdd\xca\xbe"), std::string::npos);  // GBK 演示
  EXPECT_EQ(recorded->json["data"]["nickname"].asString(), "演示？？？");
  // The recorded target is the path and query exactly as sent, so a "+" changed on the way would
  // show here.
  EXPECT_EQ(recorded->target, url.substr(url.find("/QXBOX")));
}

TEST_F(DevServerTest, RepliesAreGbkBytes) {
  const auto r = RunCurl({RequestUrl(Command("getsoftcategorylist"))});
  ASSERT_EQ(r.exitCode, 0);
  // 办公软件 in GBK; its UTF-8 form must not appear.
  EXPECT_NE(r.body.find("\xb0\xec\xb9\xab\xc8\xed\xbc\xfe"), std::string::npos);
  // This source is UTF-8, so the literal is the UTF-8 form of the first two characters.
  EXPECT_EQ(r.body.find("办公"), std::string::npos);
  // Looks for a backslash followed by "u": the texts must be sent as GBK bytes and not as JSON
  // escapes, which would also decode correctly and hide the difference.
  EXPECT_EQ(r.body.find("\\u"), std::string::npos);
}

// A refusal is an ordinary completed transfer whose JSON has status "1" and a non-empty errorcode,
// so curl's exit code stays 0 in these cases.
TEST_F(DevServerTest, MalformedRequestsAreRefused) {
  struct Case {
    const char* query;
  } cases[] = {
      {""}, {"json=%%%"}, {"json=e30="}, {"json=bm90IGpzb24K"}};  // no json, bad Base64, "{}" without LF, "not json\n"
  for (const auto& c : cases) {
    const auto r = RunCurl({server_->EndpointUrl() + "?" + c.query});
    ASSERT_EQ(r.exitCode, 0) << c.query;
    const auto reply = devserver::ParseJson(r.body);
    ASSERT_TRUE(reply) << c.query;
    EXPECT_EQ((*reply)["status"].asString(), "1") << c.query;
    EXPECT_FALSE((*reply)["errorcode"].asString().empty()) << c.query;
  }
  // This request is well formed and goes through Call, so it gets past the decoding and is refused
  // for its type alone.
  const auto unknown = Call(Command("nosuchcommand"));
  EXPECT_EQ(unknown["status"].asString(), "1");
}

// Walks the catalogue as a client would: the category list gives the ids for GetSoftByCategory,
// and the addresses in those rows are then fetched. A new row in the catalogue data therefore
// needs its icon and installer files too, or this test fails.
TEST_F(DevServerTest, CatalogueEntriesPointAtRealDownloads) {
  const auto categories = Call(Command("getsoftcategorylist"));
  ASSERT_EQ(categories["status"].asString(), "0");
  ASSERT_TRUE(categories["data"].isArray());
  bool sawTools = false;
  int entries = 0;
  for (const auto& first : categories["data"]) {
    ASSERT_TRUE(first["Id"].isInt());
    for (const auto& second : first["SecCategory"]) {
      ASSERT_TRUE(second["Name"].isString());
      // The flag gathers over the whole walk, so the second category with id 5000 may stand
      // anywhere in the list.
      sawTools |= second["Id"].asInt() == 5000;
      Json::Value d(Json::objectValue);
      d["cid"] = first["Id"];
      d["sid"] = second["Id"];
      d["release"] = 0;
      const auto list = Call(Command("GetSoftByCategory", d));
      ASSERT_TRUE(list["data"].isArray());
      ASSERT_FALSE(list["data"].empty());
      // The first row must carry the two ids that were asked for, which shows that the filter used
      // both cid and sid.
      EXPECT_EQ(list["data"][0]["cateid"].asInt(), first["Id"].asInt());
      EXPECT_EQ(list["data"][0]["seccateid"].asInt(), second["Id"].asInt());
      for (const auto& soft : list["data"]) {
        ++entries;
        ASSERT_TRUE(soft["id"].isInt() && soft["downcount"].isInt());
        for (const char* name : {"url", "icourl"}) {
          // The -w text comes out as status, space, size, for example "200 1843". Comparing the
          // first four characters, with the space, checks the status and leaves the size free.
          const auto file = RunCurl({"-w", "%{http_code} %{size_download}", soft[name].asString()});
          EXPECT_EQ(file.exitCode, 0);
          EXPECT_EQ(file.out.substr(0, 4), "200 ") << soft[name].asString();
        }
        // The installer is fetched a second time to measure its body; the floor of 1000 bytes
        // rules out an empty or token file.
        const auto installer = RunCurl({soft["url"].asString()});
        EXPECT_GE(installer.body.size(), 1000u) << soft["url"].asString();
      }
    }
  }
  EXPECT_TRUE(sawTools);
  EXPECT_GT(entries, 10);
}

TEST_F(DevServerTest, NewsAndQuestionsComeInPagesOfTwelve) {
  Json::Value d(Json::objectValue);
  d["cid"] = 0;
  d["count"] = 12;
  d["newsid"] = 0;
  d["release"] = 0;
  const auto first = Call(Command("getnews", d));
  ASSERT_EQ(first["data"]["newsitems"].size(), 12u);
  const auto& pages = first["data"]["pageinfo"];
  ASSERT_EQ(pages.size(), 2u);  // 28 items: pages 2 and 3
  // The id in pageinfo works as a cursor: sent back as newsid, it asks for the items below it.
  // With 28 items the pages hold 12, 12 and 4, so the second entry leads to the last page with 4
  // items.
  d["newsid"] = pages[1]["id"];
  const auto third = Call(Command("getnews", d));
  EXPECT_EQ(third["data"]["newsitems"].size(), 4u);
  // The comparison is strict because the cursor's own item belongs to the page before; ids fall
  // from newer to older.
  EXPECT_LT(third["data"]["newsitems"][0]["id"].asInt(), pages[1]["id"].asInt());

  const auto& item = first["data"]["newsitems"][0];
  EXPECT_TRUE(item["push"].isInt());
  const auto page = RunCurl({"-w", "%{http_code}", item["url"].asString()});
  EXPECT_EQ(page.out, "200");
  // The title was decoded from the GBK reply and is looked for byte by byte, so the news page
  // itself has to be in UTF-8.
  EXPECT_NE(page.body.find(item["title"].asString()), std::string::npos);

  Json::Value f(Json::objectValue);
  f["scid"] = 101;
  const auto types = Call(Command("getfaqtype", f));
  ASSERT_GE(types["data"].size(), 2u);
  EXPECT_EQ(types["data"][0]["name"].asString(), "全部");
  // The same object is reused with fields added, so getfaq receives the scid set for getfaqtype.
  f["count"] = 12;
  f["newsid"] = 0;
  f["typeid"] = 0;
  const auto faq = Call(Command("getfaq", f));
  EXPECT_EQ(faq["data"]["faqitems"].size(), 12u);
  EXPECT_EQ(faq["data"]["pageinfo"].size(), 2u);

  Json::Value s(Json::objectValue);
  s["scid"] = 101;
  s["key"] = "密码";
  const auto found = Call(Command("searchfaq", s));
  ASSERT_FALSE(found["data"]["faqitems"].empty());
  // A match in either the title or the summary is enough, and rows matching in neither fail the
  // test.
  for (const auto& row : found["data"]["faqitems"])
    EXPECT_TRUE(row["title"].asString().find("密码") != std::string::npos ||
                row["summary"].asString().find("密码") != std::string::npos);

  Json::Value p(Json::objectValue);
  p["cid"] = "";
  p["newsid"] = 110;
  p["release"] = 0;
  // Here newsid works the other way from getnews: it is the last item the client has seen, and the
  // reply holds items with higher ids. Item 110 itself must not come back.
  const auto pushed = Call(Command("getpush", p));
  ASSERT_FALSE(pushed["data"].empty());
  for (const auto& n : pushed["data"]) EXPECT_GT(n["id"].asInt(), 110);
}

// Follows one account through its life, so the steps depend on their order. Two statuses are in
// play: the outer one is a string telling whether the command was accepted, and data.status is a
// number with the outcome. For login the outcomes seen here are 0 for success, 1 for an unknown
// user, 2 for a wrong password and 3 for an account not yet activated.
TEST_F(DevServerTest, RegisterActivateLogIn) {
  const std::string user = "li.lei@example.com";
  Json::Value d(Json::objectValue);
  d["user"] = user;
  d["password"] = "pass5678";
  d["nickname"] = "李雷";
  d["source"] = "qxbox";
  EXPECT_EQ(Call(Command("register", d))["data"]["status"].asInt(), 0);
  EXPECT_EQ(Call(Command("register", d))["data"]["status"].asInt(), 2);  // pending: mail sent again

  EXPECT_EQ(Call(Login(user, "pass5678"))["data"]["status"].asInt(), 3);  // not activated
  // The code that would travel by mail is read straight from the server object, so no mailbox is
  // needed.
  const std::string code = server_->PendingActivationCode(user);
  ASSERT_FALSE(code.empty());
  // The wrong code is tried first on purpose: it must be refused with 400 and still leave the
  // right code usable for the next request.
  const auto bad = RunCurl({"-w", "%{http_code}", server_->BaseUrl() + "/QXBOX/Activate?user=" + user + "&code=0"});
  EXPECT_EQ(bad.out, "400");
  const auto link =
      RunCurl({"-w", "%{http_code}", server_->BaseUrl() + "/QXBOX/Activate?user=" + user + "&code=" + code});
  EXPECT_EQ(link.out, "200");

  EXPECT_EQ(Call(Login(user, "wrong"))["data"]["status"].asInt(), 2);
  EXPECT_EQ(Call(Login("nobody@example.com", "x"))["data"]["status"].asInt(), 1);
  const auto ok = Call(Login(user, "pass5678"));
  ASSERT_EQ(ok["status"].asString(), "0");
  ASSERT_EQ(ok["data"]["status"].asInt(), 0);
  const auto& data = ok["data"];
  EXPECT_EQ(data["nickname"].asString(), "李雷");
  // The log-in reply hands the client its storage credentials, so the fields are compared with
  // what the server holds for this same user.
  const auto storage = server_->storageAccount(user);
  EXPECT_EQ(data["AliKey"].asString(), storage.keyId);
  EXPECT_EQ(data["AliValue"].asString(), storage.keySecret);
  EXPECT_EQ(data["bucketname"].asString(), storage.bucket);
  EXPECT_EQ(data["Directory"].asString(), storage.directory);
  EXPECT_TRUE(data["MaxSpace"].isDouble() && data["usedspace"].isDouble());
  EXPECT_TRUE(data["userid"].isInt() && data["Fraction"].isInt());
  const std::string session = data["sessionid"].asString();
  EXPECT_EQ(session, server_->SessionOf(user));

  EXPECT_EQ(Call(Command("checksession", Json::Value(Json::objectValue), session))["status"].asString(), "0");
  Json::Value change(Json::objectValue);
  change["oldpassword"] = "wrong";
  change["newpassword"] = "newpass99";
  change["nickname"] = "";
  change["source"] = "qxbox";
  // A wrong old password gives 2 and must change nothing; the next call succeeds with the old
  // password, which shows that it still held.
  EXPECT_EQ(Call(Command("UpdateUserInfo", change, session))["data"]["status"].asInt(), 2);
  change["oldpassword"] = "pass5678";
  EXPECT_EQ(Call(Command("UpdateUserInfo", change, session))["data"]["status"].asInt(), 0);
  EXPECT_EQ(Call(Login(user, "newpass99"))["data"]["status"].asInt(), 0);

  Call(Command("logout", Json::Value(Json::objectValue), session));
  // After the log-out the same session id is refused by both commands, but with different outer
  // statuses: "1" from checksession and "01" from getuserinfo. They are strings, so the two are
  // not interchangeable.
  EXPECT_EQ(Call(Command("checksession", Json::Value(Json::objectValue), session))["status"].asString(), "1");
  EXPECT_EQ(Call(Command("getuserinfo", Json::Value(Json::objectValue), session))["status"].asString(), "01");

  Json::Value reset(Json::objectValue);
  reset["user"] = user;
  EXPECT_EQ(Call(Command("ResetPassWord", reset))["data"]["status"].asInt(), 0);
  // The reset sets a new password chosen by the server, which the test reads back to prove that it
  // opens the account.
  EXPECT_EQ(Call(Login(user, server_->LastResetPassword(user)))["data"]["status"].asInt(), 0);
  EXPECT_EQ(Call(Command("Resetemail", reset))["data"]["status"].asInt(), 2);  // already verified
}

TEST_F(DevServerTest, CloudSpaceBookings) {
  const auto login = Call(Login("demo@example.com", "demo1234"));
  ASSERT_EQ(login["data"]["status"].asInt(), 0);
  const std::string session = login["data"]["sessionid"].asString();
  // The space in use before any booking is the baseline for the sums below, so the test does not
  // depend on the demo account's starting figure.
  const double used = login["data"]["usedspace"].asDouble();

  Json::Value q(Json::objectValue);
  q["source"] = "qxbox";
  q["filesize"] = 10.5;
  const auto booked = Call(Command("CloudSpaceQuery", q, session));
  ASSERT_EQ(booked["data"]["status"].asInt(), 0);
  const std::string fileId = booked["data"]["fileid"].asString();
  ASSERT_FALSE(fileId.empty());
  // Space is counted when the upload is booked, not when it finishes. With a baseline of 100, a
  // booking of 10.5 gives 110.5, and the cancel below must bring it back to 100.
  EXPECT_DOUBLE_EQ(booked["data"]["usedspace"].asDouble(), used + 10.5);

  Json::Value cancel(Json::objectValue);
  cancel["fileid"] = fileId;
  cancel["source"] = "qxbox";
  cancel["status"] = "Cancel";
  const auto cancelled = Call(Command("UploadStatus", cancel, session));
  EXPECT_EQ(cancelled["data"]["status"].asInt(), 0);
  EXPECT_DOUBLE_EQ(cancelled["data"]["usedspace"].asDouble(), used);
  EXPECT_EQ(Call(Command("UploadStatus", cancel, session))["data"]["status"].asInt(), 1);  // spent

  // A booking larger than the free space is refused in data.status, while the unknown session on
  // the next call is refused in the outer status. A client has to check both.
  q["filesize"] = 1.0e6;
  EXPECT_EQ(Call(Command("CloudSpaceQuery", q, session))["data"]["status"].asInt(), 1);  // full
  EXPECT_EQ(Call(Command("CloudSpaceQuery", q, "nosuchsession"))["status"].asString(), "1");

  const auto info = Call(Command("getuserinfo", Json::Value(Json::objectValue), session));
  EXPECT_EQ(info["status"].asString(), "0");
  EXPECT_TRUE(info["data"]["MaxSpace"].isDouble());

  Json::Value report(Json::objectValue);
  report["userid"] = 10001;
  // A default Json::Value is null, so this covers a report whose softruninfo is null; it is
  // accepted without a session.
  report["softruninfo"] = Json::Value();
  EXPECT_EQ(Call(Command("PostSoftInfo", report))["status"].asString(), "0");
  Json::Value fb(Json::objectValue);
  fb["title"] = "建议";
  fb["context"] = "";
  // A title alone is not enough: with an empty context the feedback is refused, and the same
  // object with the context filled in is accepted.
  EXPECT_EQ(Call(Command("feedback", fb))["status"].asString(), "1");
  fb["context"] = "希望增加深色皮肤";
  EXPECT_EQ(Call(Command("feedback", fb))["status"].asString(), "0");
}

TEST_F(DevServerTest, QqLogInThroughTheStandInPages) {
  const std::string callback = server_->BaseUrl() + "/QXBOX/QQCallback";
  const auto r = RunCurl({"-L", server_->BaseUrl() +
                                    "/oauth2.0/authorize?response_type=code&client_id=1&redirect_uri=" + callback +
                                    "&code=get_user_info"});
  ASSERT_EQ(r.exitCode, 0);
  const auto hidden = r.body.find("display:none");
  ASSERT_NE(hidden, std::string::npos);
  // The searches are nested, so openid must follow access_token, which must follow the hidden
  // element. If either of the outer texts is missing, find starts at npos and returns npos, and
  // the assertion below catches it.
  const auto open = r.body.find("openid=", r.body.find("access_token=", hidden));
  ASSERT_NE(open, std::string::npos);
  // "openid=" is 7 characters long. With open at 100 and the next ";" at 120, the value starts at
  // 107 and has 120 - 100 - 7 = 13 characters.
  const std::string openId = r.body.substr(open + 7, r.body.find(';', open) - open - 7);
  EXPECT_NE(r.body.find("nikcname=QQ演示用户;"), std::string::npos);

  Json::Value d(Json::objectValue);
  d["user"] = openId;
  d["password"] = "";
  d["source"] = "qxbox";
  d["hostname"] = "testhost";
  d["nickname"] = "QQ演示用户";
  // The openid from the page stands in for the user name and the password is left empty, so this
  // log-in rests on the openid alone.
  const auto login = Call(Command("qqlogin", d));
  ASSERT_EQ(login["data"]["status"].asInt(), 0);
  EXPECT_EQ(login["data"]["Directory"].asString(), server_->storageAccount().directory);  // the demo account
}

TEST_F(DevServerTest, DownloadHostServesRangesAndKeepsTheConnection) {
  const std::string url = server_->BaseUrl() + "/auto_updata/SoftUpdateConfigFile.xml";
  const std::string whole = qxtest::ReadFileBytes(kData / "files/auto_updata/SoftUpdateConfigFile.xml");
  ASSERT_GT(whole.size(), 100u);
  // The file starts with the UTF-8 byte order mark, and the comparison of whole bodies below
  // requires the server to deliver it untouched.
  EXPECT_EQ(whole.substr(0, 3), "\xef\xbb\xbf");

  const auto full = RunCurl({url});
  EXPECT_EQ(full.body, whole);
  EXPECT_NE(full.headers.find("Content-Length: " + std::to_string(whole.size())), std::string::npos);

  const auto part = RunCurl({"-w", "%{http_code}", "-r", "10-49", url});
  EXPECT_EQ(part.out, "206");
  // HTTP ranges include both ends, so 10-49 is 49 - 10 + 1 = 40 bytes, starting at offset 10.
  EXPECT_EQ(part.body, whole.substr(10, 40));
  EXPECT_NE(part.headers.find("Content-Range: bytes 10-49/" + std::to_string(whole.size())), std::string::npos);
  // A range without a first number counts from the end: "-5" asks for the last five bytes.
  const auto tail = RunCurl({"-r", "-5", url});
  EXPECT_EQ(tail.body, whole.substr(whole.size() - 5));
  // The 416 depends on the file being no longer than 99999 bytes; a larger configuration file
  // would need a larger offset here.
  const auto beyond = RunCurl({"-w", "%{http_code}", "-r", "99999-", url});
  EXPECT_EQ(beyond.out, "416");

  // The update configuration is fetched with an empty query ("...xml?"); HEAD gives the length only.
  EXPECT_EQ(RunCurl({url + "?"}).body, whole);
  const auto head = RunCurl({"-I", url});
  EXPECT_NE(head.headers.find("Content-Length: " + std::to_string(whole.size())), std::string::npos);
  EXPECT_EQ(head.body.find("<?xml"), std::string::npos);  // -I writes the headers, no body

  // curl pairs -o options with addresses in order. RunCurl's own -o takes the first file and the
  // one given here sends the second to /dev/null.
  const auto twice = RunCurl({"-v", url, "-o", "/dev/null", server_->BaseUrl() + "/pushweb/index.zip"});
  EXPECT_EQ(twice.exitCode, 0);
  // This matches the wording of curl's -v output, so a curl that phrases the message differently
  // fails here even when the connection was kept.
  EXPECT_NE(twice.err.find("Re-using existing connection"), std::string::npos) << twice.err;

  // Without --path-as-is curl would resolve "/../" itself and the server would not see it. The
  // other forms hide the dots or the slashes behind percent-encoding, and all must get the same
  // 404 as a file that does not exist.
  for (const char* path : {"/../data/oss.json", "/%2e%2e/oss.json", "/icons/..%2f..%2foss.json", "/nosuchfile"}) {
    const auto r = RunCurl({"-w", "%{http_code}", "--path-as-is", server_->BaseUrl() + path});
    EXPECT_EQ(r.out, "404") << path;
  }
  // The file name is sent as raw UTF-8 bytes, not percent-encoded, and must still be found.
  const auto raw = RunCurl({"-w", "%{http_code}", server_->BaseUrl() + "/tools/网络诊断.exe"});
  EXPECT_EQ(raw.out, "200");
}

TEST_F(DevServerTest, BucketHostsGoToTheObjectStore) {
  ASSERT_NE(server_->objectStore(), nullptr);
  // The connection goes to the usual loopback address; the Host header alone, bucket name plus
  // ".localhost", sends the request to the object store.
  const auto r =
      RunCurl({"-H", "Host: " + server_->storageAccount().bucket + ".localhost:" + std::to_string(server_->port()),
               "-w", "%{http_code}", server_->BaseUrl() + "/u10001/nothing.txt"});
  EXPECT_NE(r.out, "200");
  EXPECT_NE(r.body.find("<Error>"), std::string::npos) << r.body;
  // Two HEADs of a missing key on one connection: the first answer carries no body that the
  // second could be mistaken for.
  const std::string url = server_->BaseUrl() + "/u10001/nothing.txt";
  const auto heads = RunCurl(
      {"-I", "-H", "Host: " + server_->storageAccount().bucket + ".localhost:" + std::to_string(server_->port()), "-w",
       "%{http_code}:%{size_download};%{num_connects} ", url, "-o", "/dev/null", url});
  EXPECT_EQ(heads.exitCode, 0) << heads.err;
  // The fields are status, bytes of body, and new connections made. The first transfer opened 1
  // connection and the second opened 0, so both used the same one.
  EXPECT_EQ(heads.out, "404:0;1 404:0;0 ");
}

// Each fault switch once, on the endpoint ("getfaqtype") or a download path.
struct FaultCase {
  // Has to equal FaultKindName(kind), which the loop checks, and also labels the failures of its
  // case.
  const char* name;
  FaultKind kind;
  // Selects both the key given to SetFault and the address fetched: the download path when true,
  // the request type "getfaqtype" when false.
  bool onDownload;
  std::vector<std::string> curlArgs;
  int exitCode;  // what curl reports
  // Looks at what curl received, beyond its exit code; nullptr when the exit code says enough. It
  // is a plain function pointer, so the lambdas in the table cannot capture anything.
  bool (*check)(const devtest::CurlResult&);
};

bool IsJson(const devtest::CurlResult& r) { return devserver::ParseJson(r.body).has_value(); }

TEST_F(DevServerTest, FaultSwitches) {
  // The exit codes are curl's: 28 is a time-out, 18 a transfer shorter than announced, 52 a
  // connection closed with no reply, and 63 a file over --max-filesize. A 404 or 500 still exits
  // with 0, because -f is not given.
  const FaultCase cases[] = {
      {"delay", FaultKind::kDelay, false, {"--max-time", "0.5"}, 28, nullptr},
      {"stall", FaultKind::kStall, false, {"--max-time", "0.5"}, 28, nullptr},
      // curl forgives a header block cut off by the close; what it received shows the cut.
      {"close-mid-header",
       FaultKind::kCloseMidHeader,
       false,
       {},
       0,
       [](const devtest::CurlResult& r) { return r.headers.find("\r\n\r\n") == std::string::npos && r.body.empty(); }},
      {"close-mid-body", FaultKind::kCloseMidBody, false, {}, 18, nullptr},
      {"not-json", FaultKind::kNotJson, false, {}, 0, [](const devtest::CurlResult& r) { return !IsJson(r); }},
      {"wrong-types",
       FaultKind::kWrongTypes,
       false,
       {},
       0,
       [](const devtest::CurlResult& r) {
         // The types are swapped against the normal reply: status and name, normally strings,
         // arrive as numbers, and the numeric id arrives as a string. The reply must still parse
         // as JSON.
         const auto v = devserver::ParseJson(r.body);
         return v && (*v)["status"].isNumeric() && (*v)["data"][0]["name"].isNumeric() &&
                (*v)["data"][0]["id"].isString();
       }},
      {"404",
       FaultKind::kStatus404,
       false,
       {"-w", "%{http_code}"},
       0,
       [](const devtest::CurlResult& r) { return r.out == "404" && !r.body.empty(); }},
      {"500",
       FaultKind::kStatus500,
       false,
       {"-w", "%{http_code}"},
       0,
       [](const devtest::CurlResult& r) { return r.out == "500" && !r.body.empty(); }},
      {"chunked",
       FaultKind::kChunked,
       false,
       {},
       0,
       [](const devtest::CurlResult& r) {
         // curl removes the chunk framing before writing the body, so the JSON check sees the
         // joined text while the header dump still shows the encoding.
         return r.headers.find("Transfer-Encoding: chunked") != std::string::npos && IsJson(r);
       }},
      {"long-content-length", FaultKind::kLongContentLength, false, {}, 18, nullptr},
      {"redirect",
       FaultKind::kRedirect,
       false,
       {"-L", "-w", "%{num_redirects}"},
       0,
       [](const devtest::CurlResult& r) { return r.out == "1" && IsJson(r); }},
      {"close-before-reply", FaultKind::kCloseBeforeReply, false, {}, 52, nullptr},
      {"stall-mid-body",
       FaultKind::kStallMidBody,
       true,
       {"--max-time", "0.5"},
       28,
       [](const devtest::CurlResult& r) { return !r.body.empty(); }},
      {"no-content-length",
       FaultKind::kNoContentLength,
       true,
       {},
       0,
       [](const devtest::CurlResult& r) {
         // With no length given, the end of the connection marks the end of the body, so curl
         // reports success; the size check makes sure that content did arrive.
         return r.headers.find("Content-Length") == std::string::npos && r.body.size() > 100;
       }},
      {"lower-case-headers",
       FaultKind::kLowerCaseHeaders,
       true,
       {},
       0,
       [](const devtest::CurlResult& r) { return r.headers.find("content-length: ") != std::string::npos; }},
      {"long-header",
       FaultKind::kLongHeader,
       true,
       {},
       0,
       [](const devtest::CurlResult& r) { return r.headers.size() > 1024; }},
      {"doctype-page",
       FaultKind::kDoctypePage,
       true,
       {},
       0,
       [](const devtest::CurlResult& r) { return r.body.rfind("<!DOCTYPE HTML PUBLIC", 0) == 0; }},
      {"empty-body",
       FaultKind::kEmptyBody,
       false,
       {"-w", "%{http_code}"},
       0,
       [](const devtest::CurlResult& r) { return r.out == "200" && r.body.empty(); }},
      // The headers at once, then 16 bytes every half second: 32 after 1.2 s.
      {"trickle",
       FaultKind::kTrickle,
       false,
       {"--max-time", "1.2"},
       28,
       [](const devtest::CurlResult& r) {
         return r.headers.find("\r\n\r\n") != std::string::npos && r.body.size() == 32;
       }},
      {"oversized-length",
       FaultKind::kOversizedLength,
       true,
       {"--max-filesize", "100000"},
       63,
       [](const devtest::CurlResult& r) { return r.headers.find("Content-Length: 2147483648") != std::string::npos; }},
  };
  Json::Value d(Json::objectValue);
  d["scid"] = 101;
  const std::string endpointUrl = RequestUrl(Command("getfaqtype", d));
  const std::string downloadPath = "/auto_updata/SoftUpdateConfigFile.xml";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(devserver::FaultKindName(c.kind), c.name);
    // Only the delay case needs a duration: its 3000 ms is well beyond curl's limit of 0.5 s, so
    // the time-out is certain to come first. The final 1 lets the switch act on a single request.
    FaultSpec fault{c.kind, std::chrono::milliseconds(c.kind == FaultKind::kDelay ? 3000 : 0), 1};
    server_->SetFault(c.onDownload ? downloadPath : "getfaqtype", fault);
    // The table is const, so its arguments are copied before the address is added at the end.
    auto args = c.curlArgs;
    args.push_back(c.onDownload ? server_->BaseUrl() + downloadPath : endpointUrl);
    const auto r = RunCurl(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (c.check) {
      EXPECT_TRUE(c.check(r)) << r.headers << r.body;
    }
    // The switch is spent: the next request is answered normally.
    const auto after = RunCurl({"-w", "%{http_code}", c.onDownload ? server_->BaseUrl() + downloadPath : endpointUrl});
    // This also shows that a reply broken off by the fault leaves the server able to serve the
    // next client.
    EXPECT_EQ(after.exitCode, 0);
    EXPECT_EQ(after.out, "200");
  }
}

TEST_F(DevServerTest, ControlEndpointSetsAndClearsFaults) {
  const std::string control = server_->BaseUrl() + "/__devserver/faults";
  // An unknown fault name is refused with 400, so a misspelt switch shows at once and does not
  // pass for a server without faults.
  EXPECT_EQ(RunCurl({"-w", "%{http_code}", control + "?match=getfaqtype&fault=bogus"}).out, "400");
  EXPECT_EQ(RunCurl({"-w", "%{http_code}", control + "?match=getfaqtype&fault=500"}).out, "200");
  Json::Value d(Json::objectValue);
  d["scid"] = 101;
  const std::string url = RequestUrl(Command("getfaqtype", d));
  EXPECT_EQ(RunCurl({"-w", "%{http_code}", url}).out, "500");
  EXPECT_EQ(RunCurl({"-w", "%{http_code}", url}).out, "500");  // until cleared
  RunCurl({control + "?clear=1"});
  EXPECT_EQ(RunCurl({"-w", "%{http_code}", url}).out, "200");

  const auto listed = RunCurl({server_->BaseUrl() + "/__devserver/requests"});
  const auto list = devserver::ParseJson(listed.body);
  ASSERT_TRUE(list);
  // The three are the getfaqtype requests, two answered 500 and one answered 200, so requests hit
  // by a fault are recorded as well.
  ASSERT_EQ((*list)["requests"].size(), 3u);  // control requests are not recorded
  EXPECT_EQ((*list)["requests"][0]["type"].asString(), "getfaqtype");
}

TEST_F(DevServerTest, ServesConcurrentClientsAndRecordsEveryRequest) {
  // -Z makes curl run the transfers in parallel, up to 16 at a time, so the 24 requests overlap on
  // the server.
  std::vector<std::string> args = {"-Z", "--parallel-max", "16", "-w", "%{http_code}\n"};
  for (int i = 0; i < 24; ++i) {
    Json::Value d(Json::objectValue);
    d["user"] = "demo@example.com";
    // Odd numbers send the right password and even ones a wrong one, giving 12 of each. A refused
    // log-in is still a completed transfer, so curl exits with 0 either way.
    d["password"] = i % 2 ? "demo1234" : "wrong";
    d["source"] = "qxbox";
    d["hostname"] = "host" + std::to_string(i);
    args.push_back(RequestUrl(Command("login", d)));
    args.push_back("-o");
    args.push_back("/dev/null");
  }
  const auto r = RunCurl(args);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The count must be exact: a lower one would mean that a record was lost between connections
  // handled at the same time.
  EXPECT_EQ(server_->RequestsOfType("login").size(), 24u);
}

TEST_F(DevServerTest, StopEndsStalledConnections) {
  // "*" applies the stall without naming a path or a request type, so the download fetched below
  // is caught by it.
  server_->SetFault("*", FaultSpec{FaultKind::kStall, {}, -1});
  // A client that waits without a time-out of its own, in the background.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The argument list is variadic, so the closing null has to be cast to a char pointer to be
    // passed with the right type.
    execlp("curl", "curl", "-s", "-o", "/dev/null",
           (server_->BaseUrl() + "/auto_updata/SoftUpdateConfigFile.xml").c_str(), static_cast<char*>(nullptr));
    // Reached only if curl could not be started. _exit leaves at once, without running the
    // parent's exit handlers or going on with the tests in the child.
    _exit(127);
  }
  while (server_->Requests().empty()) usleep(10 * 1000);
  // The loop above has seen the request recorded, so the client is already connected and waiting.
  // Stopping sooner could test a refused connection instead of a stalled one.
  server_->Stop();  // must not wait for the client
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);  // curl saw the connection end without an answer
}

// Runs the built program as a separate process, without the fixture, to cover what the other tests
// bypass: its command line, the address line on its standard output and its end on a signal.
TEST(DevServerProgram, PrintsItsAddressFirstAndServes) {
  const std::string program = std::string(QX_BINARY_DIR) + "/tools/devserver/qxbox-devserver";
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The pipe becomes the child's standard output; both original descriptors can then be closed,
    // since descriptor 1 keeps the write end open.
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    const std::string data = kData.string();
    execl(program.c_str(), program.c_str(), "--port", "0", "--data", data.c_str(), "--fault", "getnews=500:0:1",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent has to drop its copy of the write end. Otherwise the read loop would wait for ever
  // if the program ended without printing a line, because the pipe would still have a writer.
  close(out[1]);
  std::string line;
  char c = 0;
  while (read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
  close(out[0]);
  const std::string prefix = "listening on 127.0.0.1:";
  // rfind with position 0 tests whether the line starts with the prefix. If the program ended
  // early the line is empty or cut short, and the test stops here before the port is parsed.
  ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
  const int port = std::stoi(line.substr(prefix.size()));
  EXPECT_GT(port, 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  const auto file = RunCurl({"-w", "%{http_code}", base + "/auto_updata/SoftUpdateConfigFile.xml"});
  EXPECT_EQ(file.out, "200");
  // {"type":"getnews"}\n, refused once by the --fault switch, then answered.
  const std::string news = base + "/QXBOX/BoxRequest?json=" + devserver::Base64Encode("{\"type\":\"getnews\"}\n");
  EXPECT_EQ(RunCurl({"-w", "%{http_code}", news}).out, "500");
  EXPECT_EQ(RunCurl({"-w", "%{http_code}", news}).out, "200");
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  // The program has to catch SIGTERM and return 0. Under the signal's default action it would be
  // killed, and WIFEXITED would be false.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

namespace {

// A loopback connection to `port` that sends nothing; -1 when it cannot be made.
int IdleConnection(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The first condition short-circuits, so connect is not tried on a descriptor that could not be
  // opened.
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return -1;
  timeval wait{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);  // every read below is bounded
  return fd;
}

// What the server sends on `fd` until it closes (or 5 s pass without a byte).
std::string ReadUntilClosed(int fd) {
  // A close by the server, an error and the 5 s receive time-out all end the loop alike, so the
  // text alone does not tell them apart. The caller measures the elapsed time for that.
  std::string all;
  char buffer[4096];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) all.append(buffer, static_cast<size_t>(n));
  return all;
}

}  // namespace

// Uses a server of its own, because the limits have to be set low in the options before it is
// built: two connections, 400 ms for a request head and three recorded requests.
TEST(DevServerBounds, ConnectionsAreBoundedSlowHeadsTimeOutAndTheLogKeepsTheLatest) {
  devserver::ServerOptions options{0, kData, {}, 4};
  options.maxConnections = 2;
  options.headTimeout = std::chrono::milliseconds(400);
  options.maxRecordedRequests = 3;
  devserver::Server server(options);
  server.Start();

  const int first = IdleConnection(server.port());
  const int second = IdleConnection(server.port());
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  // The pause must stay well below the 400 ms head time-out, or the first two connections would be
  // closed before the third arrives and a slot would be free.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // both taken into service
  const int third = IdleConnection(server.port());
  ASSERT_GE(third, 0);
  // The third client has sent nothing, so the 503 comes from the connection limit and not from any
  // request.
  EXPECT_EQ(ReadUntilClosed(third).rfind("HTTP/1.1 503 ", 0), 0u) << "one too many is answered 503";
  // The two that never send a head are closed once the head time-out has passed.
  const auto start = std::chrono::steady_clock::now();
  // A slow head is cut off without a reply, so nothing at all is read before the close.
  EXPECT_EQ(ReadUntilClosed(first), "");
  EXPECT_EQ(ReadUntilClosed(second), "");
  // The 4 s limit lies under the 5 s receive time-out: a read that ended because the client gave
  // up would take too long and fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  for (int fd : {first, second, third}) ::close(fd);

  // Served again; the log keeps the latest three requests.
  for (int i = 0; i < 5; ++i) {
    // Requests for missing files are recorded too. Five are sent, none-0 to none-4; with room for
    // three, the first two are dropped and none-2 to none-4 remain, oldest first.
    const auto r = devtest::RunCurl({"-w", "%{http_code}", server.BaseUrl() + "/files/none-" + std::to_string(i)});
    EXPECT_EQ(r.out, "404") << i;
  }
  const auto kept = server.Requests();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept.front().target, "/files/none-2");
  EXPECT_EQ(kept.back().target, "/files/none-4");
  server.Stop();
}
