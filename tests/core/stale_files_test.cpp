// The temporary files of killed runs: which names count, and that only they are removed.
#include "core/stale_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_home.h"
#include "win32/codepage.h"

namespace {

namespace fs = std::filesystem;

TEST(StaleFiles, OnlyTheTemporaryFilesOfWritesAndDownloadsAreRemoved) {
  qxtest::TempDir data;
  struct Case {
    const char* path;
    bool stale;
  } cases[] = {
      {"SoftInfo/.SoftIndex.xml.tmp-a1B2c3", true},
      {"SoftInfo/.System.ini.tmp-Zz9900", true},
      {"SysIcon/qxwriter.png.part-Qw3rty", true},
      {"DownLoad/安装包.exe.part-000000", true},
      {"SoftInfo/SoftIndex.xml", false},
      {"SoftInfo/SoftIndex.xml.tmp-a1B2c3", false},  // a write's temporary name starts with a dot
      {"SoftInfo/.SoftIndex.xml.tmp-a1B2", false},   // not six characters
      {"DownLoad/notes.part-one.txt", false},
      {"DownLoad/film.part-1234567", false},
      {"DownLoad/.part-abcdef", false},  // no target name before it
  };
  for (const Case& c : cases) qxtest::WriteFileBytes(data.path() / c.path, "x");
  qxtest::TempDir outside;
  qxtest::WriteFileBytes(outside.path() / "x.part-abcdef", "x");
  fs::create_directory_symlink(outside.path(), data.path() / "link");  // links are not followed

  int stale = 0;
  for (const Case& c : cases) stale += c.stale;
  EXPECT_EQ(RemoveStaleTemporaryFiles(CString(win32::FromSystemPath(data.path().string()).c_str())), stale);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(data.path() / c.path), !c.stale) << c.path;
  EXPECT_TRUE(fs::exists(outside.path() / "x.part-abcdef"));
  EXPECT_EQ(RemoveStaleTemporaryFiles(L""), 0);
}

}  // namespace
