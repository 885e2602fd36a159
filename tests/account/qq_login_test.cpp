// The QQ log-in: the authorisation address, which pages are read, the parse of the callback page,
// and the local server's OAuth stand-in handing the state back.
#include <gtest/gtest.h>

#include "account/qq_login_dlg.h"
#include "net/qx_winhttp.h"
#include "tests/support/command_output.h"
#include "tests/account/account_env.h"

namespace {

using accounttest::W;

constexpr const char* kOpenId = "8F3A9C0D1E2B4A5C6D7E8F9012345678";

TEST(QQLogin, ThePageResultIsReadAfterTheHiddenStyleOnly) {
  const std::string id = kOpenId;
  struct Case {
    std::string page;
    int found;
    const char* openId;
    const char* nickName;
  } cases[] = {
      {"<p>ok</p><div style=\"display:none\">access_token=T;openid=" + id + ";nikcname=小明;</div>", 1, kOpenId,
       "小明"},
      {"<div style=\"display:none\">access_token=T;openid=" + id + ";nikcname=A&amp;B &lt;x&gt;;</div>", 1, kOpenId,
       "A&B <x>"},
      // no ";" after the nickname: keep polling, the open id is kept
      {"x<div style=\"display:none\">access_token=T;openid=" + id + ";nikcname=小明</div>", 0, kOpenId, ""},
      // the result before the hidden style is not the result
      {"access_token=T;openid=" + id + ";nikcname=x;<div style=\"display:none\"></div>", 0, "", ""},
      // "nickname" spelled right is not the page's field
      {"x<div style=\"display:none\">access_token=T;openid=" + id + ";nickname=x;</div>", 0, kOpenId, ""},
      // an open id that is no open id (markup, short, not hex)
      {"x<div style=\"display:none\">access_token=T;openid=<b>evil</b>;nikcname=x;</div>", 0, "", ""},
      {"x<div style=\"display:none\">access_token=T;openid=8F3A;nikcname=x;</div>", 0, "", ""},
      {"x<div style=\"display:none\">openid=" + id + ";nikcname=x;</div>", 0, "", ""},  // no token
      {"display:none access_token=T;openid=" + id + ";nikcname=x;", 0, "", ""},         // at position 0
      {"", 0, "", ""},
  };
  for (const Case& c : cases) {
    QQLoginResult result;
    EXPECT_EQ(ParseQQLoginPage(W(c.page), result), c.found) << c.page;
    EXPECT_EQ(result.openId, W(c.openId)) << c.page;
    EXPECT_EQ(result.nickName, W(c.nickName)) << c.page;
  }
}

TEST(QQLogin, OnlyTheCallbackAddressWithOurStateCounts) {
  const CString callback = L"http://127.0.0.1:8080/QXBOX/QQCallback";
  struct Case {
    const wchar_t* location;
    bool read;
  } cases[] = {
      {L"http://127.0.0.1:8080/QXBOX/QQCallback?code=abc&state=s1", true},
      {L"http://127.0.0.1:8080/QXBOX/QQCallback?state=s1&code=abc#top", true},
      {L"http://127.0.0.1:8080/QXBOX/QQCallback?code=abc&state=s2", false},
      {L"http://127.0.0.1:8080/QXBOX/QQCallback?code=abc", false},
      {L"http://127.0.0.1:8080/QXBOX/QQCallback?code=abc&state=s10", false},
      {L"http://127.0.0.1:8080/QXBOX/QQCallbackEvil?state=s1", false},
      {L"http://evil.example/QXBOX/QQCallback?state=s1", false},
      {L"http://127.0.0.1:8080.evil.example/QXBOX/QQCallback?state=s1", false},
      {L"http://127.0.0.1:8080/oauth2.0/authorize?redirect_uri=http://127.0.0.1:8080/QXBOX/QQCallback?state=s1", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsQQCallbackPage(c.location, callback, L"s1"), c.read) << accounttest::U(c.location);
  EXPECT_FALSE(IsQQCallbackPage(L"http://127.0.0.1:8080/QXBOX/QQCallback?state=", callback, L""));
}

TEST(QQLogin, TheStandInRedirectsWithItsCodeAndOurStateAndAcceptsTheCodeOnce) {
  accounttest::Env env;
  const std::string base = env.server().BaseUrl();
  const CString callback = W(base + "/QXBOX/QQCallback");
  CString url = BuildQQAuthorizationUrl(L"101000000", callback, L"0123abcd");
  EXPECT_NE(url.Find(L"redirect_uri=http%3A%2F%2F127.0.0.1%3A"), -1) << accounttest::U(url);
  EXPECT_NE(url.Find(L"&state=0123abcd"), -1);

  // The authorisation page sends the browser on to the callback with a code and the state.
  std::string answer = qxtest::CommandOutput("curl -s -m 5 -o /dev/null -w '%{http_code} %{redirect_url}' '" +
                                             accounttest::U(url) + "'");
  ASSERT_EQ(answer.substr(0, 4), "302 ") << answer;
  CString next = W(answer.substr(4));
  EXPECT_TRUE(IsQQCallbackPage(next, callback, L"0123abcd")) << answer;

  CQXWinHTTP http;
  CString page;
  ASSERT_EQ(http.SendRequest(page, next, L"", true), 1);
  QQLoginResult result;
  EXPECT_EQ(ParseQQLoginPage(page, result), 1) << accounttest::U(page);
  EXPECT_EQ(result.openId, CString(W(kOpenId)));
  // A code is good once: a replayed callback shows the failure page.
  ASSERT_EQ(http.SendRequest(page, next, L"", true), 1);
  EXPECT_EQ(ParseQQLoginPage(page, result), 0);
}

}  // namespace
