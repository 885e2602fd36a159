/*
 * Checks the settings functions against small ini files written byte by byte for each case. A test
 * creates its DataFolders first, puts a file there, calls a getter or setter, and then looks at
 * the result through the public getters and through ReadValue, which asks the profile functions
 * directly. Setters for the system file write nothing while that file is missing, so tests that
 * store values first create it, even if empty. The last test covers the lock around these
 * settings.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/core/data_folders.h"
#include "win32/profile.h"

namespace {

using coretest::DataFolders;

// The default "<missing>" tells an absent key from an empty value, which a getter may report
// alike. The buffer has to hold the longest list tested, about 2100 characters.
std::wstring ReadValue(const std::filesystem::path& ini, const wchar_t* section, const wchar_t* key) {
  wchar_t buffer[4096] = {};
  GetPrivateProfileStringW(section, key, L"<missing>", buffer, 4096, ini.wstring().c_str());
  return buffer;
}

// Ids are separated by "|" and removal takes out each match, so removing 7 from "7|7|3" leaves
// "3".
TEST(UnreadNewsList, RemovingIds) {
  struct Case {
    const char* stored;  // the UnReadNewID line, or nullptr for no key
    int removed;
    const wchar_t* after;
  };
  const Case cases[] = {
      {"UnReadNewID=5|7|9", 7, L"5|9"},
      {"UnReadNewID=7", 7, L""},           // the only id: an empty value
      {"UnReadNewID=5|7|9", 8, L"5|7|9"},  // not listed: written back unchanged
      {"UnReadNewID=4", 7, L"4"},
      {"UnReadNewID=7|7|3", 7, L"3"},
      {nullptr, 7, L""},  // a missing key is an empty list, never the text "error"
  };
  for (const Case& c : cases) {
    DataFolders folders;
    qxtest::WriteFileBytes(folders.SystemIni(),
                           std::string("[NewInfo]\r\n") + (c.stored ? c.stored : "") + "\r\n[News]\r\nPushNewID=3\r\n");
    EXPECT_EQ(RemoveUnreadNewsId(c.removed), 0);
    // For the case without a key this expects an empty text and not "<missing>", so the removal
    // has written the key.
    EXPECT_EQ(ReadValue(folders.SystemIni(), L"NewInfo", L"UnReadNewID"), c.after) << (c.stored ? c.stored : "");
    EXPECT_EQ(GetUnreadNewsIds(), c.after);
    EXPECT_EQ(ReadValue(folders.SystemIni(), L"News", L"PushNewID"), L"3");  // other lines kept
  }
}

// A new id goes to the end of the list, and a missing key or section is created on the way. An
// empty value must not leave a leading "|".
TEST(UnreadNewsList, AddingIds) {
  struct Case {
    const char* file;
    int added;
    const wchar_t* after;
  };
  const Case cases[] = {
      {"[NewInfo]\r\nUnReadNewID=\r\n", 12, L"12"},
      {"[NewInfo]\r\n", 12, L"12"},
      {"[Other]\r\nx=1\r\n", 12, L"12"},
      {"[NewInfo]\r\nUnReadNewID=5|9\r\n", 12, L"5|9|12"},
  };
  for (const Case& c : cases) {
    DataFolders folders;
    qxtest::WriteFileBytes(folders.SystemIni(), c.file);
    AddUnreadNewsId(c.added);
    EXPECT_EQ(ReadValue(folders.SystemIni(), L"NewInfo", L"UnReadNewID"), c.after) << c.file;
    EXPECT_EQ(IsUnreadNewsId(c.added), 1);
  }
}

TEST(UnreadNewsList, AddingAListedIdWritesNothing) {
  DataFolders folders;
  // Spaces around "=" would not survive a rewrite, so equal bytes show that nothing was written.
  const std::string bytes = "[NewInfo]\r\nUnReadNewID = 5|7|9\r\n";
  qxtest::WriteFileBytes(folders.SystemIni(), bytes);
  AddUnreadNewsId(7);
  EXPECT_EQ(qxtest::ReadFileBytes(folders.SystemIni()), bytes);
  EXPECT_EQ(IsUnreadNewsId(5), 1);
  EXPECT_EQ(IsUnreadNewsId(9), 1);
  // Ids are compared whole: 57 is not found although 5 and 7 stand side by side in the list.
  EXPECT_EQ(IsUnreadNewsId(57), 0);
  EXPECT_EQ(IsUnreadNewsId(0), 0);
}

TEST(UnreadNewsList, ALongListIsNeverCut) {
  DataFolders folders;
  std::string list;
  // 300 ids of six digits with 299 separators make 2099 characters, far more than a small fixed
  // buffer would hold.
  for (int id = 100000; id < 100300; ++id) list += (list.empty() ? "" : "|") + std::to_string(id);
  ASSERT_GT(list.size(), 1000u);
  qxtest::WriteFileBytes(folders.SystemIni(), "[NewInfo]\r\nUnReadNewID=" + list + "\r\n");
  AddUnreadNewsId(7);
  // Copying char by char into a wide string is correct only because the list is pure ASCII.
  std::wstring expected(list.begin(), list.end());
  EXPECT_EQ(ReadValue(folders.SystemIni(), L"NewInfo", L"UnReadNewID"), expected + L"|7");
  // This id is the last of the original list, so a read that stops early would miss it.
  EXPECT_EQ(IsUnreadNewsId(100299), 1);
}

TEST(SystemIni, MissingFileGivesDefaultsAndSettersWriteNothing) {
  DataFolders folders;
  EXPECT_FALSE(GetCloseMode());
  EXPECT_EQ(GetSoftDownloadDir(), L"");
  EXPECT_EQ(GetFileDownloadDir(), L"");
  // Without a file no news counts as unread. With an existing but empty file the answer for an
  // unmarked id is 1, as the round-trip test shows.
  EXPECT_EQ(IsNewsNotRead(5), 0);
  EXPECT_EQ(GetPushNewsId(), 0);
  EXPECT_EQ(GetUnreadNewsIds(), L"");
  EXPECT_FALSE(GetAutoLogin());
  EXPECT_EQ(GetCheckOption(L"delicon"), 0);

  SetCloseMode(1);
  SetSoftDownloadDir(L"/tmp/soft");
  SetFileDownloadDir(L"/tmp/files");
  SetPushNewsId(9);
  AddUnreadNewsId(3);
  RemoveUnreadNewsId(3);
  SetNewsRead(5);
  SetCheckOption(true, L"delicon");
  SetAutoLogin(true);
  // Checking the parent folder is stricter than checking the file: the setters must not create the
  // directory either.
  EXPECT_FALSE(std::filesystem::exists(folders.SystemIni().parent_path()));
}

TEST(SystemIni, ValuesRoundTripThroughTheFile) {
  DataFolders folders;
  // The file has to exist before the first setter runs, or the values below would not be stored.
  qxtest::WriteFileBytes(folders.SystemIni(), "");

  SetCloseMode(1);
  EXPECT_TRUE(GetCloseMode());
  EXPECT_EQ(ReadValue(folders.SystemIni(), L"CloseMode", L"Key"), L"1");
  SetCloseMode(0);
  EXPECT_FALSE(GetCloseMode());

  EXPECT_EQ(GetSoftDownloadDir(), L"");  // a missing key is empty, not "error"
  SetSoftDownloadDir(L"D:\\下载");
  SetFileDownloadDir(L"/home/u/云文件");
  EXPECT_EQ(GetSoftDownloadDir(), L"D:\\下载");
  EXPECT_EQ(GetFileDownloadDir(), L"/home/u/云文件");

  EXPECT_EQ(IsNewsNotRead(42), 1);
  SetNewsRead(42);
  EXPECT_EQ(IsNewsNotRead(42), 0);
  // A read mark is a key of its own, "new" plus the id, with the id as its value.
  EXPECT_EQ(ReadValue(folders.SystemIni(), L"NewsRead", L"new42"), L"42");

  SetCheckOption(true, L"delicon");
  EXPECT_EQ(GetCheckOption(L"delicon"), 1);
  EXPECT_EQ(ReadValue(folders.SystemIni(), L"check", L"delicon"), L"1");
  SetCheckOption(false, L"delicon");
  EXPECT_EQ(GetCheckOption(L"delicon"), 0);

  SetAutoLogin(true);
  EXPECT_TRUE(GetAutoLogin());
  SetAutoLogin(false);
  EXPECT_FALSE(GetAutoLogin());
  // Switching off stores "0" and keeps the key.
  EXPECT_EQ(ReadValue(folders.SystemIni(), L"LogInfo", L"AutoLogin"), L"0");
}

TEST(SystemIni, PushNewsIdIsZeroUnlessPositive) {
  struct Case {
    const char* stored;
    int id;
  };
  // The leading digits count, so "12x" gives 12, while text without a number, a negative number
  // and an absent key give 0.
  const Case cases[] = {{"PushNewID=31", 31}, {"PushNewID=-4", 0}, {"PushNewID=0", 0}, {"PushNewID=abc", 0}, {"", 0},
                        {"PushNewID=12x", 12}};
  for (const Case& c : cases) {
    DataFolders folders;
    qxtest::WriteFileBytes(folders.SystemIni(), std::string("[News]\r\n") + c.stored + "\r\n");
    EXPECT_EQ(GetPushNewsId(), c.id) << c.stored;
  }
  DataFolders folders;
  qxtest::WriteFileBytes(folders.SystemIni(), "");
  SetPushNewsId(77);
  EXPECT_EQ(GetPushNewsId(), 77);
}

TEST(SystemIni, NumberReadersTakeTheLeadingNumber) {
  struct Case {
    const char* stored;  // the value text, or nullptr for no key
    // The option getter returns the number as stored, so "-1" stays -1, while the close mode is
    // true for a value other than zero.
    int check;
    bool closeToTray;
  };
  const Case cases[] = {
      {"1", 1, true},    {"0", 0, false}, {"7", 7, true},   {"12x", 12, true},
      {"abc", 0, false}, {"", 0, false},  {"-1", -1, true}, {nullptr, 0, false},
  };
  for (const Case& c : cases) {
    DataFolders folders;
    std::string file = "[check]\r\n[CloseMode]\r\n";
    if (c.stored) {
      // The same text goes into both sections, so that one table covers both readers.
      file = std::string("[check]\r\ndelicon=") + c.stored + "\r\n[CloseMode]\r\nKey=" + c.stored + "\r\n";
    }
    qxtest::WriteFileBytes(folders.SystemIni(), file);
    const char* label = c.stored ? c.stored : "(no key)";
    EXPECT_EQ(GetCheckOption(L"delicon"), c.check) << label;
    EXPECT_EQ(GetCloseMode(), c.closeToTray) << label;
  }
}

TEST(SystemIni, NewsWithAnEmptyReadMarkIsNotRead) {
  DataFolders folders;
  qxtest::WriteFileBytes(folders.SystemIni(), "[NewsRead]\r\nnew5=\r\nnew6=6\r\n");
  EXPECT_EQ(IsNewsNotRead(5), 1);  // an empty value counts as missing
  EXPECT_EQ(IsNewsNotRead(6), 0);
  EXPECT_EQ(IsNewsNotRead(7), 1);
}

// The value is compared as text and not as a number: "01" is off although it equals 1. In the
// quoted case the profile functions strip the quotes but keep the blank inside, so the text
// differs from "1".
TEST(SystemIni, AutoLoginOnlyForExactlyOne) {
  struct Case {
    const char* stored;
    bool on;
  };
  const Case cases[] = {
      {"AutoLogin=1", true},
      {"AutoLogin=\" 1\"", false},  // the quotes keep the blank
      {"AutoLogin= 1", true},       // blanks around a value are trimmed by the profile functions
      {"AutoLogin=true", false},
      {"AutoLogin=01", false},
      {"AutoLogin=0", false},
      {"AutoLogin=", false},
      {"", false},
  };
  for (const Case& c : cases) {
    DataFolders folders;
    qxtest::WriteFileBytes(folders.SystemIni(), std::string("[LogInfo]\r\n") + c.stored + "\r\n");
    EXPECT_EQ(GetAutoLogin(), c.on) << c.stored;
  }
}

TEST(MsgsIni, IntervalsAreSecondsInMilliseconds) {
  struct Case {
    const char* stored;  // the value text, or nullptr for no key
    int milliseconds;
  };
  // Seconds are multiplied by 1000 and have to fit an int. The largest whole number of seconds
  // that does is 2147483, hence the cap of 2147483000; negative and non-numeric values give 0.
  const Case cases[] = {
      {"30", 30000},
      {nullptr, 0},
      {"12abc", 12000},
      {"abc", 0},
      {"-5", 0},
      {"", 0},
      {"99999999999", 2147483000},  // capped, never an overflow
  };
  for (const Case& c : cases) {
    DataFolders folders;
    std::string option = "[Option]\r\n", push = "[AutoPushTime]\r\n";
    if (c.stored) {
      option += std::string("GetNewTime=") + c.stored + "\r\n";
      push += std::string("time=") + c.stored + "\r\n";
    }
    qxtest::WriteFileBytes(folders.MsgsIni(), option + push);
    const char* label = c.stored ? c.stored : "(no key)";
    EXPECT_EQ(GetNewsPollInterval(), c.milliseconds) << label;
    EXPECT_EQ(GetAutoPushTime(), c.milliseconds) << label;
  }
  // A missing file must give the same 0 as a missing key.
  DataFolders noFile;
  EXPECT_EQ(GetNewsPollInterval(), 0);
  EXPECT_EQ(GetAutoPushTime(), 0);
}

// Two kinds of absence differ here: with no file the text stays empty, but with a file lacking the
// key the getter returns the word "error". A caller has to handle both.
TEST(MsgsIni, TextsPassMissingKeysThroughAsError) {
  DataFolders folders;
  EXPECT_EQ(GetMsgsIniPath(), CString(folders.ProgramFolder().wstring()) + L"\\SoftInfo\\msgs.ini");
  EXPECT_EQ(GetPushDownUrl(), L"");  // no file: untouched empty text

  qxtest::WriteFileBytes(folders.MsgsIni(),
                         "[PushUrl]\r\nDownUrl=http://dl.example.test/index.zip\r\n"
                         "[QQUrl]\r\nclientid=1001\r\ncallbackUrl=http://cb.example.test/qq\r\n"
                         "[DownLoadExt]\r\nUrlMode=.exe|.msi\r\n");
  EXPECT_EQ(GetPushDownUrl(), L"http://dl.example.test/index.zip");
  EXPECT_EQ(GetPushStartHtml(), L"error");
  EXPECT_EQ(GetQQClientId(), L"1001");
  EXPECT_EQ(GetQQCallbackUrl(), L"http://cb.example.test/qq");
  CString urlMode, exeMode;
  GetDownLoadExtModes(urlMode, exeMode);
  EXPECT_EQ(urlMode, L".exe|.msi");
  // Only one of the two keys is in the file, which shows that the outputs are filled
  // independently.
  EXPECT_EQ(exeMode, L"error");
}

TEST(SettingsLock, GuardIsRecursiveAndAcceptsNull) {
  { CQXRITICAL_SECTION_Lock none(nullptr); }
  // The lock is set up before the guards below enter it.
  InitSettingsLock();
  CQXRITICAL_SECTION_Lock outer(GetSettingsLock());
  // Taking it a second time on the same thread would hang here if the lock were not recursive.
  CQXRITICAL_SECTION_Lock inner(GetSettingsLock());
  DataFolders folders;
  qxtest::WriteFileBytes(folders.SystemIni(), "");
  AddUnreadNewsId(1);  // takes the lock again on this thread
  EXPECT_EQ(GetUnreadNewsIds(), L"1");
  // Both guards are still in scope, so they leave the lock only after this call, when the function
  // ends.
  DeleteSettingsLock();
  EXPECT_EQ(IsUnreadNewsId(1), 1);  // the lock outlives its deletion for late callers
}

}  // namespace
