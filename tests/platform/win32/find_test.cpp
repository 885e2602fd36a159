/*
 * Builds a small folder tree on disk and checks how FindFirstFileW, FindNextFileW and FindClose
 * list it: which names a pattern matches, where the dot entries come, what attributes links get
 * and which errors end or refuse a listing. List runs a whole enumeration and returns the names,
 * so the pattern tests can compare plain vectors. The last test nests enumerations to walk the
 * tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_home.h"
#include "win32/codepage.h"
#include "win32/error.h"
#include "win32/files.h"

namespace fs = std::filesystem;

namespace {

// gtest builds a new fixture object for each test, so dir_ and the tree made in SetUp are never
// shared between tests.
class FindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qxtest::WriteFileBytes(Path("a.txt"), "12345");
    qxtest::WriteFileBytes(Path("B.TXT"), "");
    qxtest::WriteFileBytes(Path("c.exe"), "");
    qxtest::WriteFileBytes(Path("noext"), "");
    // Nothing makes "sub" beforehand, so this write has to create the folder as well.
    qxtest::WriteFileBytes(Path("sub/inner.txt"), "");
    fs::create_directory_symlink(dir_.path(), Path("loop"));  // a link back to the top
    fs::create_symlink(Path("a.txt"), Path("link.txt"));
  }
  fs::path Path(const std::string& name) const { return dir_.path() / name; }
  // Gives the search path in Windows form, with backslashes throughout. An empty pattern leaves a
  // trailing backslash, which the recursive walk has to take off.
  std::wstring Pattern(const std::wstring& pattern) const {
    std::wstring folder = win32::FromSystemPath(dir_.path().string());
    std::replace(folder.begin(), folder.end(), L'/', L'\\');
    return folder + L"\\" + pattern;
  }
  // Names in the order returned, with their attributes and sizes.
  std::vector<std::wstring> List(const std::wstring& pattern,
                                 std::map<std::wstring, WIN32_FIND_DATAW>* data = nullptr) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(Pattern(pattern).c_str(), &fd);
    // A failed search gives an empty list whatever the reason, so the tests that care about the
    // error call FindFirstFileW themselves.
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      names.push_back(fd.cFileName);
      if (data) (*data)[fd.cFileName] = fd;
    } while (FindNextFileW(h, &fd));
    // The error is read before FindClose, which could replace it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return names;
  }
  static std::vector<std::wstring> Sorted(std::vector<std::wstring> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  qxtest::TempDir dir_;
};

using Names = std::vector<std::wstring>;

TEST_F(FindTest, PatternsMatchLikeWindows) {
  // Listed in the order Sorted gives, which goes by character code: dots, then capitals, then
  // small letters, so "B.TXT" stands before "a.txt".
  const Names everything = {L".", L"..", L"B.TXT", L"a.txt", L"c.exe", L"link.txt", L"loop", L"noext", L"sub"};
  struct Case {
    std::wstring pattern;
    Names expected;
  };
  // Letter case is ignored, "*.*" also takes names without a dot such as "noext", and "*." takes
  // just the names without an extension, the two dot entries among them.
  for (const Case& c : std::vector<Case>{
           {L"*", everything},
           {L"*.*", everything},
           {L"*.txt", {L"B.TXT", L"a.txt", L"link.txt"}},
           {L"?.EXE", {L"c.exe"}},
           {L"a.*", {L"a.txt"}},
           {L"noext.*", {L"noext"}},
           {L"*.", {L".", L"..", L"loop", L"noext", L"sub"}},
           {L"A.TXT", {L"a.txt"}},
           {L"nothing*", {}},
       }) {
    EXPECT_EQ(Sorted(List(c.pattern)), c.expected) << win32::WideToUtf8(c.pattern);
  }
}

TEST_F(FindTest, DotsComeFirstAndTheEndIsNoMoreFiles) {
  Names names = List(L"*");
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], L".");
  EXPECT_EQ(names[1], L"..");
}

TEST_F(FindTest, AttributesAndLinks) {
  std::map<std::wstring, WIN32_FIND_DATAW> data;
  List(L"*", &data);
  // A name missing from the listing would get a zeroed entry from operator[], and its attributes
  // of 0 would fail these checks.
  EXPECT_EQ(data[L"sub"].dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(data[L"a.txt"].dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(data[L"a.txt"].nFileSizeLow, 5u);
  EXPECT_NE(data[L"a.txt"].ftLastWriteTime.dwHighDateTime, 0u);
  // A link to a folder is never a folder to walk into, so walking the tree ends.
  EXPECT_EQ(data[L"loop"].dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(data[L"link.txt"].dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT);
  // The size is that of the target "a.txt", not of the link itself.
  EXPECT_EQ(data[L"link.txt"].nFileSizeLow, 5u);
}

TEST_F(FindTest, NoMatchAndNoFolderAreTold) {
  WIN32_FIND_DATAW fd;
  EXPECT_EQ(FindFirstFileW(Pattern(L"*.zip").c_str(), &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Here the folder itself is missing, which must give a different error from a folder with no
  // matching name.
  EXPECT_EQ(FindFirstFileW(Pattern(L"missing\\*").c_str(), &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

TEST_F(FindTest, ARecursiveWalkSeesEveryFileOnce) {
  // The walk the data-folder seeding does: descend into folders that do not start with ".".
  std::vector<std::wstring> files;
  // A std::function captured by reference lets the lambda call itself. Each level has its own
  // handle and find data, so an outer listing goes on after an inner one ends.
  std::function<void(const std::wstring&)> walk = [&](const std::wstring& folder) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"\\*.*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
      std::wstring path = folder + L"\\" + fd.cFileName;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // Without this test "." would lead back into the same folder and the walk would not end.
        if (fd.cFileName[0] != L'.') walk(path);
      } else {
        files.push_back(path);
      }
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  };
  // The empty pattern leaves "top\", and the backslash is removed because walk adds its own.
  std::wstring top = Pattern(L"");
  top.pop_back();
  walk(top);
  // The extra 1 skips the separator, so "top\sub\inner.txt" becomes "sub\inner.txt".
  for (auto& f : files) f = f.substr(top.size() + 1);
  EXPECT_EQ(Sorted(files), (Names{L"B.TXT", L"a.txt", L"c.exe", L"link.txt", L"loop", L"noext", L"sub\\inner.txt"}));
}

}  // namespace
