// The detection rules of installed products and the Uninstall reader, against RegInfo.xml files in
// both encodings, a registry with both views, INI files and PE files with version resources.

#include <cstdlib>

#include "net/categorys_list.h"
#include "soft/desktop_items.h"
#include "soft/reg_info_manager.h"
#include "soft/uninstall_reader.h"
#include "tests/soft/desktop_fixture.h"
#include "win32/codepage.h"

namespace softtest {
namespace {

namespace fs = std::filesystem;

// Gives each test the three inputs of detection: AddEntry writes Uninstall keys, Install makes
// program folders and WriteRules writes RegInfo.xml. A rule that matches an entry's key name joins
// the entry's folder with its own RunExe, and the result counts only if that file exists.
class DetectionRules : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    // Must be set before a test touches the registry, and is unset in TearDown so that later tests
    // don't look into this test's temporary folder.
    setenv("QX_REGISTRY_DIR", registry_.path().c_str(), 1);
    installs_ = programs_.path() / "installs";
    fs::create_directories(installs_);
  }
  void TearDown() override {
    unsetenv("QX_REGISTRY_DIR");
    DesktopTest::TearDown();
  }

  // An Uninstall subkey in one view (64: KEY_WOW64_64KEY, else the 32-bit view).
  void AddEntry(int view, const std::string& name, const std::string& location, const std::string& inno = "",
                const std::wstring& uninstall = L"unins000.exe") {
    HKEY key = nullptr;
    CString path = CString(kUninstallKeyPath) + L"\\" + W(name);
    REGSAM sam = KEY_ALL_ACCESS | (view == 64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY);
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, sam, nullptr, &key, nullptr), ERROR_SUCCESS);
    auto set = [&](const wchar_t* value, const std::wstring& text) {
      // The size is in bytes and includes the terminating null, as REG_SZ data requires: "1.0"
      // counts as 4 characters.
      RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    };
    set(L"InstallLocation", win32::Utf8ToWide(location));
    // Without a version the value is left out altogether, not written as an empty text.
    if (!inno.empty()) set(L"Inno Setup: Setup Version", win32::Utf8ToWide(inno));
    set(L"UninstallString", uninstall);
    RegCloseKey(key);
  }
  // An install folder with a program file; the folder text ends with a separator.
  std::string Install(const std::string& folder, const std::string& exe = "run.exe") {
    fs::create_directories(installs_ / folder);
    qxtest::WriteFileBytes(installs_ / folder / exe, "MZ");
    // The separator matters because RunExe is appended to this text as it stands.
    return (installs_ / folder).string() + "/";
  }
  void WriteRules(const std::string& body, bool utf16) {
    // The body comes in as UTF-8 and is converted below; the encoding declared here has to agree
    // with the bytes written.
    std::string xml = "<?xml version=\"1.0\" encoding=\"" + std::string(utf16 ? "UTF-16" : "GB2312") +
                      "\"?>\r\n<RegInfo>" + body + "</RegInfo>";
    std::string bytes;
    if (utf16) {
      // FF FE is the byte-order mark of little-endian UTF-16.
      bytes = "\xFF\xFE" + win32::WideToUtf16Le(win32::Utf8ToWide(xml));
    } else {
      bytes = win32::WideToAnsi(win32::Utf8ToWide(xml));
    }
    qxtest::WriteFileBytes(env_.appDir() / "SoftInfo" / "RegInfo.xml", bytes);
  }

  qxtest::TempDir registry_;
  fs::path installs_;
};

