/*
 * Runs CZipArchiveManager::UnzipAll on archives made on the spot and judges it by whole folder
 * trees, compared before and after. The fixture gives each test its own home and work folder, and
 * turns paths into the backslashed wide form for the call. A result of 1 means unpacked and 0
 * means refused; after a 0 the work folder must match its earlier snapshot exactly. The archives
 * come from the zip program where a real one is wanted, and from rawzip where an entry must be
 * odd.
 */
#include "core/zip_archive_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/raw_zip.h"
#include "tests/support/temp_home.h"
#include "win32/codepage.h"

namespace fs = std::filesystem;

namespace {

// Every file below `root` with its content, folders as "<path>/" with an empty content.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  // The trailing slash on folder keys makes an empty folder count and tells a folder from a file
  // of the same name. A missing root gives an empty map, not an error.
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    std::string rel = fs::relative(it->path(), root).string();
    if (it->is_directory()) {
      files[rel + "/"] = "";
    } else {
      files[rel] = qxtest::ReadFileBytes(it->path());
    }
  }
  return files;
}

class UnzipAllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // RunLog reads boxRun.log from this folder, so it is there before the first unpacking.
    fs::create_directories(home_.Documents() / "Tovrek Files");
    work_ = home_.path() / "work";
    fs::create_directories(work_);
  }

  // Backslashed wide paths, as the program passes them.
  static std::wstring W(const fs::path& p) {
    std::wstring w = win32::FromSystemPath(p.string());
    for (wchar_t& c : w) {
      if (c == L'/') c = L'\\';
    }
    return w;
  }

  // A new manager for each call, so that no state passes from one archive to the next.
  int Unzip(const fs::path& archive, const fs::path& target) {
    CZipArchiveManager manager;
    return manager.UnzipAll(W(archive).c_str(), W(target).c_str());
  }

  std::string RunLog() { return qxtest::ReadFileBytes(home_.Documents() / "Tovrek Files" / "boxRun.log"); }

  // An old tool folder that must come through a failed unpacking unchanged.
  fs::path MakeOldFolder() {
    fs::path target = work_ / "tool";
    qxtest::WriteFileBytes(target / "tool.exe", "old program");
    qxtest::WriteFileBytes(target / "settings.ini", "user settings");
    qxtest::WriteFileBytes(target / "data" / "a.dat", "old data");
    return target;
  }

  qxtest::TempHome home_;
  fs::path work_;
};

TEST_F(UnzipAllTest, UnpacksInfoZipArchiveIntoANewFolder) {
  fs::path src = work_ / "src";
  qxtest::WriteFileBytes(src / "css" / "site.css", "body{}");
  qxtest::WriteFileBytes(src / "index.html", "<html>\xE4\xB8\xAD</html>");
  qxtest::WriteFileBytes(src / "\xE5\x9B\xBE" / "\xE5\x9B\xBE\xE7\x89\x87.png", "png");  // 图/图片.png
  fs::create_directories(src / "empty");
  // Zipping "." from inside src keeps the entry names relative to it, and -r also records the
  // empty folder, which the snapshots compare.
  ASSERT_TRUE(rawzip::Run("cd '" + src.string() + "' && zip -q -r ../index.zip ."));

  // Neither "new" nor "PushWeb" exists yet, so the unpacking has to create the parent as well.
  fs::path target = work_ / "new" / "PushWeb";
  EXPECT_EQ(1, Unzip(work_ / "index.zip", target));
  EXPECT_EQ(Snapshot(src), Snapshot(target));
  // Keeps only keys whose first slash is their last character: "PushWeb/" stays, "PushWeb/css/"
  // goes. Plain files have no slash and drop out too, so this looks at top folders only.
  EXPECT_EQ((std::map<std::string, std::string>{{"PushWeb/", ""}}), [&] {
    auto top = Snapshot(work_ / "new");
    std::erase_if(top, [](const auto& kv) { return kv.first.find('/') != kv.first.size() - 1; });
    return top;
  }());  // no temporary folder left beside it
}

TEST_F(UnzipAllTest, ReplacesFilesOfTheSameNameAndKeepsTheOthers) {
  fs::path target = MakeOldFolder();
  // One entry replaces a file and one joins an existing folder; settings.ini and data/a.dat are
  // not in the archive and must survive.
  qxtest::WriteFileBytes(work_ / "tool.zip", rawzip::Make({rawzip::File("tool.exe", "new program"),
                                                           rawzip::File("data/b.dat", "new data")}));
  EXPECT_EQ(1, Unzip(work_ / "tool.zip", target));
  EXPECT_EQ((std::map<std::string, std::string>{{"tool.exe", "new program"},
                                                {"settings.ini", "user settings"},
                                                {"data/", ""},
                                                {"data/a.dat", "old data"},
                                                {"data/b.dat", "new data"}}),
            Snapshot(target));
}

