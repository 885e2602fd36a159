// The QQ log-in in the running log-in dialog with the real web engine on the local server's OAuth
// stand-in: the browser follows the authorisation page to the callback, the dialog reads the
// result and the log-in dialog sends "qqlogin".
#include <gtest/gtest.h>

#include <cstdlib>

#include "account/login_dlg.h"
#include "gui/gui.h"
#include "net/interface2net.h"
#include "tests/account/account_env.h"

namespace {

using accounttest::PumpUntil;
using accounttest::W;

TEST(QQWebLogin, TheBrowserReachesTheCallbackAndTheDialogLogsIn) {
  static int argc = 1;
  static char name[] = "test_account_web";
  static char* argv[] = {name, nullptr};
  gui::Initialize(argc, argv);
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "needs an X display";

  accounttest::Env env;
  auto* dialog = new CLoginDlg;
  ASSERT_TRUE(dialog->ShowDlg(nullptr));
  HWND hwnd = dialog->GetHWND();
  // The QQ dialog runs modally inside the click; its own polling ends it.
  accounttest::Send(dialog, dialog->GetManager().FindControl(L"qqLogin"), DUI_MSGTYPE_CLICK);
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd) || CInterface2Net::GetInstance()->IsLoggedIn(); }, 30000));
  ASSERT_TRUE(PumpUntil([&] { return CInterface2Net::GetInstance()->IsLoggedIn(); }, 10000));
  auto qq = env.server().LastRequestOfType("qqlogin");
  ASSERT_TRUE(qq);
  EXPECT_EQ(qq->json["data"]["user"].asString(), "8F3A9C0D1E2B4A5C6D7E8F9012345678");
  EXPECT_EQ(qq->json["data"]["nickname"].asString(), "QQ演示用户");
}

}  // namespace
