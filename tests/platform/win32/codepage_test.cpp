#include <gtest/gtest.h>

#include <cstdlib>

#include "win32/windows.h"

TEST(CodePage, AnsiIsGbkWhateverTheLocale) {
  const std::string gbk = "\xD3\xC3\xBB\xA7";  // 用户
  EXPECT_EQ(win32::AnsiToWide(gbk), L"用户");
  EXPECT_EQ(win32::WideToAnsi(L"用户"), gbk);
  EXPECT_EQ(win32::WideToUtf8(L"用户"), "\xE7\x94\xA8\xE6\x88\xB7");
  EXPECT_EQ(win32::Utf8ToWide("\xE7\x94\xA8\xE6\x88\xB7"), L"用户");
}

TEST(CodePage, WindowsCallConventions) {
  // -1 counts the NUL; a zero output size asks for the size.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab", -1, nullptr, 0), 3);
  wchar_t out[8] = {};
  // With an explicit length no NUL is counted: two GBK bytes give one character.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xD3\xC3", 2, out, 8), 1);
  EXPECT_EQ(out[0], L'用');
  // A buffer that is too small returns 0, not the number of characters that would have fitted.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdef", 6, out, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  char narrow[8] = {};
  BOOL usedDefault = FALSE;
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"a€", -1, narrow, 8, nullptr, &usedDefault),
            3);  // € is the single byte 0x80 in code page 936
  EXPECT_FALSE(usedDefault);
  // The emoji is one wide character, so a length of 2 covers the whole text. GBK cannot hold it,
  // hence the ? and the flag.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"a\U0001F600", 2, narrow, 8, nullptr, &usedDefault), 2);
  EXPECT_TRUE(usedDefault);
  EXPECT_EQ(std::string(narrow, 2), "a?");
}

TEST(CodePage, BadInputIsReplacedNotFatal) {
  EXPECT_EQ(win32::AnsiToWide("a\xFF"), L"a\xFFFD");
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xC3", 1, nullptr, 0), 0);
  // The length 4 is given because the bytes contain a NUL. 28 75 is the low byte first, so 0x7528,
  // the character 用.
  EXPECT_EQ(win32::Utf16LeToWide(std::string("A\0\x28\x75", 4)), L"A用");
  EXPECT_EQ(win32::WideToUtf16Le(L"A用"), std::string("A\0\x28\x75", 4));
  EXPECT_EQ(win32::ToSystemPath(L"a\\b/c"), "a/b/c");
}

TEST(CodePage, DrivePathsNameFilesOfTheWinePrefix) {
  setenv("WINEPREFIX", "/tmp/prefix", 1);
  EXPECT_EQ(win32::ToSystemPath(L"C:\\Program Files (x86)\\A\\a.exe"),
            "/tmp/prefix/dosdevices/c:/Program Files (x86)/A/a.exe");
  // The drive letter is put in lower case, and slashes in either direction are accepted.
  EXPECT_EQ(win32::ToSystemPath(L"d:/x"), "/tmp/prefix/dosdevices/d:/x");
  EXPECT_EQ(win32::ToSystemPath(L"C:relative"), "C:relative") << "only a drive with its root";
  unsetenv("WINEPREFIX");
}

// Values that are no Unicode character (surrogates, beyond U+10FFFF) never pass through as text:
// each is replaced, in both directions and for every code page.
TEST(CodePage, NonCharactersAreReplacedInEveryDirection) {
  const std::wstring surrogate(1, static_cast<wchar_t>(0xD800));
  // This fits only because wchar_t has four bytes; 0x110000 is one past the last Unicode value.
  const std::wstring beyond(1, static_cast<wchar_t>(0x110000));
  const std::wstring negative(1, static_cast<wchar_t>(-1));
  for (const std::wstring& bad : {surrogate, beyond, negative}) {
    EXPECT_EQ(win32::WideToUtf8(L"a" + bad + L"b"), "a?b");
    EXPECT_EQ(win32::WideToAnsi(L"a" + bad + L"b"), "a?b");
    EXPECT_EQ(win32::WideToUtf16Le(L"a" + bad), std::string("a\0?\0", 4));
    BOOL usedDefault = FALSE;
    // Asking just for the size must set the flag as well.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, bad.c_str(), 1, nullptr, 0, nullptr, &usedDefault), 1);
    EXPECT_TRUE(usedDefault);
  }
  // ED A0 80 would decode to 0xD800, so each of its three bytes is replaced separately. The
  // literal is split because b would otherwise be read as part of the hex escape.
  EXPECT_EQ(win32::Utf8ToWide("a\xED\xA0\x80"
                              "b"),
            L"a\xFFFD\xFFFD\xFFFD"
            L"b");                                                                // an encoded surrogate
  EXPECT_EQ(win32::Utf8ToWide("\xF4\x90\x80\x80"), L"\xFFFD\xFFFD\xFFFD\xFFFD");  // beyond U+10FFFF
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xF4\x90\x80\x80", 4, nullptr, 0), 0);
  EXPECT_EQ(win32::Utf16LeToWide(std::string("\x00\xD8"
                                             "A\0",
                                             4)),
            L"\xFFFD"
            L"A");  // a lone surrogate
  // The units are 0xD83D and 0xDE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  EXPECT_EQ(win32::Utf16LeToWide(std::string("\x3D\xD8\x00\xDE", 4)), L"\U0001F600");
  EXPECT_EQ(win32::WideToUtf16Le(L"\U0001F600"), std::string("\x3D\xD8\x00\xDE", 4));
  EXPECT_EQ(win32::Utf8ToWide("\xF0\x9F\x98\x80"), L"\U0001F600");
  EXPECT_EQ(win32::WideToUtf8(L"\U0001F600"), "\xF0\x9F\x98\x80");
}
