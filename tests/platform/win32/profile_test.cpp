/*
 * Tests the Win32 INI-file calls for reading strings, integers and name lists, and for changing or
 * deleting entries. The fixture gives a test its own folder, and File() puts exact bytes into
 * SoftInfo/System.ini there; a test then checks the returned values, the bytes left on disk, or
 * both. Two tables of cases drive the parameterised read and write tests. The failure and
 * flush-count tests install a file fault hook that is shared by the whole process, so they must
 * set it back to nullptr before they end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "tests/support/temp_home.h"
#include "win32/codepage.h"
#include "win32/error.h"
#include "win32/files.h"
#include "win32/profile.h"

namespace fs = std::filesystem;
using qxtest::ReadFileBytes;
using qxtest::WriteFileBytes;

namespace {

// The temporary string lives until the end of the full call expression, so Wide(ini).c_str() can
// be passed straight to a call. Keep the string in a variable when the pointer is needed for
// longer.
std::wstring Wide(const fs::path& p) { return win32::FromSystemPath(p.string()); }

// The value as the program's settings reader gets it: default "error", 1000 characters.
std::wstring Read(const fs::path& ini, const wchar_t* section, const wchar_t* key, DWORD size = 1000) {
  // In a zeroed buffer a result without its terminating NUL would still look right; the '#' filler
  // lets the length check notice it.
  std::vector<wchar_t> buffer(size, L'#');
  DWORD n = GetPrivateProfileStringW(section, key, L"error", buffer.data(), size, Wide(ini).c_str());
  // The returned count leaves out the terminating NUL.
  EXPECT_EQ(n, std::wcslen(buffer.data()));
  return std::wstring(buffer.data(), n);
}

// FF FE is the byte order mark of little-endian UTF-16; it is what tells such a file from an ANSI
// one.
std::string Utf16(const std::wstring& text) { return "\xFF\xFE" + win32::WideToUtf16Le(text); }

// GoogleTest builds a new fixture object for each test, so tests share no folder and no settings
// file.
class ProfileTest : public ::testing::Test {
 protected:
  // The path is the same on each call, so a test has one System.ini; tests that need another file
  // name it themselves.
  fs::path File(const std::string& bytes) {
    fs::path p = dir_.path() / "SoftInfo" / "System.ini";
    WriteFileBytes(p, bytes);
    return p;
  }
  // Names in the folder other than the settings file: temporary files left behind.
  std::vector<std::string> Leftovers() const {
    // directory_iterator throws if SoftInfo does not exist, so File() has to be called first.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path() / "SoftInfo"))
      if (e.path().filename() != "System.ini") names.push_back(e.path().filename().string());
    return names;
  }
  qxtest::TempDir dir_;
};

// One row of the read table. `file` holds raw bytes and may contain NULs; `what` is printed when
// the row fails.
struct ReadCase {
  const char* what;
  std::string file;
  const wchar_t* section;
  const wchar_t* key;
  std::wstring expected;
};

class ProfileReadTest : public ProfileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ProfileReadTest, ReadsLikeWindows) {
  const ReadCase& c = GetParam();
  // Read passes "error" as the default, so a key that is missing gives L"error" while a key that
  // is present but empty gives L"".
  EXPECT_EQ(Read(File(c.file), c.section, c.key), c.expected) << c.what;
}

// In the row with the GBK trail byte, 0x81 and the first ']' (0x5D) form one character, so the
// header ends at the second ']'; a search byte by byte would cut the name short. The last row
// passes its length because it contains NULs, at which a plain literal would end: the 25 bytes run
// from the first \x00 to the final \x81. Update that number when the text changes.
INSTANTIATE_TEST_SUITE_P(
    Rules, ProfileReadTest,
    ::testing::Values(
        ReadCase{"names match without case", "[Url]\r\nHost=a.example\r\n", L"url", L"HOST", L"a.example"},
        ReadCase{"names and values are trimmed", "[ Url ]\r\n \thost \t=  a b \t\r\n", L"Url", L"host", L"a b"},
        ReadCase{"the caller's names are trimmed too", "[Url]\r\nhost=a\r\n", L" Url ", L" host ", L"a"},
        ReadCase{"double quotes go", "[s]\r\nk=\"x y\"\r\n", L"s", L"k", L"x y"},
        ReadCase{"single quotes go", "[s]\r\nk='x'\r\n", L"s", L"k", L"x"},
        ReadCase{"quoted blanks stay", "[LogInfo]\r\nAutoLogin=\" 1\"\r\n", L"LogInfo", L"AutoLogin", L" 1"},
        ReadCase{"an unquoted blank is trimmed", "[LogInfo]\r\nAutoLogin= 1\r\n", L"LogInfo", L"AutoLogin", L"1"},
        ReadCase{"only one pair of quotes goes", "[s]\r\nk=\"\"x\"\"\r\n", L"s", L"k", L"\"x\""},
        ReadCase{"mismatched quotes stay", "[s]\r\nk=\"x'\r\n", L"s", L"k", L"\"x'"},
        ReadCase{"a lone quote stays", "[s]\r\nk=\"\r\n", L"s", L"k", L"\""},
        ReadCase{"the first duplicate key wins", "[s]\r\nk=1\r\nK=2\r\n", L"s", L"k", L"1"},
        ReadCase{"the first duplicate section wins", "[s]\r\nk=1\r\n[S]\r\nk=2\r\n", L"s", L"k", L"1"},
        ReadCase{"present and empty is empty", "[s]\r\nk=\r\n", L"s", L"k", L""},
        ReadCase{"quoted empty is empty", "[s]\r\nk=\"\"\r\n", L"s", L"k", L""},
        ReadCase{"a missing key gives the default", "[s]\r\nother=1\r\n", L"s", L"k", L"error"},
        ReadCase{"a missing section gives the default", "[t]\r\nk=1\r\n", L"s", L"k", L"error"},
        ReadCase{"keys of the next section are not ours", "[s]\r\n[t]\r\nk=1\r\n", L"s", L"k", L"error"},
        ReadCase{"keys before any section belong to none", "k=0\r\n[s]\r\nk=1\r\n", L"s", L"k", L"1"},
        ReadCase{"a comment is no key", "[s]\r\n;k=5\r\nk=6\r\n", L"s", L"k", L"6"},
        ReadCase{"'=' inside the value stays", "[s]\r\nk=a=b\r\n", L"s", L"k", L"a=b"},
        ReadCase{"LF line ends", "[s]\nk=v\n", L"s", L"k", L"v"},
        ReadCase{"no line end at the end", "[s]\r\nk=v", L"s", L"k", L"v"},
        ReadCase{"GBK values", "[s]\r\nname=\xD6\xD0\xCE\xC4\r\n", L"s", L"name", L"中文"},
        ReadCase{"a GBK trail byte that is ']'", "[\x81]\xB5\xDA]\r\nk=1\r\n", L"乚第", L"k", L"1"},
        ReadCase{"UTF-16LE with its mark", Utf16(L"[用户]\r\n名字=张三\r\n"), L"用户", L"名字", L"张三"},
        ReadCase{"UTF-8 with its mark", "\xEF\xBB\xBF[s]\r\nk=\xE4\xB8\xAD\r\n", L"s", L"k", L"中"},
        ReadCase{"binary junk around the key",
                 std::string("\x00\xFF\x80\r\n[s]\x00junk\r\n\xFE\xFE\r\nk=v\r\n\x81", 25), L"s", L"k", L"v"}));

TEST_F(ProfileTest, ValueIsCutToTheBuffer) {
  fs::path ini = File("[s]\r\nk=" + std::string(1500, 'x') + "\r\n");
  std::wstring value = Read(ini, L"s", L"k");
  // A buffer of 1000 holds 999 characters and the NUL.
  EXPECT_EQ(value.size(), 999u);
  EXPECT_EQ(value, std::wstring(999, L'x'));
  EXPECT_EQ(Read(ini, L"s", L"k", 4), L"xxx");
  // Size 3 leaves room for two characters, so "error" becomes "er".
  EXPECT_EQ(Read(ini, L"s", L"missing", 3), L"er");  // the default is cut the same way
}

TEST_F(ProfileTest, HugeLinesWithoutEndsAreHandled) {
  fs::path ini = File("[s]\r\nk=" + std::string(4 << 20, '\x81'));  // 4 MiB of a half GBK character
  EXPECT_EQ(Read(ini, L"s", L"k").size(), 999u);
  ASSERT_TRUE(WritePrivateProfileStringW(L"s", L"j", L"1", Wide(ini).c_str()));
  EXPECT_EQ(Read(ini, L"s", L"j"), L"1");
  // The sum is "[s]\r\n" (5), "k=" (2), the 4 MiB value, the line end added to the unfinished last
  // line (2) and "j=1\r\n" (5). The long value must therefore survive the edit byte for byte.
  EXPECT_EQ(ReadFileBytes(ini).size(), 5 + 2 + (4u << 20) + 2 + 5);
}

TEST_F(ProfileTest, MissingFileGivesTheDefaultWithoutTrailingBlanks) {
  wchar_t buffer[16];
  fs::path missing = dir_.path() / "none.ini";
  // "dflt  " loses its two trailing blanks, which leaves 4 characters.
  EXPECT_EQ(GetPrivateProfileStringW(L"s", L"k", L"dflt  ", buffer, 16, Wide(missing).c_str()), 4u);
  EXPECT_STREQ(buffer, L"dflt");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A null default counts as an empty one: the result is 0 and the buffer is still terminated.
  EXPECT_EQ(GetPrivateProfileStringW(L"s", L"k", nullptr, buffer, 16, Wide(missing).c_str()), 0u);
  EXPECT_STREQ(buffer, L"");
}

TEST_F(ProfileTest, BackslashPathsReachTheFile) {
  File("[s]\r\nk=v\r\n");
  // The path mixes both separators: the temporary folder comes with slashes, the rest with
  // backslashes.
  std::wstring path = Wide(dir_.path()) + L"\\SoftInfo\\System.ini";
  wchar_t buffer[8];
  EXPECT_EQ(GetPrivateProfileStringW(L"s", L"k", L"error", buffer, 8, path.c_str()), 1u);
  EXPECT_STREQ(buffer, L"v");
  EXPECT_TRUE(WritePrivateProfileStringW(L"s", L"k", L"w", path.c_str()));
  EXPECT_EQ(ReadFileBytes(dir_.path() / "SoftInfo" / "System.ini"), "[s]\r\nk=w\r\n");
}

TEST_F(ProfileTest, IntegersReadTheLeadingNumber) {
  // Reading stops at the first character that is no digit, so "12abc" gives 12. "abc" has no
  // digits and gives 0, while an empty or missing value gives the default, 7 here so that it
  // cannot be confused with 0.
  fs::path ini = File("[Option]\r\nGetNewTime=30\r\nneg=-5\r\nmixed=12abc\r\nempty=\r\nword=abc\r\n");
  std::wstring p = Wide(ini);
  EXPECT_EQ(GetPrivateProfileIntW(L"Option", L"GetNewTime", 7, p.c_str()), 30u);
  // The call returns an unsigned number: -5 arrives as 4294967291 and the cast turns it back.
  EXPECT_EQ(static_cast<int>(GetPrivateProfileIntW(L"Option", L"neg", 7, p.c_str())), -5);
  EXPECT_EQ(GetPrivateProfileIntW(L"Option", L"mixed", 7, p.c_str()), 12u);
  EXPECT_EQ(GetPrivateProfileIntW(L"Option", L"word", 7, p.c_str()), 0u);
  EXPECT_EQ(GetPrivateProfileIntW(L"Option", L"empty", 7, p.c_str()), 7u);
  EXPECT_EQ(GetPrivateProfileIntW(L"Option", L"missing", 7, p.c_str()), 7u);
}

TEST_F(ProfileTest, ListsSectionAndKeyNames) {
  fs::path ini = File("[One]\r\na=1\r\nB=2\r\nb=3\r\n[Two]\r\n[one]\r\nc=4\r\n");
  std::wstring p = Wide(ini);
  wchar_t buffer[32];
  DWORD n = GetPrivateProfileSectionNamesW(buffer, 32, p.c_str());
  // "[one]" repeats "[One]" without regard to case, so the section is listed once, in its first
  // spelling. n is 8 (two names of three letters, each with a NUL) and leaves out the NUL that
  // ends the list; n + 1 takes it in.
  EXPECT_EQ(std::wstring(buffer, n + 1), std::wstring(L"One\0Two\0\0", 9));
  // A null key asks for the key names. Only the first "[One]" counts, so c is not listed, and b is
  // dropped as a repeat of B.
  n = GetPrivateProfileStringW(L"one", nullptr, L"", buffer, 32, p.c_str());
  EXPECT_EQ(std::wstring(buffer, n + 1), std::wstring(L"a\0B\0\0", 5));
  // Too small: cut, ended by two NULs, size - 2.
  n = GetPrivateProfileSectionNamesW(buffer, 7, p.c_str());
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(std::wstring(buffer, 7), std::wstring(L"One\0T\0\0", 7));
}

// One row of the write table: the file's bytes before and after a single call. A null value
// deletes the key, and a null key deletes the section.
struct WriteCase {
  const char* what;
  std::string before;
  const wchar_t* section;
  const wchar_t* key;
  const wchar_t* value;
  std::string after;
};

class ProfileWriteTest : public ProfileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ProfileWriteTest, EditsInPlaceKeepingEveryOtherByte) {
  const WriteCase& c = GetParam();
  fs::path ini = File(c.before);
  EXPECT_TRUE(WritePrivateProfileStringW(c.section, c.key, c.value, Wide(ini).c_str())) << c.what;
  // Comparing bytes instead of parsed values also catches changes to line ends, encoding, comments
  // and blanks elsewhere in the file.
  EXPECT_EQ(ReadFileBytes(ini), c.after) << c.what;
  EXPECT_TRUE(Leftovers().empty()) << c.what;
}

// Holds what an edit could damage: a comment above the first section, an indented key with blanks
// around its '=', and a blank line and comment between two sections.
const std::string kCommented =
    "; settings of the box\r\n"
    "[LogInfo]\r\n"
    "  UserName = zhang \r\n"
    "AutoLogin=1\r\n"
    "\r\n"
    "; where downloads go\r\n"
    "[DownLoad]\r\n"
    "Key=D:\\soft\r\n";

// A changed line keeps its indentation and the key's spelling but loses the blanks around '=': "
// UserName = zhang " becomes "  UserName=li". A new key goes after the section's last key, ahead
// of the blank line and comment that lead to the next section. Deleting a section, however,
// removes everything up to the next header, so that blank line and comment go with it. New lines
// take the file's own line end, or CRLF if it has none yet.
INSTANTIATE_TEST_SUITE_P(
    Rules, ProfileWriteTest,
    ::testing::Values(
        WriteCase{"a value changes in place", kCommented, L"loginfo", L"autologin", L"0",
                  "; settings of the box\r\n[LogInfo]\r\n  UserName = zhang \r\nAutoLogin=0\r\n\r\n"
                  "; where downloads go\r\n[DownLoad]\r\nKey=D:\\soft\r\n"},
        WriteCase{"the key keeps its spelling and indentation", kCommented, L"LogInfo", L"username", L"li",
                  "; settings of the box\r\n[LogInfo]\r\n  UserName=li\r\nAutoLogin=1\r\n\r\n"
                  "; where downloads go\r\n[DownLoad]\r\nKey=D:\\soft\r\n"},
        WriteCase{"a missing key ends its section, before blank lines and comments", kCommented, L"LogInfo",
                  L"UserInfo", L"abc",
                  "; settings of the box\r\n[LogInfo]\r\n  UserName = zhang \r\nAutoLogin=1\r\nUserInfo=abc\r\n\r\n"
                  "; where downloads go\r\n[DownLoad]\r\nKey=D:\\soft\r\n"},
        WriteCase{"a missing section ends the file", kCommented, L"CloseMode", L"Key", L"1",
                  kCommented + "[CloseMode]\r\nKey=1\r\n"},
        WriteCase{"a key goes into an empty section", "[A]\r\n[B]\r\nk=1\r\n", L"A", L"x", L"y",
                  "[A]\r\nx=y\r\n[B]\r\nk=1\r\n"},
        WriteCase{"a last line without its end gets one", "[A]\r\nx=1", L"A", L"y", L"2", "[A]\r\nx=1\r\ny=2\r\n"},
        WriteCase{"a new section after a last line without its end", "[A]\r\nx=1", L"B", L"y", L"2",
                  "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
        WriteCase{"an LF file stays LF", "[A]\nx=1\n", L"A", L"y", L"2", "[A]\nx=1\ny=2\n"},
        WriteCase{"the changed last line keeps having no end", "[A]\r\nx=1", L"A", L"x", L"2", "[A]\r\nx=2"},
        WriteCase{"an empty file gets CRLF", "", L"News", L"PushNewID", L"12", "[News]\r\nPushNewID=12\r\n"},
        WriteCase{"values are written as given", "[A]\r\n", L"A", L"k", L"\" 1\"", "[A]\r\nk=\" 1\"\r\n"},
        WriteCase{"GBK stays GBK", "[A]\r\nk=\xD6\xD0\r\n", L"A", L"k", L"中文", "[A]\r\nk=\xD6\xD0\xCE\xC4\r\n"},
        WriteCase{"a null value deletes the key", kCommented, L"LogInfo", L"UserName", nullptr,
                  "; settings of the box\r\n[LogInfo]\r\nAutoLogin=1\r\n\r\n"
                  "; where downloads go\r\n[DownLoad]\r\nKey=D:\\soft\r\n"},
        WriteCase{"a null key deletes the section", kCommented, L"LOGINFO", nullptr, nullptr,
                  "; settings of the box\r\n[DownLoad]\r\nKey=D:\\soft\r\n"},
        WriteCase{"deleting what is not there changes nothing", kCommented, L"LogInfo", L"none", nullptr, kCommented}));

TEST_F(ProfileTest, MissingFileIsCreatedInAnsiWithCrlf) {
  fs::path ini = dir_.path() / "new.ini";
  ASSERT_TRUE(WritePrivateProfileStringW(L"用户", L"名字", L"张三", Wide(ini).c_str()));
  // The new file has no byte order mark; its bytes are read back through the ANSI code page.
  EXPECT_EQ(win32::AnsiToWide(ReadFileBytes(ini)), L"[用户]\r\n名字=张三\r\n");
  EXPECT_EQ(Read(ini, L"用户", L"名字"), L"张三");
}

TEST_F(ProfileTest, Utf16FilesStayUtf16) {
  fs::path ini = File(Utf16(L"; 注释\r\n[用户]\r\n名字=旧\r\n"));
  std::wstring p = Wide(ini);
  // Characters that GBK cannot hold survive in a UTF-16 file.
  ASSERT_TRUE(WritePrivateProfileStringW(L"用户", L"名字", L"新😀é", p.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(L"用户", L"城市", L"北京", p.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(L"其他", L"k", L"v", p.c_str()));
  // The three writes cover the three places an edit can land: an existing line, the end of a
  // section and the end of the file. The comment line at the top stays as it was.
  EXPECT_EQ(ReadFileBytes(ini), Utf16(L"; 注释\r\n[用户]\r\n名字=新😀é\r\n城市=北京\r\n[其他]\r\nk=v\r\n"));
  EXPECT_EQ(Read(ini, L"用户", L"名字"), L"新😀é");
}

TEST_F(ProfileTest, DamagedUtf16FilesStayReadable) {
  // A lone surrogate in one line and a stray last byte must not shift the rest of the file.
  std::string lone = win32::WideToUtf16Le(L"; x") + std::string("\x00\xD8", 2) + win32::WideToUtf16Le(L"y\r\n");
  // The bytes 00 D8 form the unit 0xD800, which needs a second half but is followed by 'y'. The
  // final 0x41 makes the number of bytes odd.
  fs::path ini = File("\xFF\xFE" + lone + win32::WideToUtf16Le(L"[s]\r\nk=v\r\n") + "\x41");
  EXPECT_EQ(Read(ini, L"s", L"k"), L"v");
  ASSERT_TRUE(WritePrivateProfileStringW(L"t", L"k2", L"w", Wide(ini).c_str()));
  EXPECT_EQ(Read(ini, L"t", L"k2"), L"w");
  EXPECT_EQ(Read(ini, L"s", L"k"), L"v");
  // The stray byte must stay last. Text added after it would start at an odd offset, and every
  // later unit would be misread.
  EXPECT_EQ(ReadFileBytes(ini).back(), '\x41');
}

TEST_F(ProfileTest, WriteThatChangesNothingLeavesTheFileAlone) {
  fs::path ini = File("[A]\r\nk=v\r\n");
  struct stat before {};
  ASSERT_EQ(stat(ini.c_str(), &before), 0);
  // The names differ from the file in case only, so they match and the value is already v.
  EXPECT_TRUE(WritePrivateProfileStringW(L"a", L"K", L"v", Wide(ini).c_str()));
  struct stat after {};
  ASSERT_EQ(stat(ini.c_str(), &after), 0);
  // A real write puts a new file in place of the old one by renaming, which changes the inode. The
  // same inode means that no replacement took place.
  EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(ProfileTest, LineBreaksCannotAddKeys) {
  fs::path ini = File("[NewInfo]\r\nUnReadNewID=5\r\n");
  std::wstring p = Wide(ini);
  // Written as given, this value would read back as a [LogInfo] section with AutoLogin=1. The call
  // refuses line breaks in values, section names and key names alike.
  EXPECT_FALSE(WritePrivateProfileStringW(L"DownLoad", L"Key", L"/tmp/x\r\n[LogInfo]\r\nAutoLogin=1", p.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(WritePrivateProfileStringW(L"A\nB", L"k", L"v", p.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringW(L"A", L"k\r", L"v", p.c_str()));
  EXPECT_EQ(ReadFileBytes(ini), "[NewInfo]\r\nUnReadNewID=5\r\n");
}

TEST_F(ProfileTest, FailedWritesKeepTheOldFileWhole) {
  const std::string original = "[A]\r\nk=" + std::string(5000, 'o') + "\r\n";
  fs::path ini = File(original);
  // Static, because the hook lambda has no captures and must still reach them. `failing` is set
  // before the first write, since comparing a std::string with a null pointer is undefined.
  static const char* failing = nullptr;
  static int failErrno = 0;
  // The hook is asked before a file step is done: 0 lets the step go on, any other number is taken
  // as its errno.
  win32::SetFileFaultHook([](const char* step) { return std::string(step) == failing ? failErrno : 0; });
  struct Step {
    const char* step;
    int err;
    DWORD code;
  };
  // One failure for each stage of a replacement: writing the new content, flushing it and renaming
  // it over the old file. Whatever the stage, the old file must stay whole and the temporary file
  // must be gone.
  for (Step s : {Step{"write", ENOSPC, ERROR_DISK_FULL}, Step{"sync", EIO, ERROR_READ_FAULT},
                 Step{"rename", EACCES, ERROR_ACCESS_DENIED}}) {
    failing = s.step;
    failErrno = s.err;
    EXPECT_FALSE(WritePrivateProfileStringW(L"A", L"k", L"new", Wide(ini).c_str())) << s.step;
    EXPECT_EQ(GetLastError(), s.code) << s.step;
    EXPECT_EQ(ReadFileBytes(ini), original) << s.step;
    EXPECT_TRUE(Leftovers().empty()) << s.step;
  }
  // Without this reset, writes in later tests would fail as well. The write that follows shows
  // that the failed attempts left nothing in the way.
  win32::SetFileFaultHook(nullptr);
  EXPECT_TRUE(WritePrivateProfileStringW(L"A", L"k", L"new", Wide(ini).c_str()));
  EXPECT_EQ(ReadFileBytes(ini), "[A]\r\nk=new\r\n");
}

TEST_F(ProfileTest, WritesKeepPermissionsAndRespectReadOnly) {
  fs::path ini = File("[A]\r\nk=1\r\n");
  ASSERT_EQ(chmod(ini.c_str(), 0600), 0);
  ASSERT_TRUE(WritePrivateProfileStringW(L"A", L"k", L"2", Wide(ini).c_str()));
  struct stat st {};
  ASSERT_EQ(stat(ini.c_str(), &st), 0);
  // The replacement is a new file, so the old mode has to be carried over to it. The mask drops
  // the file type bits from st_mode.
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  ASSERT_TRUE(SetFileAttributesW(Wide(ini).c_str(), FILE_ATTRIBUTE_READONLY));
  // Renaming over a file needs write access to its folder, not to the file, so a read-only file
  // would not stop the replacement by itself; the call has to check for it.
  EXPECT_FALSE(WritePrivateProfileStringW(L"A", L"k", L"3", Wide(ini).c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(ReadFileBytes(ini), "[A]\r\nk=2\r\n");
}

TEST_F(ProfileTest, WritingIntoAMissingFolderFails) {
  fs::path ini = dir_.path() / "no" / "such.ini";
  EXPECT_FALSE(WritePrivateProfileStringW(L"A", L"k", L"v", Wide(ini).c_str()));
  // The folder is what is missing, hence ERROR_PATH_NOT_FOUND; reading a missing file in an
  // existing folder gives ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(fs::exists(ini));
}

TEST_F(ProfileTest, ConcurrentWritersLoseNoUpdate) {
  fs::path ini = File("[NewsRead]\r\n");
  const std::wstring p = Wide(ini);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // p is captured by reference, which holds because the threads are joined before it goes out of
    // scope.
    threads.emplace_back([t, &p] {
      for (int i = 0; i < 25; ++i) {
        // No two threads use the same key: thread 2 at step 7 writes new207=207. A key that is
        // missing later was therefore lost when another writer replaced the file with an older
        // copy plus its own change.
        std::wstring key = L"new" + std::to_wstring(t * 100 + i);
        WritePrivateProfileStringW(L"NewsRead", key.c_str(), std::to_wstring(t * 100 + i).c_str(), p.c_str());
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 25; ++i) {
      std::wstring key = L"new" + std::to_wstring(t * 100 + i);
      EXPECT_EQ(Read(ini, L"NewsRead", key.c_str()), std::to_wstring(t * 100 + i));
    }
}

// An outside reader sees what we wrote: Python's configparser over the GBK and UTF-16 bytes.
TEST_F(ProfileTest, OutsideReaderAgrees) {
  if (std::system("python3 -c 'import configparser' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  // ansi.ini does not exist yet, so the first write creates it in the ANSI code page. The other
  // file starts with a UTF-16 mark and keeps that encoding.
  fs::path ansi = dir_.path() / "ansi.ini";
  fs::path utf16 = File(Utf16(L"[用户]\r\n"));
  for (const fs::path& ini : {ansi, utf16}) {
    ASSERT_TRUE(WritePrivateProfileStringW(L"用户", L"名字", L"张三", Wide(ini).c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(L"用户", L"城市", L"北京", Wide(ini).c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(L"LogInfo", L"AutoLogin", L"1", Wide(ini).c_str()));
  }
  fs::path script = dir_.path() / "read.py";
  WriteFileBytes(
      script,
      "import configparser, sys\n"
      "for path, enc in ((sys.argv[1], 'gbk'), (sys.argv[2], 'utf-16')):\n"
      "    c = configparser.ConfigParser()\n"
      "    c.read(path, encoding=enc)\n"
      "    ok = c['用户']['名字'] == '张三' and c['用户']['城市'] == '北京' and c['LogInfo']['AutoLogin'] == '1'\n"
      "    if not ok: sys.exit(1)\n");
  std::string command = "python3 " + script.string() + " " + ansi.string() + " " + utf16.string();
  // The script exits with 1 if any value differs, so 0 means that both files were decoded and
  // matched.
  EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace

namespace {

// Counts flushes to disk. A replacement flushes its new file once, so this is also the number of
// replacements.
std::atomic<int> g_flushes{0};
// Returning 0 lets each step go on, so the hook only observes.
int CountFlush(const char* step) {
  if (std::string(step) == "sync") ++g_flushes;
  return 0;
}

TEST_F(ProfileTest, SeveralValuesAreWrittenInOneReplacement) {
  fs::path ini = File("[DownLoad]\r\nKey=old\r\n[Other]\r\nx=1\r\n");
  const std::wstring path = Wide(ini);
  g_flushes = 0;
  win32::SetFileFaultHook(CountFlush);
  EXPECT_TRUE(
      win32::WriteProfileStrings(path.c_str(), {{L"DownLoad", L"Key", L"/a"}, {L"DownLoadFile", L"Key", L"/b"}}));
  // Two changes in two sections, one of them new, cost a single flush.
  EXPECT_EQ(g_flushes, 1);
  // One invalid change: none is made.
  EXPECT_FALSE(win32::WriteProfileStrings(path.c_str(), {{L"Other", L"x", L"2"}, {L"Other", L"y", L"a\r\nz=1"}}));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The bad second change is found before anything is written, so the count stays at 1 and x keeps
  // its old value, although the first change was valid.
  EXPECT_EQ(g_flushes, 1);
  win32::SetFileFaultHook(nullptr);
  EXPECT_EQ(ReadFileBytes(ini), "[DownLoad]\r\nKey=/a\r\n[Other]\r\nx=1\r\n[DownLoadFile]\r\nKey=/b\r\n");
}

}  // namespace
