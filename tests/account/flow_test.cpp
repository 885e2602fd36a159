// The account end to end in the running frame against the local server: register, follow the
// activation link, log in, see the nickname, change it, change the password, log out, and be
// logged in again at the next start with the saved password.
#include <gtest/gtest.h>

#include "account/account_peers.h"
#include "account/login_dlg.h"
#include "account/modify_pwd_dlg.h"
#include "account/register_dlg.h"
#include "account/saved_login.h"
#include "account/user_info_dlg.h"
#include "core/settings.h"
#include "net/interface2net.h"
#include "shell/frame_wnd.h"
#include "shell/message_box_dlg.h"
#include "shell/shell_globals.h"
#include "shell/shell_peers.h"
#include "shell/ui_helpers.h"
#include "tests/account/account_env.h"
#include "tests/support/command_output.h"

namespace {

using accounttest::AnswerNextBox;
using accounttest::FindDialog;
using accounttest::PumpUntil;
using accounttest::RunSoon;
using accounttest::Send;
using accounttest::W;

// Runs the real main frame against a server of its own. The fixture's env_ outlives TearDown, so
// the frame is closed while the server and the network interface still exist. Closing and
// reopening the frame inside one test stands for a restart, because the home folder and the
// server's accounts stay.
class AccountFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    CLoginDlg::ResetVerifyCodeRefusals();
    InstallAccountPeers();
    // Keeps every announced log-in state in order. The hook holds this fixture's address, so
    // TearDown has to replace the peers before the fixture is gone.
    ShellPeers().loginStateChanged = [this](bool on) { announced_.push_back(on); };
  }
  void TearDown() override {
    CloseFrame();
    // Called before the peers are replaced, since the assignment below drops the installed hook.
    ShellPeers().deleteEmailHelper();
    ShellPeers() = CShellPeers();
    accounttest::Pump();
  }
  // Makes the frame and registers it as the main one. A failed ASSERT leaves only this helper, not
  // the test that called it.
  void OpenFrame() {
    frame_ = new CDeskhive_FrameWnd(nullptr);
    hwnd_ = frame_->Create(nullptr, L"", WS_POPUP, 0, 0, 0, 870, 600);
    ASSERT_NE(hwnd_, nullptr);
    SetMainFrame(frame_);
    accounttest::Pump();
  }
  // Can be called again without harm: the handle is cleared, so TearDown after a test that closed
  // the frame itself destroys nothing twice.
  void CloseFrame() {
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    SetMainFrame(nullptr);
    hwnd_ = nullptr;
    frame_ = nullptr;
    accounttest::Pump();
  }
  CString AccountButtonText() { return frame_->GetPaintManager().FindControl(L"userinfo")->GetText(); }

  accounttest::Env env_;
  CDeskhive_FrameWnd* frame_ = nullptr;
  HWND hwnd_ = nullptr;
  std::vector<bool> announced_;
};

