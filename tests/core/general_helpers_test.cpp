/*
 * Pins down the general helpers with tables of inputs and expected results: splitting text, taking
 * paths apart, formatting a speed, converting between wide text and GBK, reading JSON strings, and
 * building the time text and the program and data folders. The table tests walk a local Case array
 * and print the input that failed. Several output strings start out stale, to show that the helper
 * sets them even when it fails. The folder tests run under a temporary home, and the one that
 * overrides the program folder clears the override before it ends.
 */
#include "core/general_helpers.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <unistd.h>

#include <climits>
#include <cwchar>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/temp_home.h"

namespace {

// Splits text and returns the pieces in a form that gtest can compare and print. The array already
// holds an entry, so each expected result also shows that SplitString empties the array first.
std::vector<std::wstring> Pieces(const wchar_t* text, const wchar_t* separator) {
  CStringArray array;
  array.Add(L"left over from before");
  SplitString(text, separator, array);
  std::vector<std::wstring> out;
  for (const CString& piece : array) out.push_back(piece.str());
  return out;
}

TEST(SplitString, PiecesBetweenSeparators) {
  struct Case {
    const wchar_t* text;
    const wchar_t* separator;
    std::vector<std::wstring> pieces;
  };
  const Case cases[] = {
      {L"a,,b,", L",", {L"a", L"", L"b"}},  // empty middle piece, no empty last piece
      {L"", L",", {L""}},                   // one empty piece
      {L"abc", L",", {L"abc"}},             // no separator: the whole text
      {L",a", L",", {L"", L"a"}},           // leading separator: empty first piece
      {L"5|7|9", L"|", {L"5", L"7", L"9"}},
      {L"1##|||##x##|||##y", L"##|||##", {L"1", L"x", L"y"}},  // a separator of several characters
  };
  for (const Case& c : cases) EXPECT_EQ(Pieces(c.text, c.separator), c.pieces) << c.text;
}

TEST(PathPieces, BaseNameDirAndExtension) {
  struct Case {
    const wchar_t* path;
    const wchar_t* dir;
    const wchar_t* baseName;
    int extensionResult;
    const wchar_t* extension;
  };
  // The last slash or backslash, whichever comes later, ends the folder part and stays in it. The
  // last dot after that splits the name, so a.b.exe gives a.b and exe. Without a dot, base name
  // and extension are both empty and the result is 0, so setup has no base name at all. A closing
  // dot still counts: "name." gives the result 1 with an empty extension.
  const Case cases[] = {
      {L"C:\\soft\\a.b.exe", L"C:\\soft\\", L"a.b", 1, L"exe"},
      {L"C:\\soft\\setup", L"C:\\soft\\", L"", 0, L""},  // no dot in the last piece
      {L"/opt/qx/QXDeskhive_Wnd", L"/opt/qx/", L"", 0, L""},
      {L"/opt/qx\\SoftInfo\\msgs.ini", L"/opt/qx\\SoftInfo\\", L"msgs", 1, L"ini"},
      {L"http://www.example.com/download/setup", L"http://www.example.com/download/", L"", 0, L""},
      {L"D:\\v1.2\\setup", L"D:\\v1.2\\", L"", 0, L""},  // a dot in a folder name is no extension
      {L"name.", L"", L"name", 1, L""},
      {L"plain", L"", L"", 0, L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetFileDir(c.path), c.dir) << c.path;
    EXPECT_EQ(GetFileBaseName(c.path), c.baseName) << c.path;
    CString ext = L"stale";
    EXPECT_EQ(GetFileExtension(ext, c.path), c.extensionResult) << c.path;
    EXPECT_EQ(ext, c.extension) << c.path;
  }
}

TEST(FormatSpeed, SwitchesToMegabytesAbove1000KilobytesPerSecond) {
  struct Case {
    LONGLONG bytes;
    LONGLONG milliseconds;
    const wchar_t* text;
  };
  // The value is kilobytes of 1024 bytes per second, and above 1000 it is divided by 1024 once
  // more. 1025024 bytes in 1000 ms are 1001 KB/s, which is 0.98 MB/s and is shown as 1.0 M/S. With
  // a time of 0 or less, 1024 bytes count as 1 KB in 0.01 s, hence 100.0 K/S.
  const Case cases[] = {
      {1024000, 1000, L"1000.0 K/S"},  // exactly 1000 KB/s stays in K/S
      {1025024, 1000, L"1.0 M/S"},     // 1001 KB/s
      {512, 500, L"1.0 K/S"},          // under a second
      {1024, 0, L"100.0 K/S"},         // no time counts as 10 ms
      {1024, -5, L"100.0 K/S"},       {0, 1000, L"0.0 K/S"}, {10LL * 1024 * 1024 * 1024, 1000, L"10240.0 M/S"},
  };
  for (const Case& c : cases) {
    CString text;
    EXPECT_EQ(FormatSpeed(text, c.bytes, c.milliseconds), 1);
    EXPECT_EQ(text, c.text) << c.bytes << " bytes in " << c.milliseconds << " ms";
  }
}

TEST(TextConversion, AnsiIsGbkAndAnUnmappableCharacterBecomesAQuestionMark) {
  // The conversion helpers return a new array that belongs to the caller, who has to release it
  // with delete[].
  wchar_t* wide = AnsiToWide("\xD6\xD0\xCE\xC4 ok");  // 中文 ok in GBK
  EXPECT_STREQ(wide, L"中文 ok");
  delete[] wide;

  char* ansi = WideToAnsi(L"中文 ok");
  EXPECT_STREQ(ansi, "\xD6\xD0\xCE\xC4 ok");
  delete[] ansi;

  // A character without a GBK form becomes '?', never an overrun of the 2 x length + 2 buffer.
  char* unmappable = WideToAnsi(L"\U0001F600\U0001F600");
  // wchar_t has 32 bits on Linux, so each of the two characters is a single element and gives one
  // question mark, not two as a surrogate pair might.
  EXPECT_STREQ(unmappable, "??");
  delete[] unmappable;

  wchar_t* copy = DupWideString(L"路径");
  EXPECT_STREQ(copy, L"路径");
  delete[] copy;

  // A null input still yields an allocated empty string, so callers can use and delete the result
  // without a special case.
  wchar_t* empty = AnsiToWide(nullptr);
  EXPECT_STREQ(empty, L"");
  delete[] empty;
}

TEST(JsonText, OnlyStringsAreRead) {
  Json::Value object(Json::objectValue);
  // The string holds GBK bytes, not UTF-8, and the helper converts them on reading.
  object["name"] = std::string("\xD6\xD0\xCE\xC4");
  object["number"] = 12;
  object["list"] = Json::Value(Json::arrayValue);

  EXPECT_EQ(JsonValueToCString(object["name"]), L"中文");
  EXPECT_EQ(JsonValueToCString(object["number"]), L"");
  EXPECT_EQ(JsonValueToCString(object), L"");

  struct Case {
    const char* key;
    int result;
    const wchar_t* text;
  };
  // A missing key is a success with empty text, while a key that holds another type is a failure.
  // Both replace the stale text, so only the result tells them apart.
  const Case cases[] = {
      {"name", 1, L"中文"},
      {"missing", 1, L""},
      {"number", 0, L""},  // a number is not taken as its text
      {"list", 0, L""},
  };
  for (const Case& c : cases) {
    CString text = L"stale";
    EXPECT_EQ(GetJsonStringMember(object, text, c.key), c.result) << c.key;
    EXPECT_EQ(text, c.text) << c.key;
  }
  // Another type in place of the object fails instead of throwing.
  CString text;
  EXPECT_EQ(GetJsonStringMember(Json::Value(Json::arrayValue), text, "name"), 0);
  EXPECT_EQ(GetJsonStringMember(Json::Value("text"), text, "name"), 0);
}

TEST(CurrentTimeText, IsZeroPaddedDateAndTime) {
  std::wstring text = GetCurrentTimeText().str();
  // The pattern checks shape and zero padding, not the calendar; day 39 would pass. Copying the
  // wide text character by character into a narrow string works because the expected text is plain
  // ASCII.
  EXPECT_TRUE(std::regex_match(std::string(text.begin(), text.end()),
                               std::regex(R"(20\d\d-(0[1-9]|1[0-2])-[0-3]\d [0-2]\d:[0-5]\d:[0-5]\d)")))
      << std::string(text.begin(), text.end());
}

TEST(Folders, ProgramFolderAndDataRoot) {
  qxtest::TempHome home;
  char self[PATH_MAX] = {};
  // readlink returns a length and writes no terminator, so the string below is built from that
  // length.
  ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  ASSERT_GT(length, 0);
  std::filesystem::path exe(std::string(self, static_cast<size_t>(length)));
  // The slashes inside the path stay as the system gives them; only the closing separator is a
  // backslash.
  std::wstring expected = exe.parent_path().wstring() + L"\\";
  EXPECT_EQ(GetAppDir(), expected.c_str());

  EXPECT_EQ(GetUserDataDir(), (home.Documents().wstring() + L"\\Tovrek Files\\").c_str());

  // The slash at the end of the override is replaced by a backslash, not followed by one.
  SetAppDirOverride(L"/tmp/elsewhere/");
  EXPECT_EQ(GetAppDir(), L"/tmp/elsewhere\\");
  // An empty override brings back the real program folder, which also keeps the setting from
  // reaching later tests in the same process.
  SetAppDirOverride(CString());
  EXPECT_EQ(GetAppDir(), expected.c_str());
}

TEST(Folders, TheDataRootIsNamedAsItIsLookedUpWithoutMakingTheDocumentsFolder) {
  qxtest::TempHome home;
  struct Case {
    const char* named;   // in user-dirs.dirs, after $HOME/
    const char* folder;  // the documents folder that is made
  };
  // The last case passes through two layers of escapes. The C++ literal puts back\\slash into the
  // file, where the doubled backslash stands for one, and that one then acts as a folder
  // separator, so the folder made is back/slash.
  for (const Case& c : {Case{"Documents", "Documents"}, Case{"文档", "文档"}, Case{"trailing/", "trailing"},
                        Case{"back\\\\slash", "back/slash"}}) {
    qxtest::WriteFileBytes(home.path() / ".config" / "user-dirs.dirs",
                           std::string("XDG_DOCUMENTS_DIR=\"$HOME/") + c.named + "\"\n");
    const std::filesystem::path folder = home.path() / c.folder;
    std::filesystem::remove_all(folder);
    // The name has to be taken before GetUserDataDir runs, because that call creates the documents
    // folder and would hide a folder made by naming alone.
    const CString named = NameUserDataDir();
    EXPECT_FALSE(std::filesystem::exists(folder)) << c.named;
    EXPECT_EQ(named, GetUserDataDir()) << c.named;  // which makes it
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << c.named;
  }
}

}  // namespace
