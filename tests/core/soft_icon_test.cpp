// ResolveShortcut and MakeSoftIconFile with real PE files and hand-built shortcuts.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/icon_cache.h"
#include "core/soft_icon.h"
#include "tests/core/data_folders.h"
#include "tests/support/lnk_writer.h"
#include "tests/support/temp_home.h"
#include "win32/icons.h"

namespace {

std::filesystem::path Fixture(const char* name) {
  return std::filesystem::path(QX_SOURCE_DIR) / "tests/data/pe" / name;
}

// Each byte becomes one UTF-16 unit, which is right only for ASCII; a path with other characters
// would come out garbled.
std::u16string U16(const std::filesystem::path& p) {
  const std::string s = p.string();
  return std::u16string(s.begin(), s.end());  // the test folders are ASCII
}

// A shortcut to a Windows path that does not exist here, storing `icon` as its icon location.
qxtest::LnkSpec ElsewhereWithIcon(const std::filesystem::path& icon) {
  qxtest::LnkSpec shortcut;
  shortcut.localBasePath = "C:\\elsewhere\\";
  shortcut.commonPathSuffix = "x.exe";
  shortcut.iconLocation = U16(icon);
  return shortcut;
}

// Each test gets a fresh pair of folders: one for the data root where icons are written, the other
// for the programs and shortcuts used as input. Lnk creates an input and OwnIcon names the place
// where its icon is expected.
class SoftIconTest : public ::testing::Test {
 protected:
  // The file name matters beyond finding the file, since the icon's name is derived from it:
  // "Named.lnk" leads to "Named.ico".
  CString Lnk(const qxtest::LnkSpec& shortcut, const char* name) {
    const auto path = work_.path() / name;
    qxtest::WriteFileBytes(path, qxtest::WriteLnk(shortcut));
    return CString(path.wstring().c_str());
  }
  std::filesystem::path OwnIcon(const char* name) const { return folders_.DataRoot() / "OwnIcon" / name; }

