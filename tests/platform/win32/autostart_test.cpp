/*
 * Checks that a command stored under the Run registry key and the desktop's autostart entry stay
 * two views of one setting. The AutoRun fixture points the registry at a temporary home, and its
 * helpers set and read the value through the registry calls while the tests look at the .desktop
 * file directly. Writing the value creates the file, deleting it removes the file, and reading
 * follows what the file says at that moment. A separate table covers the quoting of the Exec line
 * without touching registry or disk.
 */
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_home.h"
#include "win32/autostart.h"
#include "win32/codepage.h"
#include "win32/registry.h"

namespace fs = std::filesystem;

namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class AutoRun : public ::testing::Test {
 protected:
  // home_ is a member and so exists before SetUp runs; the variable has to be set before a test
  // makes its first registry call.
  void SetUp() override { setenv("QX_REGISTRY_DIR", (home_.path() / "registry").c_str(), 1); }
  void TearDown() override { unsetenv("QX_REGISTRY_DIR"); }

  fs::path Entry() const { return home_.path() / ".config/autostart/QXDeskhive.desktop"; }

  LONG SetRunValue(const std::wstring& value) {
    HKEY key = nullptr;
    LONG r = RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (r != ERROR_SUCCESS) return r;
    // The size is in bytes and counts the closing NUL: with a four-byte wchar_t, "ab" is (2 + 1) *
    // 4 = 12.
    r = RegSetValueExW(key, L"QXDeskhive", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return r;
  }

  // The Run value as the program reads it, or nothing.
  std::optional<std::wstring> RunValue() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    wchar_t data[506] = {};
    DWORD size = sizeof(data);
    // size goes in as the buffer's length in bytes, not in characters. A missing key and a missing
    // value both end as nullopt.
    LONG r = RegQueryValueExW(key, L"QXDeskhive", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS) return std::nullopt;
    return std::wstring(data);
  }

  qxtest::TempHome home_;
};

}  // namespace

TEST_F(AutoRun, SettingTheRunValueWritesTheAutostartEntryWithTheProgramQuoted) {
  ASSERT_EQ(SetRunValue(L"\"/opt/Tovrek Box/QXDeskhive_Wnd\" startup"), ERROR_SUCCESS);
  const std::string entry = qxtest::ReadFileBytes(Entry());
  EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
  EXPECT_NE(entry.find("Type=Application\n"), std::string::npos);
  // The leading line break ties the match to the start of a line, and the closing one rules out
  // anything after startup.
  EXPECT_NE(entry.find("\nExec=\"/opt/Tovrek Box/QXDeskhive_Wnd\" startup\n"), std::string::npos) << entry;
  EXPECT_EQ(RunValue(), L"\"/opt/Tovrek Box/QXDeskhive_Wnd\" startup");
}

TEST_F(AutoRun, AnUnquotedPathWithBlanksIsTakenWhole) {
  fs::create_directories(home_.path() / "My Apps");
  const fs::path program = home_.path() / "My Apps" / "QXDeskhive_Wnd";
  // Without quotes the program could end at either blank. The file is created before the value is
  // set, and the command must split behind its full name.
  qxtest::WriteFileBytes(program, "#!/bin/sh\n");
  ASSERT_EQ(SetRunValue(win32::FromSystemPath(program.string()) + L" startup"), ERROR_SUCCESS);
  EXPECT_EQ(win32::autostart::ReadEntry("QXDeskhive"), (std::vector<std::string>{program.string(), "startup"}));
}

TEST_F(AutoRun, DeletingTheValueRemovesTheEntry) {
  ASSERT_EQ(SetRunValue(L"\"/usr/bin/qx\" startup"), ERROR_SUCCESS);
  ASSERT_TRUE(fs::exists(Entry()));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_WRITE | KEY_READ, &key), ERROR_SUCCESS);
  // The value was set as QXDeskhive; names ignore case, so the lower-case spelling must remove the
  // same entry.
  EXPECT_EQ(RegDeleteValueW(key, L"qxdeskhive"), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_FALSE(fs::exists(Entry()));
  EXPECT_EQ(RunValue(), std::nullopt);
}

TEST_F(AutoRun, TheEntryIsTheTruthWhenTheValueIsRead) {
  // An entry made by the desktop's settings, with no registry value at all.
  fs::create_directories(Entry().parent_path());
  qxtest::WriteFileBytes(Entry(), "[Desktop Entry]\nType=Application\nName=QXDeskhive\nExec=/usr/bin/qx startup %U\n");
  // The placeholder %U is dropped and the program gains quotes, although the entry had none.
  EXPECT_EQ(RunValue(), L"\"/usr/bin/qx\" startup");

  // Switched off in the desktop's settings: the value is gone.
  qxtest::WriteFileBytes(Entry(), "[Desktop Entry]\nExec=/usr/bin/qx startup\nX-GNOME-Autostart-enabled=false\n");
  // The file and its Exec line are still there; the switch alone makes the value count as missing.
  EXPECT_EQ(RunValue(), std::nullopt);

  // Set through the registry, then the entry removed by hand: the value is gone too.
  ASSERT_EQ(SetRunValue(L"\"/usr/bin/qx\" startup"), ERROR_SUCCESS);
  fs::remove(Entry());
  EXPECT_EQ(RunValue(), std::nullopt);
}

// Two layers of escaping meet here. Inside quotes a reserved character gets a backslash, and the
// entry file doubles each backslash again: $ is written with two in front, and a single backslash
// becomes four. A percent sign is doubled. The program is quoted even when plain, an argument only
// when it needs it, and an empty argument becomes a pair of quotes.
TEST(AutostartExec, QuotesReservedCharactersAndReadsThemBack) {
  struct Case {
    std::vector<std::string> command;
    std::string exec;
  } cases[] = {
      {{"/usr/bin/qx", "startup"}, "\"/usr/bin/qx\" startup"},
      {{"/opt/a b/qx", "two words"}, "\"/opt/a b/qx\" \"two words\""},
      {{"/opt/$HOME`x`/q\"x", "100%"}, "\"/opt/\\\\$HOME\\\\`x\\\\`/q\\\\\"x\" 100%%"},
      {{"/opt/back\\slash/qx", ""}, "\"/opt/back\\\\\\\\slash/qx\" \"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exec);
    EXPECT_EQ(win32::autostart::FormatExec(c.command), c.exec);
    // Parsing must give back the exact list, including the empty argument of the last row.
    EXPECT_EQ(win32::autostart::ParseExec(c.exec), c.command);
  }
}
