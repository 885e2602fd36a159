/*
 * Runs CQXFileSearch over small trees built on disk and compares the finds with literal sets.
 * SearchTree is the common way in: it fills the extension list, the start folder and the recording
 * flag, runs the search, and turns the results into a Found whose paths are relative to the start
 * folder. The tests then vary the tree and the extensions to cover nesting, repeated matches,
 * empty or missing starts, path length and link cycles.
 */
#include "core/file_search.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>

#include "tests/support/temp_home.h"

namespace {

namespace fs = std::filesystem;

// Files are kept in a multiset because one file can be reported several times, once for each
// extension entry it matches, and the tests count those repeats. Folders are in a plain set, so a
// folder recorded twice would not show here.
struct Found {
  std::multiset<std::wstring> files;  // relative to the start folder, with '\\' for the joins
  std::set<std::wstring> folders;
};

// The system's listing order is not Windows' order, so results are compared as sets.
Found SearchTree(const fs::path& start, std::initializer_list<const wchar_t*> extensions, bool recordFolders = true) {
  CQXFileSearch search;
  // The count is also the index of the next free slot, so it ends up equal to the number of
  // entries given.
  for (const wchar_t* extension : extensions) std::wcscpy(search.m_szExtensions[search.m_nExtensionCount++], extension);
  search.m_strStartFolder = start.wstring();
  search.m_bRecordSubFolders = recordFolders ? 1 : 0;
  search.Search(start.wstring());

  Found found;
  // The loop below indexes the results by m_nResultCount, so the counter has to agree with the
  // list.
  EXPECT_EQ(search.m_nResultCount, static_cast<int>(search.m_listResults.size()));
  std::wstring prefix = start.wstring();
  for (int i = 0; i < search.m_nResultCount; ++i) {
    std::wstring path = search.GetResult(i).str();
    // rfind with position 0 can match only at the very start, which makes this a prefix test. The
    // substr below relies on it: for the start folder /tmp/x, the path /tmp/x\a.txt becomes
    // \a.txt.
    EXPECT_EQ(path.rfind(prefix, 0), 0u) << fs::path(path);
    found.files.insert(path.substr(prefix.size()));
  }
  // The search already records folders relative to the start folder, so no prefix is cut off here.
  for (const CString& folder : search.m_arrSubFolders) found.folders.insert(folder.str());
  return found;
}

TEST(FileSearch, FindsNestedFilesAndRecordsEveryFolder) {
  qxtest::TempDir dir;
  fs::path root = dir.path() / "seed";
  qxtest::WriteFileBytes(root / "a.txt", "a");
  qxtest::WriteFileBytes(root / "Makefile", "m");  // no extension
  qxtest::WriteFileBytes(root / "sub" / "b.exe", "b");
  qxtest::WriteFileBytes(root / "sub" / "deep" / "c.txt", "c");
  fs::create_directories(root / "empty");
  qxtest::WriteFileBytes(root / ".hidden" / "d.txt", "d");  // dot-folders are not entered

  // The entry "." accepts every file name, even Makefile, which has no dot.
  Found all = SearchTree(root, {L"."});
  EXPECT_EQ(all.files,
            (std::multiset<std::wstring>{L"\\a.txt", L"\\Makefile", L"\\sub\\b.exe", L"\\sub\\deep\\c.txt"}));
  EXPECT_EQ(all.folders, (std::set<std::wstring>{L"\\sub", L"\\sub\\deep", L"\\empty"}));

  Found unrecorded = SearchTree(root, {L"."}, false);
  EXPECT_TRUE(unrecorded.folders.empty());
}

TEST(FileSearch, ExtensionsMatchWithCaseAndEachEntryAddsOnce) {
  qxtest::TempDir dir;
  fs::path root = dir.path();
  qxtest::WriteFileBytes(root / "note.txt", "");
  qxtest::WriteFileBytes(root / "SETUP.EXE", "");
  qxtest::WriteFileBytes(root / "tool.exe", "");

  EXPECT_EQ(SearchTree(root, {L".exe"}).files, (std::multiset<std::wstring>{L"\\tool.exe"}));
  // note.txt matches both entries and is therefore listed twice; the other two match only ".".
  EXPECT_EQ(SearchTree(root, {L".txt", L"."}).files,
            (std::multiset<std::wstring>{L"\\note.txt", L"\\note.txt", L"\\SETUP.EXE", L"\\tool.exe"}));
  EXPECT_TRUE(SearchTree(root, {}).files.empty());
}

TEST(FileSearch, EmptyStartFolderGivesNothing) {
  qxtest::TempDir dir;
  Found found = SearchTree(dir.path(), {L"."});
  EXPECT_TRUE(found.files.empty());
  EXPECT_TRUE(found.folders.empty());  // the start folder itself is not recorded
  EXPECT_TRUE(SearchTree(dir.path() / "missing", {L"."}).files.empty());
}

TEST(FileSearch, PathsThatDoNotFit260CharactersAreSkipped) {
  qxtest::TempDir dir;
  const std::wstring start = dir.path().wstring();
  // start + "\\" + name is the path; MAX_PATH characters hold 259 and the terminator.
  const size_t fits = MAX_PATH - 1 - start.size() - 1;
  ASSERT_GT(fits, 10u);
  // With ".txt" added, longest takes exactly the characters that fit and tooLong one more. For a
  // start folder of 20 characters, fits is 238, so longest has 234 letters and its path is 20 + 1
  // + 238 = 259 characters long.
  const std::wstring longest(fits - 4, L'f'), tooLong(fits - 3, L'g');
  qxtest::WriteFileBytes(dir.path() / (longest + L".txt"), "");
  qxtest::WriteFileBytes(dir.path() / (tooLong + L".txt"), "");
  EXPECT_EQ(SearchTree(dir.path(), {L"."}).files, (std::multiset<std::wstring>{L"\\" + longest + L".txt"}));
}

TEST(FileSearch, LinkCycleDoesNotLoop) {
  qxtest::TempDir dir;
  fs::path root = dir.path() / "seed";
  qxtest::WriteFileBytes(root / "sub" / "a.txt", "a");
  fs::create_directory_symlink(root, root / "sub" / "back");  // seed/sub/back -> seed
  Found found = SearchTree(root, {L"."});
  // The link is neither entered nor recorded: a.txt appears once, and \sub\back is not among the
  // folders.
  EXPECT_EQ(found.files, (std::multiset<std::wstring>{L"\\sub\\a.txt"}));
  EXPECT_EQ(found.folders, (std::set<std::wstring>{L"\\sub"}));
}

}  // namespace
