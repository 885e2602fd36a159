// The update check (shipped list, served configuration, the version rule) and the icon file of a
// desktop record, against the local maker server.
#include <chrono>
#include <memory>
#include <thread>

#include "core/icon_cache.h"
#include "net/categorys_list.h"
#include "soft/auto_update_info.h"
#include "soft/icon_fetcher.h"
#include "soft/soft_icon_path.h"
#include "soft/update_check.h"
#include "tests/soft/desktop_fixture.h"
#include "tools/devserver/server.h"

namespace softtest {
namespace {

namespace fs = std::filesystem;

class Updates : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    // Product 2001 has no version file. Product 77 names an INI file, a section and a key,
    // separated by three bars, as the source of its fifth version part. Product 78 lacks the key,
    // which makes its entry unusable. The base SetUp has to run first because env_ supplies the
    // folder.
    qxtest::WriteFileBytes(
        env_.appDir() / "SoftInfo" / "AutoUpdateInfo.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><AutoUpdateInfo>"
        "<Soft softid=\"2001\" SoftName=\"QXPlayer\" Area=\"全国\" VerFilePath=\"\"/>"
        "<Soft softid=\"77\" SoftName=\"Build\" Area=\"全国\" VerFilePath=\"conf\\build.ini|||Ver|||Build\"/>"
        "<Soft softid=\"78\" SoftName=\"Build\" Area=\"全国\" VerFilePath=\"conf\\build.ini|||Ver\"/>"
        "</AutoUpdateInfo>");
  }
  // Builds one release element from a dotted version. Values are not escaped, so names and areas
  // must be free of special characters.
  static std::string Release(const std::string& name, const std::string& v, const std::string& mode,
                             const std::string& area = "全国") {
    std::string a[5];
    size_t start = 0;
    for (int i = 0; i < 5; ++i) {
      size_t dot = v.find('.', start);
      // Missing parts become empty text. For 1.2 the second round finds no dot and moves start to
      // 3, the length of the text; substr accepts that position and gives an empty string for the
      // last three parts. Anything after the fifth part is ignored.
      a[i] = v.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
      start = dot == std::string::npos ? v.size() : dot + 1;
    }
    return "<R SoftName=\"" + name + "\" Area=\"" + area + "\" Ver1=\"" + a[0] + "\" Ver2=\"" + a[1] + "\" Ver3=\"" +
           a[2] + "\" Ver4=\"" + a[3] + "\" Ver5=\"" + a[4] + "\" UpdateMode=\"" + mode + "\"/>";
  }
};

