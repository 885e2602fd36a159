/*
 * Checks that a whole file is written and read back exactly, and that a write that fails leaves
 * the old content in place. Each test works in its own temporary folder and counts the entries
 * there to notice a leftover temporary file. Failures inside the write are forced through a hook
 * that reads two globals, which the test sets before each call.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "tests/support/temp_home.h"
#include "win32/codepage.h"
#include "win32/error.h"
#include "win32/files.h"

namespace fs = std::filesystem;
using qxtest::ReadFileBytes;
using qxtest::WriteFileBytes;

namespace {

std::wstring Wide(const fs::path& p) { return win32::FromSystemPath(p.string()); }

const char* g_failingStep = nullptr;
int g_failErrno = 0;
// Returns the errno to pretend for the chosen step, or 0 to let the step run. Steps are compared
// by their text, and a null g_failingStep means no fault.
int FailStep(const char* step) { return g_failingStep && std::string(step) == g_failingStep ? g_failErrno : 0; }

class WholeFileTest : public ::testing::Test {
 protected:
  // The hook is global, so it is taken out here even when a test stops early, or later tests would
  // meet its faults.
  ~WholeFileTest() override { win32::SetFileFaultHook(nullptr); }
  size_t Entries() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()));
  }
  qxtest::TempDir dir_;
};

TEST_F(WholeFileTest, WritesANewFileAndReadsItBack) {
  fs::path f = dir_.path() / "SoftIndex.xml";
  // The length is given because the text holds a NUL: 39 characters of header, the NUL and two
  // bytes make 42.
  const std::string bytes("<?xml version=\"1.0\" encoding=\"GB2312\"?>\0\xD6\xD0", 42);
  ASSERT_TRUE(win32::WriteFileAtomically(Wide(f), bytes));
  std::string back;
  ASSERT_TRUE(win32::ReadWholeFile(Wide(f), back));
  EXPECT_EQ(back, bytes);
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(WholeFileTest, ReplacingKeepsPermissionsAndLinks) {
  fs::path real = dir_.path() / "real.ini";
  WriteFileBytes(real, "old");
  ASSERT_EQ(chmod(real.c_str(), 0600), 0);
  fs::path link = dir_.path() / "link.ini";
  fs::create_symlink(real, link);
  ASSERT_TRUE(win32::WriteFileAtomically(Wide(link), "new"));
  // The write must replace the file the link points to. Renaming onto the link itself would turn
  // it into a plain file.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFileBytes(real), "new");
  struct stat st {};
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(WholeFileTest, AnyFailedStepLeavesTheOldFileWhole) {
  fs::path f = dir_.path() / "cache.xml";
  const std::string old(100000, 'o');
  WriteFileBytes(f, old);
  win32::SetFileFaultHook(FailStep);
  struct Case {
    const char* step;
    int err;
    DWORD code;
  };
  for (const Case& c : {Case{"write", ENOSPC, ERROR_DISK_FULL}, Case{"sync", EIO, ERROR_READ_FAULT},
                        Case{"rename", EROFS, ERROR_ACCESS_DENIED}}) {
    g_failingStep = c.step;
    g_failErrno = c.err;
    // The new content differs from the old in letter and length, so even a partial write would
    // show.
    EXPECT_FALSE(win32::WriteFileAtomically(Wide(f), std::string(200000, 'n'))) << c.step;
    EXPECT_EQ(GetLastError(), c.code) << c.step;
    EXPECT_EQ(ReadFileBytes(f), old) << c.step;
    EXPECT_EQ(Entries(), 1u) << c.step << ": the temporary file is removed";
  }
}

TEST_F(WholeFileTest, RefusesFoldersMissingFoldersAndReadOnlyFiles) {
  EXPECT_FALSE(win32::WriteFileAtomically(Wide(dir_.path()), "x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(win32::WriteFileAtomically(Wide(dir_.path() / "no" / "f"), "x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  fs::path ro = dir_.path() / "ro";
  WriteFileBytes(ro, "keep");
  ASSERT_TRUE(SetFileAttributesW(Wide(ro).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(win32::WriteFileAtomically(Wide(ro), "x"));
  EXPECT_EQ(ReadFileBytes(ro), "keep");

  // Starting with some text proves that a failed read empties the string.
  std::string bytes = "junk";
  EXPECT_FALSE(win32::ReadWholeFile(Wide(dir_.path() / "missing"), bytes));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(win32::ReadWholeFile(Wide(dir_.path()), bytes));
}

}  // namespace
