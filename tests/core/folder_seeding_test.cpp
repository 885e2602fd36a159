/*
 * Checks that CopyFolderFiles fills a data folder from a program folder without disturbing what is
 * already there. The fixture lays out the program tree and an empty data root before each test,
 * and Seed runs the copy with the same arguments every time. The tests change either tree, seed
 * once or twice, and read the destination. Presence in the destination decides: a missing file is
 * copied, an existing one is left as it is.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/general_helpers.h"
#include "tests/support/temp_home.h"

namespace {

namespace fs = std::filesystem;

class FolderSeeding : public ::testing::Test {
 protected:
  void SetUp() override {
    qxtest::WriteFileBytes(program() / "SoftInfo" / "System.ini", "[CloseMode]\r\nKey=0\r\n");
    qxtest::WriteFileBytes(program() / "SoftInfo" / "msgs.ini", "[FirstInit]\r\nInit=false\r\n");
    qxtest::WriteFileBytes(program() / "OwnIcon" / "nested" / "icon.ico", "ICO");
    fs::create_directories(program() / "OwnIcon" / "emptyfolder");
    // Only the data root exists beforehand; the folders below it have to be made by the copy.
    fs::create_directories(data());
  }

  fs::path program() const { return dir_.path() / "program"; }
  fs::path data() const { return dir_.path() / "Tovrek Files"; }

  // The start-up passes program folder + name for each seed folder and the data root with a
  // trailing backslash.
  void Seed() {
    CStringArray sources;
    CString programFolder(program().wstring() + L"\\");
    sources.Add(programFolder + L"SoftInfo");
    sources.Add(programFolder + L"OwnIcon");
    // SetUp never creates this folder, so every Seed call also covers a source that is absent.
    sources.Add(programFolder + L"Missing");
    // The last piece of each source names its folder under the data root, so program\SoftInfo
    // lands in Tovrek Files\SoftInfo.
    CopyFolderFiles(sources, CString(data().wstring() + L"\\"));
  }

  // gtest constructs a new fixture object for each test, so each one gets its own temporary
  // folder. program() and data() both lie inside it.
  qxtest::TempDir dir_;
};

TEST_F(FolderSeeding, CopiesTheTreeWithItsFolders) {
  Seed();
  EXPECT_EQ(qxtest::ReadFileBytes(data() / "SoftInfo" / "System.ini"), "[CloseMode]\r\nKey=0\r\n");
  EXPECT_EQ(qxtest::ReadFileBytes(data() / "SoftInfo" / "msgs.ini"), "[FirstInit]\r\nInit=false\r\n");
  EXPECT_EQ(qxtest::ReadFileBytes(data() / "OwnIcon" / "nested" / "icon.ico"), "ICO");
  EXPECT_TRUE(fs::is_directory(data() / "OwnIcon" / "emptyfolder"));
  EXPECT_TRUE(fs::is_directory(data() / "Missing"));  // the destination is made even for a missing source
}

TEST_F(FolderSeeding, SecondRunCopiesNothingAndNeverReplacesAUserFile) {
  Seed();
  // The user changes a seeded file; a program update changes its source; a seeded file is deleted.
  qxtest::WriteFileBytes(data() / "SoftInfo" / "System.ini", "[CloseMode]\r\nKey=1\r\n");
  // The sources now differ from their copies and are newer, yet neither difference may cause a
  // copy.
  qxtest::WriteFileBytes(program() / "SoftInfo" / "System.ini", "updated by the program");
  qxtest::WriteFileBytes(program() / "OwnIcon" / "nested" / "icon.ico", "NEW");
  fs::remove(data() / "SoftInfo" / "msgs.ini");
  // The time is compared as well as the content, because it also reveals a file that was opened
  // and written again.
  auto iconTime = fs::last_write_time(data() / "OwnIcon" / "nested" / "icon.ico");

  Seed();
  EXPECT_EQ(qxtest::ReadFileBytes(data() / "SoftInfo" / "System.ini"), "[CloseMode]\r\nKey=1\r\n");
  EXPECT_EQ(qxtest::ReadFileBytes(data() / "OwnIcon" / "nested" / "icon.ico"), "ICO");
  EXPECT_EQ(fs::last_write_time(data() / "OwnIcon" / "nested" / "icon.ico"), iconTime);
  EXPECT_EQ(qxtest::ReadFileBytes(data() / "SoftInfo" / "msgs.ini"), "[FirstInit]\r\nInit=false\r\n");  // missing again
}

TEST_F(FolderSeeding, LinksOutOfTheSeedFolderAreNotFollowed) {
  qxtest::WriteFileBytes(dir_.path() / "outside" / "secret.txt", "private");
  fs::create_symlink(dir_.path() / "outside" / "secret.txt", program() / "SoftInfo" / "leak.txt");
  // This link stays inside the seed folder, unlike the ones before and after it, so it is copied
  // and arrives with the content of msgs.ini.
  fs::create_symlink(program() / "SoftInfo" / "msgs.ini", program() / "SoftInfo" / "alias.ini");
  fs::create_directory_symlink(dir_.path() / "outside", program() / "SoftInfo" / "outside");
  Seed();
  EXPECT_FALSE(fs::exists(data() / "SoftInfo" / "leak.txt"));
  EXPECT_FALSE(fs::exists(data() / "SoftInfo" / "outside"));
  EXPECT_EQ(qxtest::ReadFileBytes(data() / "SoftInfo" / "alias.ini"), "[FirstInit]\r\nInit=false\r\n");
}

}  // namespace