  coretest::DataFolders folders_;
  qxtest::TempDir work_;
};

TEST_F(SoftIconTest, ResolveShortcutGivesTheTargetOrFalse) {
  qxtest::LnkSpec shortcut;
  shortcut.localBasePath = "C:\\Games\\";
  shortcut.commonPathSuffix = "game.exe";
  CString target;
  EXPECT_TRUE(ResolveShortcut(target, Lnk(shortcut, "game.lnk")));
  // The target is the base path with the suffix appended, so the base has to end in a backslash.
  EXPECT_EQ(target, CString(L"C:\\Games\\game.exe"));

  // A link holding only a description can be written but names no target, so resolving it must
  // give false.
  qxtest::LnkSpec empty;
  empty.name = u"nothing";
  target = L"unchanged";
  EXPECT_FALSE(ResolveShortcut(target, Lnk(empty, "empty.lnk")));
  // A real program is not a shortcut and must be refused as well.
  EXPECT_FALSE(ResolveShortcut(target, CString(Fixture("ver_full.exe").wstring().c_str())));
}

TEST_F(SoftIconTest, AProgramGetsItsOwnIcon) {
  // The extra dot shows that only the last extension is dropped: "My.Tool.exe" gives "My.Tool".
  const auto program = work_.path() / "My.Tool.exe";
  std::filesystem::copy_file(Fixture("ver_full.exe"), program);
  CString iconName, baseName;
  EXPECT_EQ(MakeSoftIconFile(CString(program.wstring().c_str()), iconName, baseName), 1);
  EXPECT_EQ(baseName, CString(L"My.Tool"));
  EXPECT_EQ(iconName, CString(L"My.Tool.ico"));
  // An icon file with one image has a 6-byte header and a 16-byte directory entry, 22 bytes
  // together; the other 9640 are the image.
  EXPECT_EQ(std::filesystem::file_size(OwnIcon("My.Tool.ico")), 22u + 9640u);
}

TEST_F(SoftIconTest, AShortcutUsesItsIconLocationThenItsTarget) {
  // Icon location naming a program: its first group is extracted.
  const qxtest::LnkSpec withIcon = ElsewhereWithIcon(Fixture("icon_named.exe"));
  CString iconName, baseName;
  MakeSoftIconFile(Lnk(withIcon, "Named.lnk"), iconName, baseName);
  // The name comes from the shortcut and not from the program that supplies the icon, which is
  // icon_named.exe.
  EXPECT_EQ(baseName, CString(L"Named"));
  EXPECT_EQ(iconName, CString(L"Named.ico"));
  EXPECT_TRUE(std::filesystem::exists(OwnIcon("Named.ico")));

  // Icon location naming an ".ico" file: copied as it is.
  const qxtest::LnkSpec withIco = ElsewhereWithIcon(Fixture("png.ico"));
  MakeSoftIconFile(Lnk(withIco, "Copied.lnk"), iconName, baseName);
  EXPECT_EQ(iconName, CString(L"Copied.ico"));
  // Equal bytes show that the file was copied and not taken apart and written anew.
  EXPECT_EQ(qxtest::ReadFileBytes(OwnIcon("Copied.ico")), qxtest::ReadFileBytes(Fixture("png.ico")));

  // No icon location: the target's icon.
  qxtest::LnkSpec toTarget;
  // The path is relative to the work folder because that is where Lnk puts the shortcut. With no
  // base path set, it is the link's only way to its target.
  toTarget.relativePath = U16(std::filesystem::relative(Fixture("ver_full.exe"), work_.path()));
  MakeSoftIconFile(Lnk(toTarget, "Target.lnk"), iconName, baseName);
  EXPECT_EQ(iconName, CString(L"Target.ico"));
  EXPECT_EQ(std::filesystem::file_size(OwnIcon("Target.ico")), 22u + 9640u);
}

TEST_F(SoftIconTest, AFileThatLoadsAsAShortcutIsOneWhateverItsName) {
  // The target is a Windows path that does not exist here, so only the stored icon location
  // can give an icon.
  const qxtest::LnkSpec link = ElsewhereWithIcon(Fixture("icon_named.exe"));
  qxtest::WriteFileBytes(work_.path() / "Menu.desktop.bak",
                         "[Desktop Entry]\nExec=/bin/true\nIcon=" + Fixture("png.ico").string() + "\n");
  struct Case {
    CString path;
    const wchar_t* iconName;
  };
  // Neither an unusual extension nor upper case may keep a shortcut from being read as one. Again
  // just the last extension goes, so "Menu.desktop.bak" yields "Menu.desktop.ico".
  const Case cases[] = {
      {Lnk(link, "Tool.link"), L"Tool.ico"},
      {Lnk(link, "Upper.LNK"), L"Upper.ico"},
      {CString((work_.path() / "Menu.desktop.bak").wstring().c_str()), L"Menu.desktop.ico"},
  };
  for (const Case& c : cases) {
    CString iconName, baseName;
    EXPECT_EQ(MakeSoftIconFile(c.path, iconName, baseName), 1);
    EXPECT_EQ(iconName, CString(c.iconName)) << c.path.GetString();
  }
  EXPECT_TRUE(std::filesystem::exists(OwnIcon("Tool.ico")));
  // The entry's Icon line names an ".ico" file, which is copied byte for byte as with a shortcut.
  EXPECT_EQ(qxtest::ReadFileBytes(OwnIcon("Menu.desktop.ico")), qxtest::ReadFileBytes(Fixture("png.ico")));
}

TEST_F(SoftIconTest, ADesktopEntrysPngIconIsWrappedIntoAnIcon) {
  // The 64x64 PNG image of the fixture icon, as a picture of its own in a theme folder.
  const std::string ico = qxtest::ReadFileBytes(Fixture("png.ico"));
  const auto images = win32::ParseIcoFile(win32::ByteView(ico));
  ASSERT_TRUE(images);
  const std::string png((*images)[1].bytes.AsString());
  // This is a standard place for a user's theme icons under the home folder, where a bare icon
  // name such as "qx-editor" is looked up.
  const auto theme = folders_.Home().path() / ".local/share/icons/hicolor/64x64/apps";
  std::filesystem::create_directories(theme);
  qxtest::WriteFileBytes(theme / "qx-editor.png", png);
  qxtest::WriteFileBytes(work_.path() / "Editor.desktop", "[Desktop Entry]\nExec=/bin/true\nIcon=qx-editor\n");
  qxtest::WriteFileBytes(work_.path() / "Byname.desktop",
                         "[Desktop Entry]\nExec=/bin/true\nIcon=" + (theme / "qx-editor.png").string() + "\n");

  // One entry gives the icon by theme name and the other by full path; both must lead to the same
  // result.
  for (const char* name : {"Editor", "Byname"}) {
    CString iconName, baseName;
    MakeSoftIconFile(CString((work_.path() / (std::string(name) + ".desktop")).wstring().c_str()), iconName, baseName);
    EXPECT_EQ(baseName, CString(std::wstring(name, name + std::strlen(name)).c_str()));
    // Stops if no icon was made, since the file read next would then not be there.
    ASSERT_EQ(iconName, baseName + L".ico") << name;
    const std::string written = qxtest::ReadFileBytes(OwnIcon((std::string(name) + ".ico").c_str()));
    const auto parsed = win32::ParseIcoFile(win32::ByteView(written));
    ASSERT_TRUE(parsed) << name;
    ASSERT_EQ(parsed->size(), 1u);
    EXPECT_EQ((*parsed)[0].entry.width, 64);
    // The PNG is stored unchanged as the single image; only the icon header and its entry are put
    // in front.
    EXPECT_EQ((*parsed)[0].bytes.AsString(), png);
  }
}

TEST_F(SoftIconTest, WithoutAnIconTheSkinPictureIsNamed) {
  struct Case {
    const char* what;
    CString path;
  };
  qxtest::LnkSpec windowsTarget;  // a Windows path that does not exist here
  windowsTarget.localBasePath = "C:\\Program Files\\";
  windowsTarget.commonPathSuffix = "app.exe";
  qxtest::LnkSpec missingIco;
  missingIco.localBasePath = "C:\\x\\";
  missingIco.commonPathSuffix = "a.exe";
  // The icon location has the right extension but leads nowhere, and the target doesn't exist
  // either, so both sources fail.
  missingIco.iconLocation = u"C:\\nowhere\\a.ico";
  const auto damaged = work_.path() / "Damaged.lnk";
  // The extension alone doesn't make a shortcut; this content can't be loaded as one.
  qxtest::WriteFileBytes(damaged, "not a link");
  const auto unknownIcon = work_.path() / "Unknown.desktop";
  qxtest::WriteFileBytes(unknownIcon, "[Desktop Entry]\nExec=/bin/true\nIcon=qx-no-such-icon\n");
  const Case cases[] = {
      {"program without icons", CString(Fixture("no_resources.exe").wstring().c_str())},
      {"program with an oversize icon", CString(Fixture("icon_oversize.exe").wstring().c_str())},
      {"missing program", CString((work_.path() / "gone.exe").wstring().c_str())},
      {"shortcut to a Windows path", Lnk(windowsTarget, "Win.lnk")},
      {"shortcut naming a missing ico", Lnk(missingIco, "Ico.lnk")},
      {"damaged shortcut", CString(damaged.wstring().c_str())},
      {"desktop entry with an unknown icon name", CString(unknownIcon.wstring().c_str())},
  };
  for (const Case& c : cases) {
    CString iconName, baseName;
    // The result is 1 here too, so it doesn't tell a caller whether an own icon was made. The icon
    // name does, as it is then the fixed skin picture and not one built from the base name.
    EXPECT_EQ(MakeSoftIconFile(c.path, iconName, baseName), 1) << c.what;
    EXPECT_EQ(iconName, CString(L"SoftLogIcon.png")) << c.what;
    // The base name must be filled in even without an icon.
    EXPECT_FALSE(baseName.IsEmpty()) << c.what;
  }
  // The folder for own icons must exist at the end, although none of the cases yields an icon of
  // its own.
  EXPECT_TRUE(std::filesystem::is_directory(folders_.DataRoot() / "OwnIcon"));
}

}  // namespace