TEST_F(DetectionRules, RulesLoadFromBothEncodingsAndMatchAsTheyAreWritten) {
  // Four elements, of which two become rules. The first rule's conditions cover both kinds: one
  // has only an Area, the other has a Name and an Area.
  const std::string body =
      "<Reg Name=\"Corvane水务*\" SoftName=\"水务通\" RunExe=\"run.exe\" SoftID=\"2001\">"
      "<C Area=\"上海\" SoftID=\"2002\"/><C Name=\"Pro*\" Area=\"北京\" SoftName=\"水务通专业版\" "
      "SoftID=\"2003\"/></Reg>"
      "<Reg Name=\"\" SoftName=\"empty\" SoftID=\"1\"/><Other Name=\"x\"/>"
      "<Reg Name=\"*Corvane\" SoftName=\"star first\" SoftID=\"9\"/>";
  for (bool utf16 : {true, false}) {
    WriteRules(body, utf16);
    CRegInfoManager rules;
    ASSERT_EQ(rules.LoadRules(), 1) << utf16;
    ASSERT_EQ(rules.m_arrRules.GetSize(), 2) << "the empty Name and other elements are left out";
    EXPECT_EQ(U(rules.m_arrRules[0]->SoftName), "水务通");
    ASSERT_EQ(rules.m_arrRules[0]->m_arrConditions.GetSize(), 2);
    EXPECT_EQ(rules.m_arrRules[0]->m_arrConditions[1]->m_nKind, 2) << "a Name wins over an Area";
    // 2003 is the SoftID of a condition, so the search looks into the conditions too and returns
    // the rule that owns the match.
    EXPECT_EQ(rules.FindRuleForSoft(2003), rules.m_arrRules[0]);
    EXPECT_EQ(rules.FindRuleForSoft(4242), nullptr);
  }
  // Reads the file left by the loop's last round, the GB2312 one.
  CRegInfoManager rules;
  rules.LoadRules();
  // The first key holds the pattern in its middle and meets no condition, since its area is 全国 and
  // not 上海, so it keeps the rule's own 2001. The second also holds "Pro", which is enough for 2003
  // although that condition names 北京. The last lacks 水务.
  struct Case {
    const char* subKey;
    bool matches;
    int softType;
    const char* softName;
  } cases[] = {
      {"{X} Corvane水务通_is1", true, 2001, "水务通"},
      {"Corvane水务 Pro_is1", true, 2003, "水务通专业版"},
      {"corvane水务_is1", false, 0, ""},  // case matters
      {"Corvane其他", false, 0, ""},
  };
  for (const Case& c : cases) {
    CDesktopSoftRecord entry, record;
    entry.RunPath = L"C:\\P\\";
    EXPECT_EQ(MatchRule(*rules.m_arrRules[0], W(c.subKey), entry, record), c.matches) << c.subKey;
    if (!c.matches) continue;
    EXPECT_EQ(record.SoftType, c.softType) << c.subKey;
    EXPECT_EQ(U(record.SoftName), c.softName) << c.subKey;
    EXPECT_EQ(U(record.RunPath), "C:\\P\\run.exe");
    EXPECT_EQ(U(record.Area), "全国");
  }
  // The second rule's Name begins with its star, which leaves no text to search for, so even a key
  // equal to the rest of the Name fails.
  CDesktopSoftRecord entry, record;
  EXPECT_FALSE(MatchRule(*rules.m_arrRules[1], L"Corvane", entry, record)) << "an empty pattern matches nothing";
}

TEST_F(DetectionRules, TheReaderKeepsTheMakersEntriesWithThe32BitViewWinning) {
  // The same name goes into both views with different folders, so RunPath shows which view won.
  // The 32-bit one is written first and still wins, so the result doesn't come from the last
  // write.
  AddEntry(32, "Corvane Both_is1", "C:\\32\\", "5.5.9");
  AddEntry(64, "Corvane Both_is1", "C:\\64\\", "5.5.9");
  AddEntry(64, "水利助手", "C:\\W\\");
  AddEntry(64, "Marlit Viewer", "C:\\M\\");
  AddEntry(64, "Other Vendor", "C:\\O\\");
  // The location is 3 + 300 + 1 = 304 characters long. The entry itself must stay in the map; only
  // its RunPath is lost.
  AddEntry(32, "Corvane Long", "C:\\" + std::string(300, 'x') + "\\");
  CUninstallMap map = ReadUninstallKeyBothViews();
  std::vector<std::string> names;
  for (auto& [name, record] : map) names.push_back(U(name));
  EXPECT_EQ(names, (std::vector<std::string>{"Corvane Both_is1", "Corvane Long", "Marlit Viewer", "水利助手"}));
  EXPECT_EQ(U(map[L"Corvane Both_is1"].RunPath), "C:\\32\\");
  EXPECT_EQ(U(map[L"Corvane Both_is1"].Version), "5.5.9");
  EXPECT_EQ(U(map[L"Corvane Both_is1"].UninstallString), "unins000.exe");
  EXPECT_TRUE(map[L"Corvane Long"].RunPath.IsEmpty()) << "a value longer than its buffer is left empty";
}

