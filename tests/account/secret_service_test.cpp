// The saved password in the desktop's secret service. Runs only inside a session with a secret
// service (tests/account/run_with_keyring.sh starts one); elsewhere it is skipped.
#include <gtest/gtest.h>

#include <cstdlib>

#include "account/saved_login.h"
#include "account/secret_store.h"
#include "tests/account/account_env.h"

namespace {

TEST(SecretService, ThePasswordGoesToTheServiceAndNotIntoSystemIni) {
  const char* wanted = std::getenv("QX_SECRET_SERVICE_TEST");
  if (!wanted || std::string(wanted) != "1") GTEST_SKIP() << "no secret service session";
  accounttest::Env env;
  unsetenv("QX_SECRET_SERVICE");  // the environment turns the service off for the other tests
  ASSERT_TRUE(secret_store::Available()) << "the session's secret service did not answer";

  ASSERT_TRUE(SaveLoginInfo({0, L"keyring@example.com", L"kept-in-keyring"}, true, true, L"host-a"));
  std::string ini = qxtest::ReadFileBytes(env.SystemIni());
  EXPECT_EQ(ini.find("kept-in-keyring"), std::string::npos);
  CString kept;
  ASSERT_TRUE(secret_store::Lookup(L"keyring@example.com", kept));
  EXPECT_EQ(kept, CString(L"kept-in-keyring"));

  // The record alone, read on another computer or by someone with the program, holds no password.
  LoadedLogin loaded;
  ASSERT_TRUE(LoadLoginInfo(L"host-a", loaded));
  EXPECT_EQ(loaded.record.password, CString(L"kept-in-keyring"));
  secret_store::Clear(L"keyring@example.com");
  ASSERT_TRUE(LoadLoginInfo(L"host-a", loaded));
  EXPECT_TRUE(loaded.record.password.IsEmpty());

  // An old record with the password inside stays readable.
  setenv("QX_SECRET_SERVICE", "0", 1);
}

}  // namespace