TEST_F(AccountFlow, RegisterActivateLogInRenameChangePasswordLogOutAndLogInAgain) {
  OpenFrame();
  ASSERT_NE(CurrentUserInfoPopup(), nullptr) << "the frame made the popup";

  // Registration, from the log-in dialog's link.
  frame_->ShowLoginDlg(false);
  CLoginDlg* login = CurrentLoginDlg();
  ASSERT_NE(login, nullptr);
  Send(login, login->Path(L"0,1,2"), DUI_MSGTYPE_CLICK);
  auto* reg = FindDialog<CRegisterDlg>(L"Register");
  ASSERT_NE(reg, nullptr);
  reg->GetField(0)->SetText(L"fresh@example.com");
  reg->GetField(1)->SetText(L"first123");
  reg->GetField(2)->SetText(L"first123");
  reg->GetField(3)->SetText(L"");  // the nickname becomes "fresh"
  // The code is read back from the dialog, so the check passes whatever code was made for this
  // run.
  reg->GetField(7)->SetText(reg->GetVerifyCode());
  bool boxShown = false;
  // Queued before the click, because the box has to be answered from whatever message loop is
  // running when it appears. The action writes to boxShown by reference, so the wait below must
  // see it finish before the test ends.
  RunSoon(
      [&] {
        auto* box = FindDialog<CReSendEmailBox>(L"ReSendEmailBox");
        ASSERT_NE(box, nullptr);
        boxShown = true;
        EXPECT_EQ(CString(box->GetManager().FindControl(L"info1")->GetText()),
                  CString(L"验证信息已发送，请及时查收邮箱 fresh@example.com, "));
        Send(box, box->GetManager().FindControl(L"RButton"), DUI_MSGTYPE_CLICK);
      },
      80);
  Send(reg, reg->GetField(4), DUI_MSGTYPE_CLICK);
  ASSERT_TRUE(PumpUntil([&] { return boxShown && !FindWindowW(L"Register", nullptr); }));
  auto registered = env_.server().LastRequestOfType("register");
  ASSERT_TRUE(registered);
  EXPECT_EQ(registered->json["data"]["nickname"].asString(), "fresh");

  // The activation link the server mailed.
  const std::string code = env_.server().PendingActivationCode("fresh@example.com");
  ASSERT_FALSE(code.empty());
  const std::string link = env_.server().BaseUrl() + "/QXBOX/Activate?user=fresh%40example.com&code=" + code;
  // The quotes keep the shell from cutting the link at its "&". This thread handles no messages
  // while curl runs, so the server has to answer without its help.
  EXPECT_EQ(qxtest::CommandOutput("curl -s -m 5 -o /dev/null -w '%{http_code}' '" + link + "'"), "200");

  // Log in: the nickname in the header, the logged-in state announced.
  frame_->ShowLoginDlg(false);
  login = CurrentLoginDlg();
  ASSERT_NE(login, nullptr);
  login->Path(L"0,1,3")->SetText(L"fresh@example.com");
  login->Path(L"0,1,6")->SetText(L"first123");
  Send(login, login->Path(L"0,4"), DUI_MSGTYPE_CLICK);
  ASSERT_TRUE(PumpUntil([&] { return frame_->IsLoggedIn(); }));
  EXPECT_EQ(AccountButtonText(), CString(L"fresh"));
  EXPECT_TRUE(frame_->GetPaintManager().FindControl(L"userinfo")->IsVisible());
  EXPECT_FALSE(frame_->GetPaintManager().FindControl(L"syslogin")->IsVisible());
  // Exactly one entry: registering and activating announced nothing, only the log-in did.
  ASSERT_EQ(announced_.size(), 1u);
  EXPECT_TRUE(announced_[0]);

  // Change the nickname in the popup.
  CUserInfoDlg* popup = CurrentUserInfoPopup();
  popup->UpdateInfo();
  popup->ShowPopup(false);
  accounttest::Pump();
  EXPECT_TRUE(IsUserInfoPopupShown());
  EXPECT_EQ(CString(popup->GetManager().FindControl(L"EMail")->GetText()), CString(L"fresh@example.com"));
  DuiLib::CControlUI* label = popup->GetManager().FindControl(L"NcName");
  RECT rc = label->GetPos();
  // A real mouse message instead of a notification, so the popup's own hit test is used. The point
  // lies two pixels inside the label: for a label at 10,20 it is 12,22, with x in the low word and
  // y in the high word.
  SendMessageW(popup->GetHWND(), WM_LBUTTONDOWN, 0, MAKELPARAM(rc.left + 2, rc.top + 2));
  ASSERT_TRUE(popup->IsEditing()) << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom << " visible "
                                  << IsWindowVisible(popup->GetHWND());
  popup->GetManager().FindControl(L"NcName_Edit")->SetText(W("新昵称"));
  Send(popup, popup->GetManager().FindControl(L"NcName_Edit"), DUI_MSGTYPE_RETURN);
  EXPECT_FALSE(popup->IsEditing());
  // The new name has to reach both the header button and the user object the network interface
  // holds, so both are checked.
  EXPECT_EQ(AccountButtonText(), W("新昵称"));
  EXPECT_EQ(CInterface2Net::GetInstance()->GetLoginUserInfo()->GetNickName(), W("新昵称"));

  // Change the password: signed out, the log-in dialog opens with an empty password.
  bool changed = false;
  CString told;
  // Fields 0 and 1 take the new password and its repeat, 2 the old one, and 3 is the confirming
  // button. The answer to the message box is queued before that button is clicked, for the same
  // reason as above.
  RunSoon(
      [&] {
        auto* dialog = FindDialog<CModifyPwdDlg>(L"ModifyPwd");
        ASSERT_NE(dialog, nullptr);
        dialog->GetField(2)->SetText(L"first123");
        dialog->GetField(0)->SetText(L"second456");
        dialog->GetField(1)->SetText(L"second456");
        AnswerNextBox(&told);
        Send(dialog, dialog->GetField(3), DUI_MSGTYPE_CLICK);
        changed = true;
      },
      40);
  Send(popup, FindControlByPath(popup->GetRoot(), L"0,8"), DUI_MSGTYPE_CLICK);
  // Both conditions are needed: before the action has run there may be no ModifyPwd window yet,
  // and its absence alone would look like success.
  ASSERT_TRUE(PumpUntil([&] { return changed && !FindWindowW(L"ModifyPwd", nullptr); }));
  EXPECT_EQ(told, CString(L"密码修改成功，请重新登录！"));
  EXPECT_FALSE(frame_->IsLoggedIn());
  EXPECT_EQ(AccountButtonText(), CString()) << "nothing of the old user is shown";
  login = CurrentLoginDlg();
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(CString(login->Path(L"0,1,6")->GetText()), CString());
  // Signing out after the change also reaches the server; it is not just a change in the frame.
  EXPECT_TRUE(env_.server().RequestsOfType("logout").size() >= 1u);

  // Log in with the new password, keep it, log out from the popup.
  login->Path(L"0,1,3")->SetText(L"fresh@example.com");
  login->Path(L"0,1,6")->SetText(L"second456");
  SelectOption(login->GetManager().FindControl(L"savePwd"), true);
  SelectOption(login->GetManager().FindControl(L"autoLogin"), true);
  Send(login, login->Path(L"0,4"), DUI_MSGTYPE_CLICK);
  ASSERT_TRUE(PumpUntil([&] { return frame_->IsLoggedIn(); }));
  // Kept for the last check of the test, which compares it with the session of the automatic
  // log-in.
  std::string session = env_.server().SessionOf("fresh@example.com");
  // The popup fetched after the first log-in is used again, as the frame has not been closed in
  // between.
  Send(popup, FindControlByPath(popup->GetRoot(), L"0,5"), DUI_MSGTYPE_CLICK);
  EXPECT_FALSE(frame_->IsLoggedIn());
  EXPECT_TRUE(env_.server().SessionOf("fresh@example.com").empty()) << "the session ended on the server";
  auto user = CInterface2Net::GetInstance()->GetLoginUserInfo();
  // Either outcome will do: no user object at all, or one whose secret has been emptied.
  EXPECT_TRUE(!user || user->GetKeySecret().IsEmpty()) << "the object-store keys are dropped";
  EXPECT_EQ(announced_.back(), false);

  // The next start logs in by itself with the saved password.
  CloseFrame();
  // Throws away what the interface holds in memory, so the log-in below can rest only on what was
  // saved to disk.
  CInterface2Net::DeleteInstance();
  CInterface2Net::ReopenForTesting();
  OpenFrame();
  ASSERT_TRUE(GetAutoLogin());
  frame_->ShowLoginDlg(true);
  ASSERT_TRUE(PumpUntil([&] { return frame_->IsLoggedIn(); }));
  EXPECT_EQ(AccountButtonText(), W("新昵称"));
  // A different session shows that the server was asked again and the old session was not taken
  // up.
  EXPECT_NE(env_.server().SessionOf("fresh@example.com"), session);
}

