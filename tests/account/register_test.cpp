// The registration dialog's checks and its worker, the verification-mail box, and the feedback and
// points dialogs.
#include <gtest/gtest.h>

#include "account/register_dlg.h"
#include "net/interface2net.h"
#include "shell/feedback_dlg.h"
#include "shell/message_box_dlg.h"
#include "shell/ui_helpers.h"
#include "tests/account/account_env.h"

namespace {

using accounttest::AnswerNextBox;
using accounttest::FindDialog;
using accounttest::PumpUntil;
using accounttest::RunSoon;
using accounttest::Send;
using accounttest::W;

class RegisterTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (HWND open = FindWindowW(L"Register", nullptr)) DestroyWindow(open);
    accounttest::Pump();
  }
  CRegisterDlg* Open() {
    auto* dialog = new CRegisterDlg;
    EXPECT_TRUE(dialog->ShowDlg(nullptr));
    return dialog;
  }
  static void Fill(CRegisterDlg* d, const char* address, const char* password, const char* confirm, const char* nick,
                   bool rightCode = true) {
    d->GetField(0)->SetText(W(address));
    d->GetField(1)->SetText(W(password));
    d->GetField(2)->SetText(W(confirm));
    d->GetField(3)->SetText(W(nick));
    d->GetField(7)->SetText(rightCode ? d->GetVerifyCode() : CString(L"????"));
  }
  static CString Prompt(CRegisterDlg* d) {
    return d->GetField(9)->IsVisible() ? CString(d->GetField(9)->GetText()) : CString();
  }
  accounttest::Env env_;
};

TEST_F(RegisterTest, ChecksRunInOrderAndEachFailureDrawsANewCode) {
  CRegisterDlg* d = Open();
  struct Case {
    const char* address;
    const char* password;
    const char* confirm;
    bool rightCode;
    const wchar_t* prompt;
  } cases[] = {
      {"no-at-sign", "123", "456", false, L"请输入有效的邮箱"},
      {"a@b.c", "12345", "456", false, L"密码不能小于6个字符"},
      {"a@b.c", "123456", "1234567", false, L"密码输入不一致"},
      {"a@b.c", "123456", "123456", false, L"验证码错误"},
  };
  for (const Case& c : cases) {
    Fill(d, c.address, c.password, c.confirm, "", c.rightCode);
    CString before = d->GetVerifyCode();
    EXPECT_EQ(d->ValidateAll(), 0);
    EXPECT_EQ(Prompt(d), CString(c.prompt)) << c.address;
    EXPECT_NE(d->GetVerifyCode(), before) << "a new code after " << accounttest::U(c.prompt);
  }
  Fill(d, "a@b.c", "123456", "123456", "", true);
  EXPECT_EQ(d->ValidateAll(), 1);
}

TEST_F(RegisterTest, NicknamesAreMeasuredInGbkBytesOnFocusLoss) {
  struct Case {
    const char* nick;
    bool ok;
  } cases[] = {{"七个中文字符呀", true},
               {"八个中文字符呀呀", false},
               {"abcdefghijklmn", true},
               {"abcdefghijklmno", false},
               {"😀", false},
               {"", true}};
  for (const Case& c : cases) EXPECT_EQ(IsNickNameShortEnough(W(c.nick)), c.ok) << c.nick;
  CRegisterDlg* d = Open();
  d->GetField(3)->SetText(W("八个中文字符呀呀"));
  Send(d, d->GetField(3), DUI_MSGTYPE_KILLFOCUS);
  EXPECT_EQ(Prompt(d), CString(L"昵称不能超过14个英文或7个中文"));
  d->GetField(1)->SetText(L"12345");
  Send(d, d->GetField(1), DUI_MSGTYPE_KILLFOCUS);
  EXPECT_EQ(Prompt(d), CString(L"密码不能小于6个字符"));
  d->GetField(1)->SetText(L"123456");
  d->GetField(2)->SetText(L"");
  Send(d, d->GetField(1), DUI_MSGTYPE_KILLFOCUS);
  EXPECT_EQ(Prompt(d), CString(L"密码不能小于6个字符")) << "an empty confirmation leaves the prompt";
}