// The cases spell out the rule. A higher fourth part is an update, as 12 is over 10, but 8.1 is
// not offered to 8.0. Commas count as dots, and an installed version of three parts never matches.
// Area must agree, and only the exact text False switches a release off.
TEST_F(Updates, NewerReleasesAreFoundByTheVersionRule) {
  fs::create_directories(programs_.path() / "conf");
  // This is the installed fifth part of product 77. With Build=5 a release ending in 7 is newer
  // and one ending in 4 is not, while the first four parts are equal. The file lies below the
  // folder of the program, as its VerFilePath is relative.
  qxtest::WriteFileBytes(programs_.path() / "conf" / "build.ini", "[Ver]\r\nBuild=5\r\n");
  CString run = Program("player");
  struct Case {
    const char* what;
    int softType;
    std::string installed;
    // One release element, put inside the C and G elements of the configuration by the loop below.
    std::string release;  // one release of the configuration
    int want;
  } cases[] = {
      {"a later build", 2001, "8.0.3.10", Release("QXPlayer", "8.0.3.12.0", "True"), 1},
      {"another minor version", 2001, "8.0.3.10", Release("QXPlayer", "8.1.0.0.0", "True"), 0},
      {"the same version", 2001, "8.0.3.10", Release("QXPlayer", "8.0.3.10.0", "True"), 0},
      {"commas", 2001, "8,0,3,10", Release("QXPlayer", "8.0.3.12.0", ""), 1},
      {"switched off", 2001, "8.0.3.10", Release("QXPlayer", "8.0.3.12.0", "False"), 0},
      {"lower-case false keeps it", 2001, "8.0.3.10", Release("QXPlayer", "8.0.3.12.0", "false"), 1},
      {"another area", 2001, "8.0.3.10", Release("QXPlayer", "8.0.3.12.0", "True", "北京"), 0},
      {"three parts", 2001, "8.0.3", Release("QXPlayer", "8.0.3.12.0", "True"), 0},
      {"not shipped", 999, "8.0.3.10", Release("QXPlayer", "8.0.3.12.0", "True"), 0},
      {"a fifth part above the INI build", 77, "8.0.3.10", Release("Build", "8.0.3.10.7", "True"), 1},
      {"a fifth part below the INI build", 77, "8.0.3.10", Release("Build", "8.0.3.10.4", "True"), 0},
      {"a broken VerFilePath", 78, "8.0.3.10", Release("Build", "8.0.3.12.0", "True"), 0},
  };
  for (const auto& c : cases) {
    // A new object for each case keeps the releases of one case from being seen by the next.
    CCurAutoUpdateXmlInfo info;
    ASSERT_EQ(info.m_shipped.LoadAutoUpdateInfo(), 1);
    // The three bytes in front are the UTF-8 byte-order mark, so the parser meets U+FEFF before
    // the first element. The hex escape ends at the angle bracket because that is not a hex digit.
    ASSERT_EQ(info.LoadUpdateConfig(W("\xEF\xBB\xBF<C><G>" + c.release + "</G></C>").Mid(0)), 1) << c.what;
    // For product 78 the numbers alone would call for an update, 12 against 10. The expected 0
    // comes from its incomplete VerFilePath.
    EXPECT_EQ(info.CheckItemBase_NeedUpdate(c.softType, run, W(c.installed), W("全国")), c.want) << c.what;
  }
  EXPECT_NE(env_.RunLog().find("CheckItemBase_NeedUpdate"), std::string::npos);
}

TEST_F(Updates, TheServedConfigurationIsReadWithAndWithoutAMarkAndBadTextGivesNoReleases) {
  devserver::ServerOptions options;
  options.dataDir = std::string(QX_SOURCE_DIR) + "/tools/devserver/data";
  devserver::Server server(options);
  server.Start();
  // The address can only be written once the server is running, since its port is asked for here.
  // The request below finds the server through this setting.
  env_.WriteMsgsIni("127.0.0.1", std::to_string(server.port()));
  CString reply;
  ASSERT_EQ(CInterface2Net::GetInstance()->SendServerRequest(CString(), GetUpdateConfigUrl(), reply, true), 1);
  ASSERT_FALSE(reply.IsEmpty());
  // This pins down what the table relies on: the mark reaches the caller as the first character,
  // so Mid(1) is the same text without it.
  EXPECT_EQ(reply[0], 0xFEFF);  // the host sends a byte-order mark
  // Here loaded is the return value of the parser and releases the number of entries it kept. Bad
  // and empty text must give 0 for both, so no partial list is left from the R element that was
  // read before the error.
  struct Case {
    const char* what;
    CString text;
    int loaded;
    int releases;
  } cases[] = {
      {"as served", reply, 1, 3},  // the release with UpdateMode "False" is left out
      {"without the mark", reply.Mid(1), 1, 3},
      {"with a comment and an instruction", W("<C><!-- c --><G><?pi x?><R SoftName=\"a\" Ver1=\"1\"/></G></C>"), 1, 1},
      {"malformed", W("<C><G><R SoftName=\"a\"></G>"), 0, 0},
      {"empty", CString(), 0, 0},
  };
  // The object is new each time, so the count below is that of one text alone.
  for (const auto& c : cases) {
    CCurAutoUpdateXmlInfo info;
    EXPECT_EQ(info.LoadUpdateConfig(c.text), c.loaded) << c.what;
    EXPECT_EQ(info.m_arrCurInfo.GetSize(), c.releases) << c.what;
  }
  server.Stop();
}

