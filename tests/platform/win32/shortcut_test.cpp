// Shell links built byte by byte from the MS-SHLLINK layout, and ".desktop" entries.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/command_output.h"
#include "tests/support/lnk_writer.h"
#include "tests/support/temp_home.h"
#include "win32/shortcut.h"

namespace {

class ShortcutTest : public ::testing::Test {
 protected:
  // Saving again under the same name replaces the earlier file.
  std::wstring Save(const std::string& bytes, const char* name = "link.lnk") {
    const auto path = dir_.path() / name;
    qxtest::WriteFileBytes(path, bytes);
    return path.wstring();
  }
  // The zeroed buffer makes the result an empty string when GetPath writes nothing. cch may be
  // smaller than MAX_PATH to test cutting, but not larger. The HRESULT goes to lastResult_, which
  // the next call overwrites.
  std::wstring Path(CShellLink& link, DWORD flags = SLGP_UNCPRIORITY, int cch = MAX_PATH) {
    wchar_t buffer[MAX_PATH] = {};
    const HRESULT hr = link.GetPath(buffer, cch, nullptr, flags);
    lastResult_ = hr;
    return buffer;
  }
  qxtest::TempDir dir_;
  HRESULT lastResult_ = S_OK;
};

TEST_F(ShortcutTest, LocalBasePathAndSuffixInTheAnsiCodePage) {
  qxtest::LnkSpec shape;
  shape.localBasePath = "C:\\Program Files\\\xB3\xCC\xD0\xF2\\";  // "程序" in GBK
  shape.commonPathSuffix = "app.exe";
  shape.arguments = u"--quiet";
  shape.workingDir = u"C:\\Program Files";
  shape.iconLocation = u"C:\\icons\\app.ico";
  shape.iconIndex = 2;
  // The explicit length 4 is needed because the literal contains a zero byte that would otherwise
  // end the string. Together with the 16 filler bytes the item is 20 bytes long.
  shape.idList = std::string("\x14\x00\x1F\x50", 4) + std::string(16, '\x01');
  CShellLink link;
  ASSERT_EQ(link.Load(Save(qxtest::WriteLnk(shape)).c_str(), STGM_READ), S_OK);
  EXPECT_EQ(Path(link), L"C:\\Program Files\\程序\\app.exe");
  EXPECT_EQ(lastResult_, S_OK);

  wchar_t text[MAX_PATH];
  int index = -1;
  ASSERT_EQ(link.GetIconLocation(text, MAX_PATH, &index), S_OK);
  EXPECT_STREQ(text, L"C:\\icons\\app.ico");
  EXPECT_EQ(index, 2);
  ASSERT_EQ(link.GetArguments(text, MAX_PATH), S_OK);
  EXPECT_STREQ(text, L"--quiet");
  ASSERT_EQ(link.GetWorkingDirectory(text, MAX_PATH), S_OK);
  EXPECT_STREQ(text, L"C:\\Program Files");
}

TEST_F(ShortcutTest, UnicodeFormsWinAndTheNetworkPathComesFirstWithUncPriority) {
  qxtest::LnkSpec shape;
  shape.localBasePath = "C:\\X\\";
  shape.commonPathSuffix = "a.exe";
  shape.localBasePathUnicode = u"D:\\软件\\";
  shape.commonPathSuffixUnicode = u"盒子.exe";
  shape.netName = "\\\\server\\share";
  CShellLink link;
  ASSERT_EQ(link.Load(Save(qxtest::WriteLnk(shape)).c_str(), STGM_READ), S_OK);
  // With no flags the local path is given. UNC priority switches to the share name, joined to the
  // same Unicode suffix by a backslash that netName itself lacks.
  EXPECT_EQ(Path(link, 0), L"D:\\软件\\盒子.exe");
  EXPECT_EQ(Path(link, SLGP_UNCPRIORITY), L"\\\\server\\share\\盒子.exe");
}

TEST_F(ShortcutTest, OtherTargetsAndTheirOrder) {
  struct Case {
    const char* what;
    qxtest::LnkSpec shape;
    std::wstring expected;
  };
  // A relative path starts from the folder that holds the link: for a link in /tmp/q,
  // "..\bin\.\tool.exe" becomes /tmp/bin/tool.exe. An environment target beats the relative path
  // and comes back with its variable unexpanded. With unicode off, the strings are stored in the
  // ANSI form and must read the same.
  qxtest::LnkSpec relative;
  relative.relativePath = u"..\\bin\\.\\tool.exe";
  qxtest::LnkSpec environment;
  environment.environmentTarget = "%ProgramFiles%\\tool.exe";
  environment.relativePath = u"ignored.exe";
  qxtest::LnkSpec ansi;
  ansi.unicode = false;
  ansi.relativePath = u"tool.exe";
  qxtest::LnkSpec nothing;
  nothing.name = u"no target";
  const std::wstring folder = dir_.path().wstring();
  const std::wstring parent = dir_.path().parent_path().wstring();
  const Case cases[] = {
      {"relative", relative, parent + L"/bin/tool.exe"},
      {"environment", environment, L"%ProgramFiles%\\tool.exe"},
      {"ansi strings", ansi, folder + L"/tool.exe"},
      {"none", nothing, L""},
  };
  for (const Case& c : cases) {
    CShellLink link;
    ASSERT_EQ(link.Load(Save(qxtest::WriteLnk(c.shape)).c_str(), STGM_READ), S_OK) << c.what;
    EXPECT_EQ(Path(link), c.expected) << c.what;
    // A link without a target still loads; GetPath reports it with S_FALSE.
    EXPECT_EQ(lastResult_, c.expected.empty() ? S_FALSE : S_OK) << c.what;
  }
}

TEST_F(ShortcutTest, LongTargetsAreCutToTheBuffer) {
  qxtest::LnkSpec shape;
  shape.localBasePath = "C:\\" + std::string(300, 'a');
  CShellLink link;
  ASSERT_EQ(link.Load(Save(qxtest::WriteLnk(shape)).c_str(), STGM_READ), S_OK);
  // The size includes the terminator: 10 leaves nine characters, "C:\" and six of the 300 letters.
  EXPECT_EQ(Path(link, 0, 10), L"C:\\aaaaaa");
  EXPECT_EQ(Path(link, 0, MAX_PATH).size(), static_cast<std::size_t>(MAX_PATH - 1));
}

TEST_F(ShortcutTest, CutAndDamagedLinksFailToLoad) {
  qxtest::LnkSpec shape;
  shape.localBasePath = "C:\\Tools\\";
  shape.commonPathSuffix = "t.exe";
  shape.iconLocation = u"C:\\t.ico";
  shape.idList = std::string(10, '\x02');
  const std::string full = qxtest::WriteLnk(shape);
  // Every shorter prefix loses at least one byte of the header, the lists or the strings, so each
  // must fail and leave the path empty. Losing only the terminal block is not tested.
  const std::size_t endOfStrings = full.size() - 4;  // before the terminal block
  for (std::size_t cut = 0; cut < endOfStrings; ++cut) {
    CShellLink link;
    EXPECT_TRUE(FAILED(link.Load(Save(full.substr(0, cut)).c_str(), STGM_READ))) << "cut at " << cut;
    EXPECT_EQ(Path(link), L"");
  }
  std::string badClsid = full;
  // The header opens with a four-byte size followed by the 16-byte class id, so byte 5 falls
  // inside the id.
  badClsid[5] ^= 1;
  CShellLink link;
  EXPECT_TRUE(FAILED(link.Load(Save(badClsid).c_str(), STGM_READ)));
  std::string badOffset = full;
  // 76 bytes of header, then 14 for the item list (2 for its size, 10 of data, 2 for the end
  // mark), then 16 to the field inside LinkInfo. The extra 1 picks the second byte, which makes
  // the little-endian offset at least 0x7F00.
  badOffset[76 + 14 + 16 + 1] = '\x7F';  // LocalBasePathOffset far outside LinkInfo
  EXPECT_TRUE(FAILED(link.Load(Save(badOffset).c_str(), STGM_READ)));
  EXPECT_TRUE(FAILED(link.Load(Save("").c_str(), STGM_READ)));
  EXPECT_TRUE(FAILED(link.Load((dir_.path() / "missing.lnk").wstring().c_str(), STGM_READ)));
}

TEST_F(ShortcutTest, DesktopEntriesAreTheLinuxShortcut) {
  // Only the [Desktop Entry] group counts, so the later Exec=/bin/false must not win. The quoted
  // first word of Exec is the target, the rest the arguments, with the %U placeholder dropped. The
  // plain Name is used, not the one marked [en].
  const std::string entry =
      "# comment\n"
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=文本编辑\n"
      "Name[en]=Text editor\n"
      "Exec=\"/opt/my editor/bin/edit\" --new-window %U\n"
      "Icon=/opt/my editor/edit.ico\n"
      "Path=/opt/my editor\n"
      "[Desktop Action New]\n"
      "Exec=/bin/false\n";
  CShellLink link;
  ASSERT_EQ(link.Load(Save(entry, "edit.desktop").c_str(), STGM_READ), S_OK);
  EXPECT_EQ(Path(link), L"/opt/my editor/bin/edit");
  wchar_t text[MAX_PATH];
  int index = 0;
  ASSERT_EQ(link.GetIconLocation(text, MAX_PATH, &index), S_OK);
  EXPECT_STREQ(text, L"/opt/my editor/edit.ico");
  ASSERT_EQ(link.GetArguments(text, MAX_PATH), S_OK);
  EXPECT_STREQ(text, L"--new-window");
  ASSERT_EQ(link.GetDescription(text, MAX_PATH), S_OK);
  EXPECT_STREQ(text, L"文本编辑");

  // Loading into the same object replaces the earlier entry. A bare command name is looked up on
  // PATH and comes back as an absolute path.
  ASSERT_EQ(link.Load(Save("[Desktop Entry]\nExec=sh -c true\n", "sh.desktop").c_str(), STGM_READ), S_OK);
  const std::wstring shell = Path(link);
  EXPECT_TRUE(shell.size() > 3 && shell.substr(shell.size() - 3) == L"/sh" && shell[0] == L'/') << "found on PATH";

  EXPECT_TRUE(FAILED(link.Load(Save("Exec=/bin/true\n", "none.desktop").c_str(), STGM_READ)));
}

// The hand-built links read the same in liblnk's lnkinfo, an independent reader of the format.
TEST_F(ShortcutTest, AnIndependentReaderAgreesOnTheHandBuiltLinks) {
  // command -v prints nothing for a tool it cannot find.
  if (qxtest::CommandOutput("command -v lnkinfo").empty()) GTEST_SKIP() << "lnkinfo (liblnk-utils) is not installed";
  qxtest::LnkSpec shape;
  shape.localBasePath = "C:\\Tools\\";
  shape.commonPathSuffix = "tool.exe";
  shape.netName = "\\\\server\\share";
  shape.arguments = u"--run now";
  shape.workingDir = u"C:\\Tools";
  shape.iconLocation = u"C:\\Tools\\tool.ico";
  shape.relativePath = u"..\\Tools\\tool.exe";
  const std::wstring path = Save(qxtest::WriteLnk(shape), "peer.lnk");
  // Copying wide characters one by one into a narrow string suits only an ASCII path. Error output
  // is merged in so that a failed check shows it.
  const std::string info = qxtest::CommandOutput("lnkinfo '" + std::string(path.begin(), path.end()) + "' 2>&1");
  for (const char* line : {"Local path\t\t\t: C:\\Tools\\tool.exe", "Network path\t\t\t: \\\\server\\share\\tool.exe",
                           "Command line arguments\t\t: --run now", "Working directory\t\t: C:\\Tools",
                           "Icon location\t\t\t: C:\\Tools\\tool.ico", "Relative path\t\t\t: ..\\Tools\\tool.exe"}) {
    EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
  }
  CShellLink link;
  ASSERT_EQ(link.Load(path.c_str(), STGM_READ), S_OK);
  EXPECT_EQ(Path(link, 0), L"C:\\Tools\\tool.exe");
  EXPECT_EQ(Path(link, SLGP_UNCPRIORITY), L"\\\\server\\share\\tool.exe");
}

}  // namespace