TEST_F(UnzipAllTest, FailedUnpackingLeavesTheOldFolderWhole) {
  fs::path src = work_ / "src";
  qxtest::WriteFileBytes(src / "tool.exe", "first entry");
  qxtest::WriteFileBytes(src / "two.txt", "second entry");
  qxtest::WriteFileBytes(src / "three.txt", "third entry, damaged");
  // -0 stores the files uncompressed, so the word "damaged" can be found in the archive's bytes.
  // The order of the names puts the bad entry after two good ones.
  ASSERT_TRUE(rawzip::Run("cd '" + src.string() + "' && zip -q -0 ../damaged.zip tool.exe two.txt three.txt"));
  std::string bytes = qxtest::ReadFileBytes(work_ / "damaged.zip");
  // Flips one bit, 'd' (0x64) to 'e' (0x65), so the content of three.txt no longer matches its
  // stored CRC while the archive's structure stays intact.
  bytes[bytes.find("damaged")] ^= 0x01;
  qxtest::WriteFileBytes(work_ / "damaged.zip", bytes);

  std::string whole = qxtest::ReadFileBytes(work_ / "damaged.zip");
  // A zip keeps its central directory at the end, so the first half alone has lost it.
  qxtest::WriteFileBytes(work_ / "truncated.zip", whole.substr(0, whole.size() / 2));
  // The harmless first entry matters: a bad second name must fail the whole archive, not just be
  // skipped.
  qxtest::WriteFileBytes(work_ / "hostile.zip",
                         rawzip::Make({rawzip::File("tool.exe", "evil"), rawzip::File("..\\..\\escaped.txt", "evil")}));
  qxtest::WriteFileBytes(work_ / "link.zip",
                         rawzip::Make({rawzip::File("tool.exe", "evil"), rawzip::UnixLink("data", "/tmp")}));
  qxtest::WriteFileBytes(work_ / "clash.zip", rawzip::Make({rawzip::File("data", "a file where a folder is")}));

  // missing.zip is never written and src is a folder, so these two fail before there is any entry
  // to read.
  for (const char* archive :
       {"damaged.zip", "truncated.zip", "hostile.zip", "link.zip", "clash.zip", "missing.zip", "src"}) {
    fs::path target = MakeOldFolder();
    // Taken over all of work_, not just the target, so a temporary folder left beside the target
    // would show as a difference.
    auto before = Snapshot(work_);
    EXPECT_EQ(0, Unzip(work_ / archive, target)) << archive;
    EXPECT_EQ(before, Snapshot(work_)) << archive;  // nothing changed, nothing left behind
  }
  std::string log = RunLog();
  EXPECT_NE(std::string::npos, log.find(win32::WideToAnsi(L"解压失败:"))) << log;
  EXPECT_NE(std::string::npos, log.find("three.txt")) << log;
  EXPECT_NE(std::string::npos, log.find(",123 \r\n")) << log;
}

// Makes `folder` refuse every change, also to root (immutable), or says why it cannot.
std::string RefuseWrites(const fs::path& folder) {
  // Permission bits do not hold root back, hence the immutable flag for it. An empty result means
  // the folder is now locked; otherwise the text is the reason for skipping.
  if (::geteuid() != 0) {
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    return {};
  }
  if (std::system(("chattr +i '" + folder.string() + "' 2>/dev/null").c_str()) != 0) return "chattr +i is refused here";
  return {};
}
void AllowWrites(const fs::path& folder) {
  if (::geteuid() != 0) fs::permissions(folder, fs::perms::owner_all);
  else (void)!std::system(("chattr -i '" + folder.string() + "' 2>/dev/null").c_str());
}

TEST_F(UnzipAllTest, AMergeThatFailsHalfWayTakesBackWhatItHadMoved) {
  fs::path target = MakeOldFolder();
  std::vector<rawzip::Entry> entries;
  // Mixes new names with names the target already has, and puts the data/ entries last, so that
  // both added and replaced files may need taking back.
  for (const char* name : {"a.txt", "b.txt", "c.txt", "tool.exe", "settings.ini", "z.txt"})
    entries.push_back(rawzip::File(name, std::string("new ") + name));
  entries.push_back(rawzip::File("data/b.dat", "new data"));  // the folder that refuses it
  entries.push_back(rawzip::File("data/a.dat", "new old data"));
  qxtest::WriteFileBytes(work_ / "tool.zip", rawzip::Make(entries));
  const auto before = Snapshot(work_);
  if (std::string why = RefuseWrites(target / "data"); !why.empty()) GTEST_SKIP() << why;
  const int result = Unzip(work_ / "tool.zip", target);
  // Unlocked before the checks, so that the temporary folder can be deleted whatever they find.
  AllowWrites(target / "data");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Snapshot(work_), before) << "every file of the target as before, nothing left beside it";
  EXPECT_NE(RunLog().find("data"), std::string::npos);
}

TEST_F(UnzipAllTest, EmptyArchiveSucceedsAndExtractsNothing) {
  qxtest::WriteFileBytes(work_ / "empty.zip", rawzip::Make({}));
  fs::path target = MakeOldFolder();
  auto before = Snapshot(target);
  EXPECT_EQ(1, Unzip(work_ / "empty.zip", target));
  EXPECT_EQ(before, Snapshot(target));
  // Even with no entries, a target that does not exist yet is created.
  EXPECT_EQ(1, Unzip(work_ / "empty.zip", work_ / "fresh"));
  EXPECT_TRUE(fs::is_directory(work_ / "fresh"));
}

}  // namespace