TEST_F(Updates, CheckSetsFlagsAndBadgesButEditModeHidesTheBadge) {
  MakeWindow();
  COwnSoft_SimPage* page = opr_->AddPage();
  COwnSoftItemList items, none;
  COwnSoft_SoftInfo* player = NewProgram("QXPlayer", 2001);
  player->m_record.Version = L"8.0.3.10";
  player->m_record.Area = W("全国");
  COwnSoft_SoftInfo* mine = NewProgram("mine");  // added by the user: never checked
  // The flag is set beforehand on purpose. If the check touched the user's own program, the 1
  // would turn into 0; with a flag of 0 a skipped item and a checked one would look the same.
  mine->m_bUpdate = 1;
  items.Add(player);
  items.Add(mine);
  ASSERT_EQ(opr_->FlowItems(page, items, none, COwnSoft_PageOpr::kFlowGrowing), 1);
  // The page is shown first, as the test goes on to ask whether a badge is visible.
  opr_->ShowPage(0);
  const CString config = W("\xEF\xBB\xBF<C><G>" + Release("QXPlayer", "8.0.3.12.0", "True") + "</G></C>");
  CheckUpdates(config, *opr_);
  EXPECT_EQ(player->m_bUpdate, 1);
  EXPECT_TRUE(player->GetUpdateBadge()->IsVisible());
  EXPECT_EQ(mine->m_bUpdate, 1);
  // Two items carry the flag at this point, but the counter is expected to read 1.
  opr_->UpdateBadges();
  // The counter counts catalogue products only: the user's own program is not one.
  EXPECT_EQ(U(CString(window_->pm.FindControl(L"updatacount")->GetText().GetString())), "1");
  opr_->SetEditMode(1);
  // Edit mode affects only what is drawn. The check still runs and keeps the flag at 1, so the
  // information is not lost while the badge is hidden.
  CheckUpdates(config, *opr_);
  EXPECT_EQ(player->m_bUpdate, 1);
  EXPECT_FALSE(player->GetUpdateBadge()->IsVisible());
  CheckUpdates(CString(), *opr_);  // an unreadable configuration clears every flag
  EXPECT_EQ(player->m_bUpdate, 0);
}

class Icons : public DesktopTest {
 protected:
  // Polls until the fetcher is idle and takes arrived icons as it goes. After 20 seconds the loop
  // gives up and the ASSERT fails, so a stuck fetch cannot hang the run. The steady clock keeps
  // the limit right if the system time is changed.
  static void WaitUntilIdle(CSoftIconFetcher& fetcher) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (fetcher.IsBusy() && std::chrono::steady_clock::now() < until) {
      fetcher.TakeArrived();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(fetcher.IsBusy());
  }
};