TEST_F(AccountFlow, ARefusedPasswordChangeKeepsTheUserSignedIn) {
  OpenFrame();
  frame_->ShowLoginDlg(false);
  CLoginDlg* login = CurrentLoginDlg();
  login->Path(L"0,1,3")->SetText(L"demo@example.com");
  login->Path(L"0,1,6")->SetText(L"demo1234");
  Send(login, login->Path(L"0,4"), DUI_MSGTYPE_CLICK);
  ASSERT_TRUE(PumpUntil([&] { return frame_->IsLoggedIn(); }));

  // Lives on the stack and is run by RunModal, which returns only after the queued action has
  // closed it. The action must therefore be queued first.
  CModifyPwdDlg dialog(L"演示用户", L"demo1234");
  bool done = false;
  CString told;
  RunSoon(
      [&] {
        auto* open = FindDialog<CModifyPwdDlg>(L"ModifyPwd");
        ASSERT_NE(open, nullptr);
        open->GetField(2)->SetText(L"not-the-password");
        open->GetField(0)->SetText(L"second456");
        open->GetField(1)->SetText(L"second456");
        Send(open, open->GetField(3), DUI_MSGTYPE_CLICK);
        EXPECT_EQ(env_.server().RequestsOfType("UpdateUserInfo").size(), 0u) << "a wrong old password is not sent";
        open->GetField(2)->SetText(L"demo1234");
        // Five characters, one below the minimum of six, with the correct old password, so that
        // only the length can be the reason for the message.
        open->GetField(0)->SetText(L"short");
        open->GetField(1)->SetText(L"short");
        Send(open, open->GetField(3), DUI_MSGTYPE_CLICK);
        EXPECT_EQ(CString(open->GetField(6)->GetText()), CString(L"密码不能小于6个字符"));
        // The server refuses (its session is gone): the user stays signed in, the dialog open.
        env_.server().SetFault("UpdateUserInfo", {devserver::FaultKind::kStatus500, {}, 1});
        // Field 2 still holds the correct old password from the step before, so only the new one
        // and its repeat are filled in.
        open->GetField(0)->SetText(L"second456");
        open->GetField(1)->SetText(L"second456");
        AnswerNextBox(&told);
        Send(open, open->GetField(3), DUI_MSGTYPE_CLICK);
        // The refusal leaves the dialog open, so the action closes it itself; otherwise RunModal
        // would go on waiting.
        EXPECT_TRUE(IsWindow(open->GetHWND()));
        open->Close();
        done = true;
      },
      40);
  dialog.RunModal(nullptr);
  // A failed ASSERT in the action leaves only the action, so this flag proves it ran to its end.
  ASSERT_TRUE(done);
  EXPECT_EQ(told, CString(L"服务器请求失败!"));
  EXPECT_TRUE(frame_->IsLoggedIn());
}

}  // namespace
