// The saved log-in record, the remembered log-in in System.ini and the e-mail helper.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "account/email_helper.h"
#include "account/login_record.h"
#include "account/saved_login.h"
#include "tests/account/account_env.h"

namespace {

using accounttest::W;

TEST(LoginRecord, RoundTripsOnlyOnTheComputerThatWroteIt) {
  struct Case {
    int qq;
    const char* address;
    const char* password;
  } cases[] = {
      {0, "demo@example.com", "demo1234"},
      {1, "QQ演示用户", "8F3A9C0D1E2B4A5C6D7E8F9012345678"},
      {0, "a@b.c", "pa##|||##ss"},  // the separator inside the password
      {0, "a@b.c", ""},
      {0, "用户@例子.中国", "密码1234567890123456789012345678901234567890"},
  };
  for (const Case& c : cases) {
    CString stored;
    ASSERT_TRUE(EncipherLoginRecord(FormLoginRecord(c.qq, W(c.address), W(c.password)), L"host-a", stored));
    EXPECT_EQ(stored.Find(W(c.password)), c.password[0] ? -1 : 0) << "no clear password in the stored text";
    CString plain;
    ASSERT_TRUE(DecipherLoginRecord(stored, L"host-a", plain));
    SavedLoginRecord record;
    ASSERT_TRUE(ParseLoginRecord(plain, record)) << c.address;
    EXPECT_EQ(record.qq, c.qq);
    EXPECT_EQ(record.address, W(c.address));
    EXPECT_EQ(record.password, W(c.password));

    SavedLoginRecord other;
    CString otherPlain;
    EXPECT_FALSE(DecipherLoginRecord(stored, L"host-b", otherPlain) && ParseLoginRecord(otherPlain, other))
        << "another computer name cannot read " << c.address;
  }
}

TEST(LoginRecord, ShortOrForeignStoredTextsAreRefused) {
  CString plain;
  SavedLoginRecord record;
  // Exactly eight characters: only the length prefix, which deciphers to nothing.
  ASSERT_TRUE(DecipherLoginRecord(L"0       ", L"h", plain));
  EXPECT_TRUE(plain.IsEmpty());
  EXPECT_FALSE(ParseLoginRecord(plain, record));
  EXPECT_FALSE(DecipherLoginRecord(L"short", L"h", plain));
  EXPECT_FALSE(DecipherLoginRecord(L"not hex at all, with spaces", L"h", plain));
  EXPECT_FALSE(ParseLoginRecord(L"0##|||##only-one-separator", record));
  EXPECT_FALSE(EncipherLoginRecord(L"0##|||##\U0001F600##|||##x", L"h", plain)) << "no ANSI form";
  EXPECT_EQ(LoginRecordKey(L"h").size(), 16u);
  EXPECT_NE(LoginRecordKey(L"h"), LoginRecordKey(L"i"));
}

TEST(EmailHelper, AddressesAndMailSites) {
  accounttest::Env env;
  env.AppendMsgsIni("qq.com=https://mail.qq.com\r\nbad.com=error\r\nempty.com=\r\n");
  CEmailHelper* helper = CEmailHelper::GetInstance();
  struct Case {
    const char* address;
    int valid;
    int hasSite;
    const char* site;
  } cases[] = {
      {"demo@example.com", 1, 1, nullptr},
      {"me@qq.com", 1, 1, "https://mail.qq.com"},
      {"me@QQ.com", 1, 1, "https://mail.qq.com"},  // keys are case-blind
      {"me@bad.com", 1, 0, nullptr},
      {"me@empty.com", 1, 0, nullptr},
      {"me@nowhere.org", 1, 0, nullptr},
      {"me@localhost", 0, 0, nullptr},
      {"no-at.example.com", 0, 0, nullptr},
      {"", 0, 0, nullptr},
      {"a@b@c.d", 1, 0, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(helper->CheckAddress(W(c.address)), c.valid) << c.address;
    CString site = L"unchanged";
    EXPECT_EQ(helper->GetMailSite(W(c.address), site), c.hasSite) << c.address;
    if (c.site) {
      EXPECT_EQ(site, W(c.site));
    }
  }
  CEmailHelper::DeleteInstance();
  EXPECT_TRUE(IsWebAddress(L"https://mail.qq.com"));
  EXPECT_FALSE(IsWebAddress(L"file:///etc/passwd"));
  EXPECT_FALSE(IsWebAddress(L"/usr/bin/xterm"));
  EXPECT_FALSE(IsWebAddress(L"http://a b"));
  EXPECT_FALSE(IsWebAddress(L"http://"));
}

TEST(SavedLogin, WritesWhatTheUserChoseAndReadsItBack) {
  accounttest::Env env;
  SavedLoginRecord login{0, L"demo@example.com", L"demo1234"};
  ASSERT_TRUE(SaveLoginInfo(login, true, true, L"host-a"));
  std::string ini = qxtest::ReadFileBytes(env.SystemIni());
  EXPECT_EQ(ini.find("demo1234"), std::string::npos) << "no clear password in System.ini";
  struct stat st {};
  ASSERT_EQ(stat(env.SystemIni().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the record can be deciphered: owner only";

  LoadedLogin loaded;
  ASSERT_TRUE(LoadLoginInfo(L"host-a", loaded));
  EXPECT_EQ(loaded.userName, CString(L"demo@example.com"));
  ASSERT_TRUE(loaded.hasRecord);
  EXPECT_EQ(loaded.record.password, CString(L"demo1234"));
  EXPECT_TRUE(loaded.autoLogin);

  // Another computer: only the address stays.
  ASSERT_TRUE(LoadLoginInfo(L"host-b", loaded));
  EXPECT_FALSE(loaded.hasRecord);
  EXPECT_EQ(loaded.userName, CString(L"demo@example.com"));

  // Without the saved password only the address is remembered.
  ASSERT_TRUE(SaveLoginInfo(login, false, false, L"host-a"));
  ASSERT_TRUE(LoadLoginInfo(L"host-a", loaded));
  EXPECT_FALSE(loaded.hasRecord);

  // A QQ log-in keeps UserName as it was, and its record alone is enough to load.
  SavedLoginRecord qq{1, W("QQ演示用户"), L"8F3A9C0D1E2B4A5C6D7E8F9012345678"};
  ASSERT_TRUE(SaveLoginInfo(qq, true, true, L"host-a"));
  ASSERT_TRUE(LoadLoginInfo(L"host-a", loaded));
  EXPECT_EQ(loaded.userName, CString(L"demo@example.com"));
  ASSERT_TRUE(loaded.hasRecord);
  EXPECT_EQ(loaded.record.qq, 1);
  EXPECT_EQ(loaded.record.address, W("QQ演示用户"));

  // A record cut short is ignored; the address stays.
  std::string text = qxtest::ReadFileBytes(env.SystemIni());
  size_t at = text.find("UserInfo=");
  ASSERT_NE(at, std::string::npos);
  text.insert(at + 9 + 12, "\r\nCut=");  // the value ends after 12 characters
  qxtest::WriteFileBytes(env.SystemIni(), text);
  ASSERT_TRUE(LoadLoginInfo(L"host-a", loaded));
  EXPECT_FALSE(loaded.hasRecord);

  ForgetSavedPassword();
  ASSERT_TRUE(LoadLoginInfo(L"host-a", loaded));
  EXPECT_FALSE(loaded.hasRecord);
  EXPECT_EQ(loaded.userName, CString(L"demo@example.com"));
}

TEST(SavedLogin, NothingIsWrittenWithoutSystemIni) {
  accounttest::Env env;
  std::filesystem::remove(env.SystemIni());
  EXPECT_FALSE(SaveLoginInfo({0, L"a@b.c", L"secret1"}, true, true, L"h"));
  EXPECT_FALSE(std::filesystem::exists(env.SystemIni()));
  LoadedLogin loaded;
  EXPECT_FALSE(LoadLoginInfo(L"h", loaded));
}

}  // namespace