TEST_F(Icons, IconPathsFollowTheKindOfProgramAndCatalogueIconsAreFetched) {
  devserver::ServerOptions options;
  options.dataDir = std::string(QX_SOURCE_DIR) + "/tools/devserver/data";
  devserver::Server server(options);
  server.Start();
  CQXCategorysList& list = CInterface2Net::GetInstance()->GetCategorysList();
  auto* first = new CQXCategorysList::CQXCategorysInfo;
  auto* second = new CQXCategorysList::CQXSecondCategoryInfo;
  // Adds one product to the second category. It captures by reference and is used only while the
  // locals above are alive.
  auto add = [&](int id, const std::string& ico, const std::string& url) {
    auto* s = new CQXCategorysList::CQX_SimSoftInfo;
    s->id = id;
    s->ico = W(ico);
    s->icourl = W(url);
    second->m_arrSoft.Add(s);
  };
  add(1001, "qxwriter.png", server.BaseUrl() + "/icons/qxwriter.png");
  // The name climbs two folders up, while the address is an ordinary one on the local server. The
  // refusal expected below therefore has to come from the name.
  add(1002, "..\\..\\evil.png", server.BaseUrl() + "/icons/qxsheet.png");
  add(1003, "gone.ico", server.BaseUrl() + "/icons/none.ico");
  // This entry has the type number of the user's own programs. Their icon must still come from the
  // record, so finding this entry by its id must not change the result.
  add(kUserSoftType, "SoftLogIcon.png", server.BaseUrl() + "/icons/qxsheet.png");
  qxtest::TempDir workingDir;
  const fs::path startedIn = fs::current_path();
  // The process moves to an empty folder for the length of the test. A file written under a
  // relative name would land there and be found by the check at the end.
  fs::current_path(workingDir.path());
  first->m_arrSecond.Add(second);
  list.m_arrCategory.Add(first);

  struct Case {
    const char* what;
    int softType;
    std::string iconPath;
    int result;
    std::string path;     // relative to the data folder, or absolute when it starts with '/'
    std::string newIcon;  // the record's IconPath afterwards
  } cases[] = {
      {"user program, icon file", kUserSoftType, "Demo.ICO", 1, "OwnIcon/Demo.ICO", "Demo.ICO"},
      {"user program, skin picture", kUserSoftType, "SoftLogIcon.png", 1, "SoftLogIcon.png", "SoftLogIcon.png"},
      {"catalogue product", 1001, "old.ico", 1, "SysIcon/qxwriter.png", "qxwriter.png"},
      {"unknown id", 4242, "old.ico", 0, "", "old.ico"},
      {"a server name that leaves the folder", 1002, "old.ico", 0, "", "old.ico"},
      {"a missing icon on the server", 1003, "old.ico", 1, "SysIcon/gone.ico", "gone.ico"},
  };
  // The slash at the end matters, because the expected paths are simply appended.
  const std::string data = (env_.home() / "Documents" / "Tovrek Files").string() + "/";
  // One fetcher serves all cases and outlives the loop, so fetches that are still running have an
  // owner until the wait below.
  CSoftIconFetcher fetcher;
  for (const auto& c : cases) {
    CDesktopSoftRecord record;
    record.SoftType = c.softType;
    record.IconPath = W(c.iconPath);
    // A recognisable start value shows that a result of 0 leaves the caller's path alone.
    CString path = L"unchanged";
    // The path is handed back without waiting for the icon. Product 1003 shows this: the call
    // returns 1 and a path, though the server has no such file.
    EXPECT_EQ(GetSoftIconPath(path, record, &fetcher), c.result) << c.what;
    std::string got = U(path);
    for (char& ch : got)
      if (ch == '\\') ch = '/';
    if (c.result) {
      // The condition covers both comparisons in front of the question mark. A skin picture keeps
      // its bare name, and other relative paths get the data folder put in front.
      EXPECT_EQ(got, c.path[0] == '/' || c.path == "SoftLogIcon.png" ? c.path : data + c.path) << c.what;
    } else {
      EXPECT_EQ(got, "unchanged") << c.what;
    }
    // A catalogue product takes over the icon name of the catalogue, so old.ico becomes
    // qxwriter.png. When the call returns 0, the record keeps what it had.
    EXPECT_EQ(U(record.IconPath), c.newIcon) << c.what;
  }
  // The files can be judged only after the fetches have ended; before that a missing file would
  // prove nothing.
  WaitUntilIdle(fetcher);
  // The catalogue icon was fetched whole; the failed fetch left no file; nothing left the folder.
  EXPECT_EQ(qxtest::ReadFileBytes(data + "SysIcon/qxwriter.png"),
            qxtest::ReadFileBytes(options.dataDir / "files" / "icons" / "qxwriter.png"));
  EXPECT_FALSE(fs::exists(data + "SysIcon/gone.ico"));
  // Two steps up from SysIcon is the Documents folder, so that is where the name of product 1002
  // would have led.
  EXPECT_FALSE(fs::exists(env_.home() / "Documents" / "evil.png"));
  EXPECT_FALSE(fs::exists(data + "../evil.png"));
  // The old folder is restored before the temporary one is removed at the end of the test.
  fs::current_path(startedIn);
  EXPECT_TRUE(fs::is_empty(workingDir.path())) << "nothing is written where the process stands";
  server.Stop();
}