TEST_F(DetectionRules, AreaVersionAndRunPathComeFromTheInstallFolder) {
  const fs::path pe = fs::path(QX_SOURCE_DIR) / "tests/data/pe";
  std::string area = Install("area");
  fs::create_directories(installs_ / "area" / "conf");
  // Written in the ANSI code page because the value isn't ASCII; the other INI file is plain ASCII
  // and needs no conversion.
  qxtest::WriteFileBytes(installs_ / "area" / "conf" / "a.ini", win32::WideToAnsi(L"[Local]\r\nArea=上海\r\n"));
  std::string noKey = Install("nokey");
  fs::create_directories(installs_ / "nokey" / "conf");
  qxtest::WriteFileBytes(installs_ / "nokey" / "conf" / "a.ini", "[Local]\r\nOther=1\r\n");
  std::string ver = Install("ver");
  // Only second.exe is made. The first.exe that VerInfo names before it stays missing, which
  // forces the step to the next name in the list.
  fs::copy_file(pe / "ver_full.exe", installs_ / "ver" / "second.exe");
  std::string noSlash = Install("noslash");
  // Without the separator the joined path ends in "noslashrun.exe", which doesn't exist, although
  // run.exe does lie in the folder.
  noSlash.pop_back();
  AddEntry(32, "Corvane A", area, "1.0");
  AddEntry(32, "Corvane B", noKey, "1.0");
  AddEntry(32, "Corvane C", ver, "7.7");
  AddEntry(32, "Corvane D", noSlash, "1.0");
  WriteRules(
      "<Reg Name=\"Corvane A\" SoftName=\"A\" AreaMode=\"1\" Area=\"conf\\a.ini|||Local|||Area\" RunExe=\"run.exe\" "
      "SoftID=\"1\"><C Area=\"上海\" SoftID=\"11\"/></Reg>"
      "<Reg Name=\"Corvane B\" SoftName=\"B\" AreaMode=\"1\" Area=\"conf\\a.ini|||Local|||Area\" RunExe=\"run.exe\" "
      "SoftID=\"2\"/>"
      "<Reg Name=\"Corvane C\" SoftName=\"C1\" VerMode=\"1\" VerInfo=\"first.exe|||second.exe\" RunExe=\"run.exe\" "
      "SoftID=\"3\"/>"
      "<Reg Name=\"Corvane C\" SoftName=\"C2\" VerMode=\"2\" VerInfo=\"second.exe\" RunExe=\"run.exe\" SoftID=\"4\"/>"
      "<Reg Name=\"Corvane D\" SoftName=\"D\" RunExe=\"run.exe\" SoftID=\"5\"/>",
      false);
  CRegInfoManager rules;
  ASSERT_EQ(rules.LoadRules(), 1);
  CDetectedSoftMap detected;
  rules.DetectInstalled(detected);
  // Four entries and five rules give three programs: A, B and C. Both rules for C lead to the same
  // run.exe, which counts once, and D has no file.
  ASSERT_EQ(detected.size(), 3u) << "the folder without its separator gives no program file";
  const CDesktopSoftRecord& a = detected[W(area + "run.exe")];
  EXPECT_EQ(U(a.Area), "上海");
  // The rule's own SoftID is 1; the 上海 read from the INI file meets its condition, which turns it
  // into 11.
  EXPECT_EQ(a.SoftType, 11) << "the area condition decides";
  EXPECT_EQ(U(detected[W(noKey + "run.exe")].Area), "全国") << "a missing INI key gives the nationwide area";
  const CDesktopSoftRecord& c = detected[W(ver + "run.exe")];
  EXPECT_EQ(U(c.SoftName), "C1") << "the first rule keeps the RunPath";
  EXPECT_EQ(U(c.Version), "1.2.3.4") << "ProductVersion of the second file, the first missing";
  // The second rule for C lost its RunPath to the first, so its version can't be seen in the map
  // and is asked for directly.
  CDesktopSoftRecord entry;
  entry.RunPath = W(ver);
  entry.Version = L"7.7";
  EXPECT_EQ(U(GetRuleVersion(*rules.m_arrRules[3], entry)), "1.2.3.4") << "FileVersion \"1, 2, 3, 4\" tidied";
  // This folder has neither first.exe nor second.exe, so the version already in the entry, 7.7,
  // comes back.
  entry.RunPath = W(noKey);
  EXPECT_EQ(U(GetRuleVersion(*rules.m_arrRules[2], entry)), "7.7") << "no version file: the Inno version";
}

