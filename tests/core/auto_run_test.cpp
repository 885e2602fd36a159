#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "core/general_helpers.h"
#include "tests/support/temp_home.h"

namespace {

namespace fs = std::filesystem;

std::string ProgramPath() {
  char self[PATH_MAX] = {};
  ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  return length > 0 ? std::string(self, static_cast<size_t>(length)) : std::string();
}

TEST(AutoRun, OnAndOffFollowTheAutostartEntry) {
  qxtest::TempHome home;
  fs::path entry = home.path() / ".config" / "autostart" / "QXDeskhive.desktop";

  EXPECT_FALSE(QueryAutoRun());
  EXPECT_TRUE(SetAutoRun(false));  // nothing to remove is no failure

  ASSERT_TRUE(SetAutoRun(true));
  EXPECT_TRUE(QueryAutoRun());
  ASSERT_TRUE(fs::exists(entry));
  std::string desktop = qxtest::ReadFileBytes(entry);
  // The program path is quoted, so a path with blanks still starts the program.
  EXPECT_NE(desktop.find("\nExec=\"" + ProgramPath() + "\" startup\n"), std::string::npos) << desktop;

  EXPECT_TRUE(SetAutoRun(false));
  EXPECT_FALSE(QueryAutoRun());
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_TRUE(SetAutoRun(false));
}

}  // namespace
