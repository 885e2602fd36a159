// The log-in dialog against the local server: empty fields, refusals and the verify code, the
// activation question, time-outs, closing while the worker waits, and a successful log-in.
#include <gtest/gtest.h>

#include "account/account_peers.h"
#include "account/login_dlg.h"
#include "account/login_yzm.h"
#include "account/register_dlg.h"
#include "account/saved_login.h"
#include "net/interface2net.h"
#include "shell/message_box_dlg.h"
#include "shell/shell_peers.h"
#include "shell/ui_helpers.h"
#include "tests/account/account_env.h"

namespace {

using accounttest::FindDialog;
using accounttest::PumpUntil;
using accounttest::RunSoon;
using accounttest::W;

// Opens the log-in dialog without the main frame and plays the user by setting texts and sending
// notifications. The window handle is kept apart from the dialog pointer, so a test can ask
// whether the dialog has closed without touching an object that may be gone.
class LoginDlgTest : public ::testing::Test {
 protected:
  void SetUp() override { CLoginDlg::ResetVerifyCodeRefusals(); }
  void TearDown() override {
    // Some tests end with a dialog still open. It is destroyed and its messages are handled here,
    // while env_ and its server are still alive.
    if (HWND open = FindWindowW(L"Login", nullptr)) DestroyWindow(open);
    accounttest::Pump();
    ShellPeers() = CShellPeers();
  }

  CLoginDlg* Open(bool atOnce = false) {
    auto* dialog = new CLoginDlg;
    // Set before the window is shown, so the choice is in place when the dialog starts up.
    dialog->SetLoginAtOnce(atOnce);
    // EXPECT instead of ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(dialog->ShowDlg(nullptr));
    hwnd_ = dialog->GetHWND();
    return dialog;
  }
  bool Closed() const { return !IsWindow(hwnd_); }
  static void Type(CLoginDlg* d, const char* address, const char* password) {
    // In the dialog's layout 0,1,3 is the address, 0,1,6 the password, 0,1,0 the prompt and 0,4
    // the log-in button. A change to the skin's order breaks these paths.
    d->Path(L"0,1,3")->SetText(W(address));
    d->Path(L"0,1,6")->SetText(W(password));
  }
  static CString Prompt(CLoginDlg* d) {
    // A hidden prompt counts as empty, so text left in it from earlier is not taken for a current
    // message.
    return d->Path(L"0,1,0")->IsVisible() ? CString(d->Path(L"0,1,0")->GetText()) : CString();
  }
  static void Click(CLoginDlg* d, LPCTSTR path) { accounttest::Send(d, d->Path(path), DUI_MSGTYPE_CLICK); }
  // Logs in and waits for the worker's result.
  void LogInAndWait(CLoginDlg* d) {
    Click(d, L"0,4");
    // Closed() has to come first: a successful log-in closes the window, and the dialog may no
    // longer be there to answer IsWorking().
    ASSERT_TRUE(PumpUntil([&] { return Closed() || !d->IsWorking(); }));
  }
  size_t LoginRequests() { return env_.server().RequestsOfType("login").size(); }