TEST_F(RegisterTest, AnAddressAwaitingActivationGetsTheMailAgainAndRefusalsStayInTheDialog) {
  // new@example.com is registered and not activated: the server sends the mail again (status 2).
  CRegisterDlg* d = Open();
  HWND hwnd = d->GetHWND();
  bool shown = false;
  RunSoon(
      [&] {
        auto* box = FindDialog<CReSendEmailBox>(L"ReSendEmailBox");
        ASSERT_NE(box, nullptr);
        shown = true;
        Send(box, box->GetManager().FindControl(L"sysclose"), DUI_MSGTYPE_CLICK);
      },
      80);
  Fill(d, "new@example.com", "new12345", "new12345", "");
  Send(d, d->GetField(4), DUI_MSGTYPE_CLICK);
  ASSERT_TRUE(PumpUntil([&] { return shown && !IsWindow(hwnd); }));

  // demo@example.com is taken: the server's text, a new code, the code field emptied.
  d = Open();
  Fill(d, "demo@example.com", "demo1234", "demo1234", "");
  Send(d, d->GetField(4), DUI_MSGTYPE_CLICK);
  ASSERT_TRUE(PumpUntil([&] { return !d->IsWorking(); }));
  EXPECT_EQ(Prompt(d), W("该邮箱已被注册，请直接登录"));
  EXPECT_EQ(CString(d->GetField(7)->GetText()), CString());

  // A 1 MB address and a nickname without a GBK form never reach the server as something else.
  std::string huge(1 << 20, 'a');
  Fill(d, (huge + "@example.com").c_str(), "secret1", "secret1", "");
  size_t before = env_.server().RequestsOfType("register").size();
  Send(d, d->GetField(4), DUI_MSGTYPE_CLICK);
  ASSERT_TRUE(PumpUntil([&] { return !d->IsWorking(); }, 10000));
  EXPECT_FALSE(Prompt(d).IsEmpty());
  Fill(d, "emoji@example.com", "secret1", "secret1", "😀");
  Send(d, d->GetField(4), DUI_MSGTYPE_CLICK);
  ASSERT_TRUE(PumpUntil([&] { return !d->IsWorking(); }));
  EXPECT_EQ(Prompt(d), W("邮箱、密码或昵称中有无法发送的字符"));
  EXPECT_LE(env_.server().RequestsOfType("register").size(), before + 1);
}

TEST_F(RegisterTest, TheMailBoxApologisesWithoutAWebMailSiteAndResends) {
  CString told;
  CReSendEmailBox box(L"验证信息已发送", L"someone@nowhere.org");
  RunSoon(
      [&] {
        auto* open = FindDialog<CReSendEmailBox>(L"ReSendEmailBox");
        ASSERT_NE(open, nullptr);
        AnswerNextBox(&told);
        Send(open, open->GetManager().FindControl(L"LButton"), DUI_MSGTYPE_CLICK);
        EXPECT_EQ(told, CString(L"抱歉！软件检测不到您的邮箱，请自行查找。"));
        AnswerNextBox(&told);
        Send(open, open->GetManager().FindControl(L"resend"), DUI_MSGTYPE_CLICK);
        EXPECT_EQ(told, W("用户名不存在"));
        EXPECT_TRUE(open->GetManager().FindControl(L"errorinfo")->IsVisible());
        Send(open, open->GetManager().FindControl(L"RButton"), DUI_MSGTYPE_CLICK);
      },
      40);
  box.ShowBox(true, nullptr, false);
  EXPECT_FALSE(IsWindow(box.GetHWND()));

  // An account already active: told so, and the box closes.
  CReSendEmailBox active(L"", L"demo@example.com");
  AnswerNextBox(&told, 60);
  active.ShowBox(false, nullptr, true);
  EXPECT_EQ(told, CString(L"邮箱已通过验证，请登录。"));
}

TEST(FeedbackTest, TitleAndContentLimitsThenTheSend) {
  accounttest::Env env;
  CString told;
  bool ran = false;
  RunSoon(
      [&] {
        auto* d = FindDialog<CFeedbackDlg>(L"Feedback");
        ASSERT_NE(d, nullptr);
        DuiLib::CControlUI* send = FindControlByPath(d->GetRoot(), L"0,2,6");
        d->GetManager().FindControl(L"feedback_title")->SetText(L"三个字");
        d->GetManager().FindControl(L"eidtsuggest")->SetText(CString(L'x', 501));
        AnswerNextBox(&told);
        Send(d, send, DUI_MSGTYPE_CLICK);
        EXPECT_EQ(told, CString(L"意见反馈标题，不得少于4个字符!"));
        d->GetManager().FindControl(L"feedback_title")->SetText(L"四个字符");
        AnswerNextBox(&told);
        Send(d, send, DUI_MSGTYPE_CLICK);
        EXPECT_EQ(told, CString(L"意见内容，不得多于500字符!"));
        d->GetManager().FindControl(L"eidtsuggest")->SetText(CString(L'y', 500));
        AnswerNextBox(&told);
        Send(d, send, DUI_MSGTYPE_CLICK);
        ran = true;
      },
      40);
  CFeedbackDlg::ShowDlg(nullptr);
  ASSERT_TRUE(ran);
  EXPECT_EQ(told, CString(L"您的问题已提交成功！我们会尽快分析处理！"));
  auto sent = env.server().LastRequestOfType("feedback");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->json["data"]["title"].asString(), "四个字符");
  EXPECT_EQ(sent->json["data"]["context"].asString(), std::string(500, 'y'));

  // The points dialog shows 0 without points.
  RunSoon(
      [] {
        auto* d = FindDialog<CFractionDlg>(L"Fraction");
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(CString(d->GetManager().FindControl(L"Fraction")->GetText()), CString(L"0"));
        Send(d, d->GetManager().FindControl(L"sysclose"), DUI_MSGTYPE_CLICK);
      },
      40);
  CFractionDlg::ShowDlg(nullptr);
}

}  // namespace