TEST_F(Icons, StalledIconsNeitherDelayTheDesktopNorItsEndAndEachIconShowsWhenItArrives) {
  devserver::ServerOptions options;
  options.dataDir = std::string(QX_SOURCE_DIR) + "/tools/devserver/data";
  devserver::Server server(options);
  server.Start();
  const char* icons[] = {"qxbrowser", "qxguard", "qxinput", "qxmusic", "qxphoto", "qxplayer"};
  CQXCategorysList& list = CInterface2Net::GetInstance()->GetCategorysList();
  auto* first = new CQXCategorysList::CQXCategorysInfo;
  auto* second = new CQXCategorysList::CQXSecondCategoryInfo;
  std::string xml = "<?xml version='1.0' encoding='GB2312'?><SoftIndex><Page>";
  for (int i = 0; i < 6; ++i) {
    const std::string path = std::string("/icons/") + icons[i] + ".png";
    // The first icon is left alone and the other five stall. One test thus covers an icon that
    // arrives and icons that do not.
    if (i > 0) server.SetFault(path, {devserver::FaultKind::kStall, {}, -1});
    auto* s = new CQXCategorysList::CQX_SimSoftInfo;
    // Ids run from 1001 to 1006 in the order of the names, and the same ids go into the index
    // file. Item i on the page therefore shows the icon called icons[i].
    s->id = 1001 + i;
    s->ico = W(std::string(icons[i]) + ".png");
    s->icourl = W(server.BaseUrl() + path);
    second->m_arrSoft.Add(s);
    xml += "<SoftInfo Area=\"\" Version=\"1\" RunPath=\"" + U(Program(icons[i])) + "\" IconPath=\"x.ico\" SoftType=\"" +
           std::to_string(1001 + i) + "\" SoftName=\"p\"/>";
  }
  first->m_arrSecond.Add(second);
  list.m_arrCategory.Add(first);
  // Names and attributes are plain ASCII here, so the text needs no conversion to match the GB2312
  // prolog.
  qxtest::WriteFileBytes(SoftIndexFile(), xml + "</Page></SoftIndex>");

  MakeWindow();
  opr_ = std::make_unique<COwnSoft_PageOpr>();
  auto start = std::chrono::steady_clock::now();
  // Init starts the fetches. Had it waited for even one of the stalled icons, the limit of 3
  // seconds below would be passed.
  ASSERT_EQ(opr_->Init(window_->desktop), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << "no icon is waited for";
  std::vector<COwnSoft_ItemBase*> items = opr_->m_arrPages[0]->GetItems();
  ASSERT_EQ(items.size(), 6u);
  for (size_t i = 1; i < items.size(); ++i) EXPECT_EQ(U(items[i]->m_strIconFullPath), "SoftLogIcon.png") << i;

  // The first icon is served: it arrives while the other five stall, and shows.
  const std::string shown = U(GetSysIconDir()) + "qxbrowser.png";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The item changes only when ShowArrivedIcons is called, so the loop calls it after each pause.
  // The time limit turns an icon that never comes into a failed check and not an endless loop.
  while (U(items[0]->m_strIconFullPath) != shown && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    opr_->ShowArrivedIcons();  // what the desktop's timer does
  }
  EXPECT_EQ(U(items[0]->m_strIconFullPath), U(GetSysIconDir()) + "qxbrowser.png");
  // An arrival must reach only the item it belongs to; the neighbour still waits for its own icon.
  EXPECT_EQ(U(items[1]->m_strIconFullPath), "SoftLogIcon.png");

  start = std::chrono::steady_clock::now();
  // The server is still running and holding back five replies, so destroying the operator has to
  // abandon the fetches. Stopping the server first would end them and make this measurement
  // meaningless.
  opr_.reset();  // fetches still stalled
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << "the end waits for no icon";
  server.Stop();
}

}  // namespace
}  // namespace softtest