// Five entries each meet a rule, and four must drop out, each for one reason: its RunPath is on
// the desktop, its SoftType and version are, its id has no catalogue icon, or its program file is
// missing.
TEST_F(DetectionRules, NewProductsLeaveOutWhatTheDesktopHoldsOrCannotShow) {
  MakeWindow();
  FillPages(1, 1);
  std::string onDesktop = Install("ondesk");
  std::string sameVersion = Install("samever");
  std::string fresh = Install("fresh");
  std::string noIcon = Install("noicon");
  std::string gone = installs_.string() + "/gone/";
  // Catalogue entries with icons already in the icon folder (1004 has none).
  CQXCategorysList& list = CInterface2Net::GetInstance()->GetCategorysList();
  auto* first = new CQXCategorysList::CQXCategorysInfo;
  auto* second = new CQXCategorysList::CQXSecondCategoryInfo;
  for (int id : {1001, 1002, 1003, 1005}) {
    auto* s = new CQXCategorysList::CQX_SimSoftInfo;
    s->id = id;
    s->ico = W("p" + std::to_string(id) + ".ico");
    qxtest::WriteFileBytes(env_.home() / "Documents" / "Tovrek Files" / "SysIcon" / ("p" + std::to_string(id) + ".ico"),
                           "ico");
    second->m_arrSoft.Add(s);
  }
  first->m_arrSecond.Add(second);
  list.m_arrCategory.Add(first);

  COwnSoft_SoftInfo* held = NewProgram("held", 1001);
  CDesktopSoftRecord heldRecord = held->m_record;
  // The very path the OnDesk entry will give: its folder plus the rule's RunExe.
  heldRecord.RunPath = W(onDesktop + "run.exe");
  SetSoftRecord(held, heldRecord);
  // Keeps its own RunPath, twin.exe, so only SoftType 1002 together with version 2.0 can tie it to
  // the Same entry.
  COwnSoft_SoftInfo* twin = NewProgram("twin", 1002);
  CDesktopSoftRecord twinRecord = twin->m_record;
  twinRecord.Version = L"2.0";
  SetSoftRecord(twin, twinRecord);
  COwnSoftItemList placed;
  placed.Add(held);
  placed.Add(twin);
  ASSERT_EQ(opr_->AppendItems(placed), 1);

  // The first rule's Name is contained in every entry's name, so the Fresh entry meets both rules:
  // it gets 1003 from the first, where no condition fits, and 1005 from the second.
  WriteRules(
      "<Reg Name=\"Corvane\" SoftName=\"P\" RunExe=\"run.exe\" SoftID=\"1003\">"
      "<C Name=\"OnDesk\" SoftName=\"P\" SoftID=\"1001\"/><C Name=\"Same\" SoftName=\"P\" SoftID=\"1002\"/>"
      "<C Name=\"NoIcon\" SoftName=\"P\" SoftID=\"1004\"/></Reg>"
      "<Reg Name=\"Corvane Fresh\" SoftName=\"Twice\" RunExe=\"run.exe\" SoftID=\"1005\"/>",
      true);
  CUninstallMap entries;
  auto entry = [&](const char* name, const std::string& folder, const char* version) {
    CDesktopSoftRecord r;
    r.SoftName = W(name);
    r.RunPath = W(folder);
    r.Version = W(version);
    entries.emplace(W(name), r);
  };
  entry("Corvane OnDesk", onDesktop, "1.0");
  entry("Corvane Same", sameVersion, "2.0");
  entry("Corvane NoIcon", noIcon, "1.0");
  // Meets no condition and so gets 1003, which has an icon; the folder that was never created is
  // the one thing that keeps it out.
  entry("Corvane Gone", gone, "1.0");
  entry("Corvane Fresh", fresh, "3.0");
  CRegInfoManager rules;
  ASSERT_EQ(rules.LoadRules(), 1);
  COwnSoftItemList found;
  ASSERT_EQ(rules.DetectNewProducts(opr_.get(), entries, found), 1);
  std::vector<std::pair<int, std::string>> got;
  for (int i = 0; i < found.GetSize(); ++i) {
    auto* item = static_cast<COwnSoft_SoftInfo*>(found[i]);
    got.emplace_back(item->m_record.SoftType, U(item->m_record.RunPath));
    // The found items were never placed on a page, so the test deletes them itself.
    delete item;
  }
  // The fresh product twice: two rules give one RunPath, and only the desktop's items are tested.
  EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{{1003, fresh + "run.exe"}, {1005, fresh + "run.exe"}}));
}

TEST_F(DetectionRules, ProgramsWhoseFileIsGoneLeaveTheDesktopAlsoFromFolders) {
  MakeWindow();
  // One page without items, so the names compared at the end are just those appended here.
  FillPages(1, 0);
  COwnSoft_SoftInfo* kept = NewProgram("kept");
  COwnSoft_SoftInfo* gone = NewProgram("gone");
  COwnSoft_FolderInfo* folder = NewFolder("box", 2);  // box_0 and box_1
  COwnSoftItemList items;
  items.Add(kept);
  items.Add(gone);
  items.Add(folder);
  ASSERT_EQ(opr_->AppendItems(items), 1);
  // The items stay on the desktop while their files go; nothing changes until RemoveMissingItems
  // looks for the files.
  fs::remove(U(gone->m_record.RunPath));
  fs::remove(U(static_cast<COwnSoft_SoftInfo*>(folder->m_arrChildren[1])->m_record.RunPath));
  opr_->RemoveMissingItems();
  // The folder has no program file of its own and stays, even with a single child left.
  EXPECT_EQ(Names(opr_->m_arrPages[0]), (std::vector<std::string>{"kept", "box"}));
  ASSERT_EQ(folder->m_arrChildren.GetSize(), 1);
  EXPECT_EQ(U(static_cast<COwnSoft_SoftInfo*>(folder->m_arrChildren[0])->m_record.SoftName), "box_0");
}

}  // namespace
}  // namespace softtest
