/*
 * Checks the calls that tell where things are: the documents folder, the running program, the
 * temporary folder and the free space of a disk, and those that take path text apart. The
 * documents tests first make a TempHome, may then write a user-dirs.dirs file, and read the answer
 * back through PersonalFolder. Other tests compare the results with what the system itself
 * reports.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "tests/support/temp_home.h"
#include "win32/codepage.h"
#include "win32/error.h"
#include "win32/files.h"

namespace fs = std::filesystem;

namespace {

std::wstring Wide(const fs::path& p) { return win32::FromSystemPath(p.string()); }

// Asks both shell calls and expects one answer from them. The checks are EXPECT ones because
// gtest's ASSERT macros cannot be used in a function that returns a value.
std::wstring PersonalFolder() {
  wchar_t path[MAX_PATH] = {};
  EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_PERSONAL, FALSE));
  wchar_t viaFolderPath[MAX_PATH] = {};
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, viaFolderPath), S_OK);
  EXPECT_STREQ(path, viaFolderPath);
  return path;
}

void WriteUserDirs(const qxtest::TempHome& home, const std::string& text) {
  qxtest::WriteFileBytes(home.path() / ".config" / "user-dirs.dirs", text);
}

TEST(DocumentsFolder, FallsBackToHomeDocuments) {
  qxtest::TempHome home;
  EXPECT_EQ(PersonalFolder(), Wide(home.Documents()));
  EXPECT_EQ(win32::DocumentsFolder(), Wide(home.Documents()));
}

TEST(DocumentsFolder, ComesFromUserDirs) {
  qxtest::TempHome home;
  struct Case {
    std::string file;
    fs::path expected;
  };
  // The first three files are obeyed: $HOME is expanded, escaped quotes are unescaped, a trailing
  // slash is dropped and an absolute path is taken as it is. The last three fall back to the
  // default, since a commented line, a relative path and a longer key that merely starts with the
  // right name do not count.
  for (const Case& c : {
           Case{"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/文档\"\n",
                home.path() / "文档"},
           Case{"XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"/\"\n", home.path() / "My \"Docs\""},
           Case{"XDG_DOCUMENTS_DIR=\"" + (home.path() / "abs").string() + "\"\n", home.path() / "abs"},
           Case{"#XDG_DOCUMENTS_DIR=\"$HOME/commented\"\n", home.Documents()},
           Case{"XDG_DOCUMENTS_DIR=\"relative/not/allowed\"\n", home.Documents()},
           Case{"XDG_DOCUMENTS_DIRX=\"$HOME/other\"\n", home.Documents()},
       }) {
    // The file is rewritten under the same home on each pass, so a lookup that kept its first
    // answer would fail.
    WriteUserDirs(home, c.file);
    EXPECT_EQ(PersonalFolder(), Wide(c.expected)) << c.file;
    // The documents folder always exists, as on Windows, so the data folder can be made in it.
    EXPECT_TRUE(fs::is_directory(c.expected)) << c.file;
  }
}

TEST(DocumentsFolder, UsesXdgConfigHome) {
  qxtest::TempHome home;
  qxtest::TempDir config;
  // The file lies directly in the configuration folder, with no ".config" between, while $HOME in
  // it still means the temporary home.
  qxtest::WriteFileBytes(config.path() / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/elsewhere\"\n");
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  EXPECT_EQ(PersonalFolder(), Wide(home.path() / "elsewhere"));
}

TEST(ProgramFile, IsTheRunningExecutable) {
  char exe[PATH_MAX] = {};
  // readlink writes no terminator. The zeroed array and the byte held back by "- 1" supply it.
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  wchar_t path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  EXPECT_EQ(std::wstring(path, n), win32::FromSystemPath(exe));
  std::wstring folder = win32::ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), L'/');
  // A search backwards from position 0 can match just at the start, so 0 means that the folder is
  // a prefix of the path.
  EXPECT_EQ(std::wstring(path).rfind(folder, 0), 0u);

  wchar_t small[5];
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);  // cut and terminated
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // Five places hold four characters and the terminator, though the call returns the full 5.
  EXPECT_EQ(std::wstring(small), std::wstring(path).substr(0, 4));
}

TEST(Paths, ExtensionIsInTheLastPieceOnly) {
  struct Case {
    const wchar_t* path;
    const wchar_t* extension;
  };
  // A dot counts just after the last separator, so "D:\v1.2\setup" has no extension, while a lone
  // final dot is an extension of its own.
  for (const Case& c :
       {Case{L"C:\\soft\\setup.exe", L".exe"}, Case{L"x.tar.gz", L".gz"}, Case{L"D:\\v1.2\\setup", L""},
        Case{L"http://host.example/path", L""}, Case{L"dir/.hidden", L".hidden"}, Case{L"a.", L"."}, Case{L"", L""}}) {
    EXPECT_STREQ(PathFindExtensionW(c.path), c.extension) << win32::WideToUtf8(c.path);
  }
  EXPECT_STREQ(PathFindFileNameW(L"C:\\soft\\setup.exe"), L"setup.exe");
  // A trailing separator stays with the last piece instead of giving an empty name.
  EXPECT_STREQ(PathFindFileNameW(L"/a/b/"), L"b/");
}

TEST(Paths, FullPathIsCleanedAndAbsolute) {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  wchar_t buffer[PATH_MAX];
  LPWSTR file = nullptr;
  // The "." step is dropped and ".." takes "b" away, which leaves "a/c.txt" below the current
  // folder, with forward slashes.
  DWORD n = GetFullPathNameW(L"a\\.\\b\\..\\c.txt", PATH_MAX, buffer, &file);
  std::wstring expected = win32::FromSystemPath(cwd) + L"/a/c.txt";
  // At the root, the joined text would start with two slashes.
  if (std::string(cwd) == "/") expected = L"/a/c.txt";
  EXPECT_EQ(std::wstring(buffer, n), expected);
  ASSERT_NE(file, nullptr);
  EXPECT_STREQ(file, L"c.txt");
  // "/x/y" has 4 characters, and the size needed counts the terminator too, unlike the length
  // returned on success.
  EXPECT_EQ(GetFullPathNameW(L"/x/y", 3, buffer, nullptr), 5u);  // too small: the size needed
}

TEST(Paths, TempFolderEndsWithASeparator) {
  qxtest::TempDir tmp;
  const char* saved = std::getenv("TMPDIR");
  // The text is copied because setenv may invalidate the pointer that getenv returned.
  std::string savedValue = saved ? saved : "";
  setenv("TMPDIR", tmp.path().c_str(), 1);
  wchar_t buffer[PATH_MAX];
  DWORD n = GetTempPathW(PATH_MAX, buffer);
  EXPECT_EQ(std::wstring(buffer, n), Wide(tmp.path()) + L"/");
  if (saved) setenv("TMPDIR", savedValue.c_str(), 1);
  else unsetenv("TMPDIR");
}

TEST(Disk, FreeSpaceIsReported) {
  qxtest::TempDir tmp;
  ULARGE_INTEGER freeToCaller, total, totalFree;
  ASSERT_TRUE(GetDiskFreeSpaceExW(Wide(tmp.path()).c_str(), &freeToCaller, &total, &totalFree));
  EXPECT_GT(total.QuadPart, 0u);
  EXPECT_LE(totalFree.QuadPart, total.QuadPart);
  // A file system can hold back free blocks from ordinary users, so the caller's share may be
  // smaller than the total free space.
  EXPECT_LE(freeToCaller.QuadPart, totalFree.QuadPart);
  EXPECT_FALSE(GetDiskFreeSpaceExW(Wide(tmp.path() / "missing").c_str(), &freeToCaller, &total, &totalFree));
}

}  // namespace