  accounttest::Env env_;
  HWND hwnd_ = nullptr;
};

TEST_F(LoginDlgTest, EmptyFieldsArePromptedAndSendNothing) {
  CLoginDlg* d = Open();
  Type(d, "", "");
  Click(d, L"0,4");
  // With both fields empty the address is asked for first; the password prompt appears only once
  // an address is there.
  EXPECT_EQ(Prompt(d), CString(L"邮箱地址为空，请输入"));
  Type(d, "demo@example.com", "");
  Click(d, L"0,4");
  EXPECT_EQ(Prompt(d), CString(L"请您输入密码后再登录"));
  EXPECT_FALSE(d->IsWorking());
  accounttest::Pump();
  EXPECT_EQ(LoginRequests(), 0u);
}

TEST_F(LoginDlgTest, ASuccessfulLogInInstallsTheUserSavesTheChoiceAndCloses) {
  CLoginDlg* d = Open();
  Type(d, "demo@example.com", "demo1234");
  SelectOption(d->GetManager().FindControl(L"autoLogin"), true);
  // The notification is sent by hand so that the dialog's handler runs and ticks savePwd along
  // with autoLogin.
  accounttest::Send(d, d->GetManager().FindControl(L"autoLogin"), DUI_MSGTYPE_SELECTCHANGED);
  EXPECT_TRUE(IsOptionSelected(d->GetManager().FindControl(L"savePwd"))) << "automatic log-in keeps the password";
  LogInAndWait(d);
  EXPECT_TRUE(PumpUntil([&] { return Closed(); }));
  auto user = CInterface2Net::GetInstance()->GetLoginUserInfo();
  ASSERT_TRUE(user);
  EXPECT_EQ(user->GetNickName(), W("演示用户"));
  EXPECT_EQ(user->GetSessionId(), env_.server().SessionOf("demo@example.com"));
  LoadedLogin loaded;
  // Read back through the same call and computer name that a later start uses, which proves the
  // record can be loaded again.
  ASSERT_TRUE(LoadLoginInfo(LocalComputerName(), loaded));
  EXPECT_TRUE(loaded.hasRecord);
  EXPECT_TRUE(loaded.autoLogin);
  EXPECT_EQ(loaded.record.password, CString(L"demo1234"));
  // Neither the password nor the session id may appear in the run log.
  std::string log = env_.RunLog();
  EXPECT_EQ(log.find("demo1234"), std::string::npos);
  EXPECT_EQ(log.find(env_.server().SessionOf("demo@example.com")), std::string::npos);
}

TEST_F(LoginDlgTest, TheNextStartLogsInWithTheSavedPassword) {
  ASSERT_TRUE(SaveLoginInfo({0, L"demo@example.com", L"demo1234"}, true, true, LocalComputerName()));
  // Nothing is typed or clicked here: the saved record and the at-once flag must be enough, and
  // they must lead to a single request.
  Open(true);
  EXPECT_TRUE(PumpUntil([&] { return Closed(); }));
  EXPECT_TRUE(CInterface2Net::GetInstance()->IsLoggedIn());
  EXPECT_EQ(LoginRequests(), 1u);
}

TEST_F(LoginDlgTest, TypingAnotherAddressDropsTheLoadedPassword) {
  ASSERT_TRUE(SaveLoginInfo({0, L"demo@example.com", L"demo1234"}, true, true, LocalComputerName()));
  CLoginDlg* d = Open();
  EXPECT_EQ(CString(d->Path(L"0,1,6")->GetText()), CString(L"demo1234"));
  d->Path(L"0,1,3")->SetText(L"other@example.com");
  // The handler for changed text is what drops the password, so the notification is sent
  // explicitly after the text is set.
  accounttest::Send(d, d->Path(L"0,1,3"), DUI_MSGTYPE_TEXTCHANGED);
  // Password and both options are cleared together, so the old password cannot be sent or saved
  // with the new address.
  EXPECT_EQ(CString(d->Path(L"0,1,6")->GetText()), CString());
  EXPECT_FALSE(IsOptionSelected(d->GetManager().FindControl(L"savePwd")));
  EXPECT_FALSE(IsOptionSelected(d->GetManager().FindControl(L"autoLogin")));
}

TEST_F(LoginDlgTest, FiveRefusalsAskForTheVerifyCode) {
  CLoginDlg* d = Open();
  // Refusals one to four only raise the count and show the prompt; the box appears with the fifth.
  for (int i = 1; i <= 4; ++i) {
    Type(d, "demo@example.com", "wrong-password");
    LogInAndWait(d);
    EXPECT_EQ(Prompt(d), CString(L"密码错误!"));
    EXPECT_EQ(d->GetFailureCount(), i);
  }
  // The fifth refusal opens the verify-code box; a right code brings the dialog back.
  bool asked = false;
  RunSoon(
      [&] {
        auto* box = FindDialog<CLogin_Yzm>(L"Login_Yzm");
        ASSERT_NE(box, nullptr);
        asked = true;
        DuiLib::CControlUI* edit = box->GetManager().FindControl(L"yzm_Edit");
        // A wrong code keeps the box open and shows its error; the right code, read from the box
        // itself, then closes it.
        edit->SetText(L"wrong");
        accounttest::Send(box, box->GetManager().FindControl(L"sysok"), DUI_MSGTYPE_CLICK);
        EXPECT_TRUE(box->GetManager().FindControl(L"yzm_error")->IsVisible());
        edit->SetText(box->GetCode());
        accounttest::Send(box, box->GetManager().FindControl(L"sysok"), DUI_MSGTYPE_CLICK);
      },
      50);
  Type(d, "demo@example.com", "wrong-password");
  LogInAndWait(d);
  ASSERT_TRUE(PumpUntil([&] { return asked && !FindWindowW(L"Login_Yzm", nullptr); }));
  EXPECT_FALSE(Closed());
  // The mistyped code has not been counted. Only giving up on the box adds to this number, as the
  // next step shows.
  EXPECT_EQ(CLoginDlg::VerifyCodeRefusals(), 0);

  // The sixth refusal asks again; cancelling closes the dialog and counts a refusal.
  RunSoon(
      [&] {
        auto* box = FindDialog<CLogin_Yzm>(L"Login_Yzm");
        ASSERT_NE(box, nullptr);
        accounttest::Send(box, box->GetManager().FindControl(L"syscanel"), DUI_MSGTYPE_CLICK);
      },
      50);
  Type(d, "demo@example.com", "wrong-password");
  LogInAndWait(d);
  EXPECT_TRUE(PumpUntil([&] { return Closed(); }));
  // The number belongs to the class and not to one dialog, so it outlives the closed one. That is
  // why SetUp resets it before each test.
  EXPECT_EQ(CLoginDlg::VerifyCodeRefusals(), 1);
  EXPECT_FALSE(CInterface2Net::GetInstance()->IsLoggedIn());

  // The next dialog asks after a single refusal.
  CLoginDlg* next = Open();
  // Starting at 5, the next refusal is the sixth, which already asks for the code.
  EXPECT_EQ(next->GetFailureCount(), 5);
}

TEST_F(LoginDlgTest, AnUnactivatedAccountIsAskedToActivateInsteadOfCounting) {
  CLoginDlg* d = Open();
  bool asked = false;
  RunSoon(
      [&] {
        auto* box = FindDialog<CMessageBoxDlg>(L"MessageBox");
        ASSERT_NE(box, nullptr);
        asked = true;
        EXPECT_EQ(CString(FindControlByPath(box->GetRoot(), L"0,1,1")->GetText()),
                  CString(L"邮箱未激活，请先激活邮箱"));
        accounttest::Send(box, FindControlByPath(box->GetRoot(), L"0,1,4"), DUI_MSGTYPE_CLICK);  // 取消
      },
      50);
  Type(d, "new@example.com", "new12345");
  // The worker's result brings up the question, and the queued action answers it from the running
  // message loop.
  LogInAndWait(d);
  EXPECT_TRUE(PumpUntil([&] { return asked; }));
  EXPECT_FALSE(Closed());
  // The password was right, so this refusal does not bring the verify code any closer.
  EXPECT_EQ(d->GetFailureCount(), 0);
  EXPECT_TRUE(IsWindowVisible(hwnd_));

  // "激 活" closes the dialog and sends the activation mail again from the mail box.
  bool resent = false;
  // Each step queues the next one, because the following box does not exist until the current one
  // is answered. The inner actions refer to the test's own variables, so those must live until the
  // wait at the end has succeeded.
  RunSoon(
      [&] {
        auto* box = FindDialog<CMessageBoxDlg>(L"MessageBox");
        ASSERT_NE(box, nullptr);
        accounttest::Send(box, FindControlByPath(box->GetRoot(), L"0,1,2"), DUI_MSGTYPE_CLICK);  // 激 活
        RunSoon(
            [&] {
              // The mail box asks the server at once and shows "发送成功。" over itself.
              auto* sent = FindDialog<CMessageBoxDlg>(L"MessageBox");
              // This notice is answered if it is up but not demanded; the step after it checks for
              // the mail box itself.
              if (sent) accounttest::Send(sent, FindControlByPath(sent->GetRoot(), L"0,1,3"), DUI_MSGTYPE_CLICK);
              RunSoon(
                  [&] {
                    auto* mail = FindDialog<CReSendEmailBox>(L"ReSendEmailBox");
                    ASSERT_NE(mail, nullptr);
                    resent = true;
                    accounttest::Send(mail, mail->GetManager().FindControl(L"sysclose"), DUI_MSGTYPE_CLICK);
                  },
                  60);
            },
            60);
      },
      50);
  Type(d, "new@example.com", "new12345");
  LogInAndWait(d);
  EXPECT_TRUE(PumpUntil([&] { return resent && Closed(); }));
  EXPECT_EQ(env_.server().RequestsOfType("Resetemail").size(), 1u);
}

TEST_F(LoginDlgTest, BrokenAndLateRepliesAreRefusalsAndLogNobodyIn) {
  struct Case {
    devserver::FaultKind fault;
    const wchar_t* prompt;
  } cases[] = {
      {devserver::FaultKind::kWrongTypes, L"服务器请求失败!"},
      {devserver::FaultKind::kNotJson, L"服务器请求失败!"},
      {devserver::FaultKind::kStatus500, L"登陆失败，请稍后再试。"},
      {devserver::FaultKind::kDelay, L"登陆失败，请稍后再试。"},  // beyond the client's time-out
  };
  // One dialog serves all four cases. Even if each counts as a refusal, that stays one below the
  // fifth, which would open the verify-code box.
  CLoginDlg* d = Open();
  for (const Case& c : cases) {
    devserver::FaultSpec spec;
    spec.kind = c.fault;
    spec.delay = std::chrono::milliseconds(2500);
    // Each fault is used up by one request, so it cannot spill over into the next case.
    spec.count = 1;
    env_.server().SetFault("login", spec);
    Type(d, "demo@example.com", "demo1234");
    Click(d, L"0,4");
    // The wait is longer than the default, to leave room for the client's time-out in the delayed
    // case.
    ASSERT_TRUE(PumpUntil([&] { return !d->IsWorking(); }, 10000));
    EXPECT_EQ(Prompt(d), CString(c.prompt)) << devserver::FaultKindName(c.fault);
    EXPECT_FALSE(CInterface2Net::GetInstance()->IsLoggedIn());
  }
}

TEST_F(LoginDlgTest, ClosingWhileTheWorkerWaitsAppliesNothingAndNeverBlocks) {
  devserver::FaultSpec spec;
  spec.kind = devserver::FaultKind::kDelay;
  spec.delay = std::chrono::milliseconds(600);
  env_.server().SetFault("login", spec);
  CLoginDlg* d = Open();
  Type(d, "demo@example.com", "demo1234");
  Click(d, L"0,4");
  ASSERT_TRUE(d->IsWorking());
  auto started = std::chrono::steady_clock::now();
  DestroyWindow(hwnd_);
  // The limit is half the server's delay of 600 ms: if closing the window waited for the worker,
  // it would take about the full delay and fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300)) << "the UI thread did not wait";
  EXPECT_TRUE(PumpUntil([&] { return env_.server().RequestsOfType("login").size() == 1; }));
  // Installed only now, because this test needs nothing but the hook that stops the workers;
  // TearDown removes it again.
  InstallAccountPeers();
  ShellPeers().stopAccountWorkers();  // joins the worker
  // Handled after the join, so that a result the worker may have posted would arrive now. It must
  // not log anyone in.
  accounttest::Pump();
  EXPECT_FALSE(CInterface2Net::GetInstance()->IsLoggedIn());
}

TEST_F(LoginDlgTest, ShutdownEndsAnOpenDialogAndJoinsItsWaitingWorker) {
  devserver::FaultSpec spec;
  spec.kind = devserver::FaultKind::kDelay;
  spec.delay = std::chrono::milliseconds(400);
  env_.server().SetFault("login", spec);
  CLoginDlg* d = Open();
  Type(d, "demo@example.com", "demo1234");
  Click(d, L"0,4");
  ASSERT_TRUE(d->IsWorking());
  InstallAccountPeers();
  // Unlike the test before, the window is still open here, so this one call has to close the
  // dialog as well as wait for its worker.
  ShellPeers().stopAccountWorkers();  // as the host dialog does before the server interface goes
  EXPECT_FALSE(IsWindow(hwnd_));
  // Checked straight after the call, without pumping or waiting, so the request must already be
  // complete when it returns.
  EXPECT_EQ(env_.server().RequestsOfType("login").size(), 1u) << "the worker had finished its request";
  accounttest::Pump();
  EXPECT_FALSE(CInterface2Net::GetInstance()->IsLoggedIn());
}

TEST_F(LoginDlgTest, ForgottenPasswordNeedsAnAddressAndSendsTheReset) {
  CLoginDlg* d = Open();
  Type(d, "", "");
  Click(d, L"0,1,5");
  EXPECT_EQ(Prompt(d), CString(L"邮箱地址为空，请输入"));
  Type(d, "not-an-address", "");
  Click(d, L"0,1,5");
  // A malformed address is reported through a control of its own, so the check looks there and not
  // at the prompt.
  EXPECT_TRUE(d->GetManager().FindControl(L"marlitwang")->IsVisible());
  bool noticed = false;
  RunSoon(
      [&] {
        auto* box = FindDialog<CMessageBoxDlg>(L"MessageBox");
        ASSERT_NE(box, nullptr);
        noticed = true;
        EXPECT_EQ(CString(FindControlByPath(box->GetRoot(), L"0,1,1")->GetText()),
                  CString(L"发送成功！请查看邮箱，重设密码。"));
        accounttest::Send(box, FindControlByPath(box->GetRoot(), L"0,1,4"), DUI_MSGTYPE_CLICK);
      },
      50);
  Type(d, "demo@example.com", "");
  Click(d, L"0,1,5");
  // The notice and the end of the worker are separate events, so the wait asks for both before the
  // server is checked.
  ASSERT_TRUE(PumpUntil([&] { return noticed && !d->IsWorking(); }));
  // The server keeps the password it handed out, which shows that the reset was carried out and
  // not just announced.
  EXPECT_FALSE(env_.server().LastResetPassword("demo@example.com").empty());
}

}  // namespace
