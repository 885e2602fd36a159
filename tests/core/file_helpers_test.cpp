/*
 * Runs the file helpers against real files in a temporary folder: reading one INI value, reading
 * and writing whole text files, and testing whether a file exists and may be read or written. The
 * tests put raw bytes on disk with qxtest::WriteFileBytes, so the encoding is fixed by the test
 * and not by a helper. Paths then go through Wide into the helper, and both the return value and
 * the resulting string or file content are checked.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/general_helpers.h"
#include "tests/support/temp_home.h"

namespace {

CString Wide(const std::filesystem::path& p) { return CString(p.wstring()); }

TEST(ReadIniString, MissingFileMissingKeyEmptyValue) {
  qxtest::TempDir dir;
  std::filesystem::path ini = dir.path() / "SoftInfo" / "test.ini";
  qxtest::WriteFileBytes(ini, "[Url]\r\nhost=example.test\r\nport=\r\n[Name]\r\ntext=\xD6\xD0\xCE\xC4\r\n");

  struct Case {
    CString path;
    const wchar_t* section;
    const wchar_t* key;
    int result;
    const wchar_t* value;
  };
  // Four different failures share the result 0, and only the output string tells them apart. A
  // path that is no settings file leaves the caller's string alone, a missing section or key sets
  // it to "error", and a key with nothing after its equals sign gives an empty string. Section and
  // key are matched without regard to case, so url/HOST finds host under [Url].
  const Case cases[] = {
      {Wide(dir.path() / "missing.ini"), L"Url", L"host", 0, L"untouched"},
      {Wide(dir.path()), L"Url", L"host", 0, L"untouched"},  // a folder is no settings file
      {Wide(ini), L"Url", L"nokey", 0, L"error"},
      {Wide(ini), L"NoSection", L"host", 0, L"error"},
      {Wide(ini), L"Url", L"port", 0, L""},
      {Wide(ini), L"Url", L"host", 1, L"example.test"},
      {Wide(ini), L"url", L"HOST", 1, L"example.test"},
      {Wide(ini), L"Name", L"text", 1, L"中文"},
      // Paths are built with backslashes; the file layer maps them.
      {Wide(dir.path()) + L"\\SoftInfo\\test.ini", L"Url", L"host", 1, L"example.test"},
  };
  for (const Case& c : cases) {
    // Set again for each case, so finding this text afterwards proves that the helper did not
    // write to the string.
    CString value = L"untouched";
    EXPECT_EQ(ReadIniString(c.section, c.path, value, c.key), c.result) << c.section << "/" << c.key;
    EXPECT_EQ(value, c.value) << c.section << "/" << c.key;
  }
}

TEST(ReadIniString, CutsLongValuesTo999Characters) {
  qxtest::TempDir dir;
  std::filesystem::path ini = dir.path() / "long.ini";
  qxtest::WriteFileBytes(ini, "[S]\r\nk=" + std::string(1500, 'x') + "\r\n");
  CString value;
  // The cut is silent: 1500 characters go in, 999 come out, and the result is still 1.
  EXPECT_EQ(ReadIniString(L"S", Wide(ini), value, L"k"), 1);
  EXPECT_EQ(value.GetLength(), 999);
}

TEST(TextFiles, Utf16WithMarkOtherwiseGbk) {
  qxtest::TempDir dir;
  std::filesystem::path utf16 = dir.path() / "utf16.txt";
  std::filesystem::path gbk = dir.path() / "gbk.txt";
  std::filesystem::path empty = dir.path() / "empty.txt";
  // The explicit length keeps the final zero byte, where a plain C string would end after seven
  // bytes. The bytes are the mark FF FE, then 4E2D, 6587 and 0061 with the low byte first. The
  // literal is split because "a" would otherwise be read as one more hex digit of \x65.
  qxtest::WriteFileBytes(utf16, std::string("\xFF\xFE\x2D\x4E\x87\x65"
                                            "a\0",
                                            8));  // 中文a
  qxtest::WriteFileBytes(gbk,
                         "\xD6\xD0\xCE\xC4"
                         "a");
  qxtest::WriteFileBytes(empty, "");

  CString text;
  ASSERT_TRUE(ReadTextFile(Wide(utf16), text));
  EXPECT_EQ(text, L"中文a");
  ASSERT_TRUE(ReadTextFile(Wide(gbk), text));
  EXPECT_EQ(text, L"中文a");
  // An empty file is a successful read that clears the string, so the old text must be gone.
  text = L"stale";
  ASSERT_TRUE(ReadTextFile(Wide(empty), text));
  EXPECT_EQ(text, L"");
  EXPECT_FALSE(ReadTextFile(Wide(dir.path() / "missing.txt"), text));
}

TEST(TextFiles, WriteReplacesWithGbkBytes) {
  qxtest::TempDir dir;
  std::filesystem::path file = dir.path() / "out.xml";
  // The old content is 32 bytes and the new one 11, so any tail left behind would show in the
  // comparison below.
  qxtest::WriteFileBytes(file, "an older and much longer content");
  EXPECT_EQ(WriteTextFile(Wide(file), L"<a>中文</a>"), 1);
  EXPECT_EQ(qxtest::ReadFileBytes(file), "<a>\xD6\xD0\xCE\xC4</a>");

  // A file that cannot be created is a failure, and nothing appears.
  EXPECT_EQ(WriteTextFile(Wide(dir.path() / "no-such-folder" / "out.xml"), L"x"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "no-such-folder"));
}

TEST(FileTests, FoldersAreNotFilesAndModesCount) {
  qxtest::TempDir dir;
  std::filesystem::path file = dir.path() / "file.bin";
  qxtest::WriteFileBytes(file, "x");
  EXPECT_TRUE(IsExistingFile(Wide(file)));
  EXPECT_TRUE(IsFileReadable(Wide(file)));
  EXPECT_TRUE(IsFileWritable(Wide(file)));
  EXPECT_FALSE(IsExistingFile(Wide(dir.path())));
  EXPECT_FALSE(IsFileReadable(Wide(dir.path())));
  EXPECT_FALSE(IsExistingFile(Wide(dir.path() / "missing")));
  EXPECT_FALSE(IsFileWritable(Wide(dir.path() / "missing")));

  if (geteuid() != 0) {  // root may write anything
    chmod(file.c_str(), 0444);
    EXPECT_TRUE(IsFileReadable(Wide(file)));
    EXPECT_FALSE(IsFileWritable(Wide(file)));
  }
}

}  // namespace
