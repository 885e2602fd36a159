// End to end through Wine: a signed Windows installer (built with mingw-w64 for the tests) is
// served by the local maker server, downloaded by the download thread, started through the
// shell with wine, watched until it ends, and the product it installed lands on the desktop with
// the version of its version resource. The same file unsigned is kept but never started.

#include <cstdlib>

#include "core/download_registry.h"
#include "net/categorys_list.h"
#include "soft/reg_info_manager.h"
#include "soft/reg_watch_hook.h"
#include "soft/soft_download_thread.h"
#include "tests/soft/desktop_fixture.h"
#include "tests/support/code_signing.h"
#include "tools/devserver/server.h"

namespace softtest {
namespace {

namespace fs = std::filesystem;

bool HaveWine() { return std::system("command -v wine >/dev/null 2>&1") == 0; }

class WineInstall : public DesktopTest {
 protected:
  void SetUp() override {
#ifndef QX_TEST_INSTALLER
    GTEST_SKIP() << "no mingw-w64: the test installer was not built";
#else
    if (!HaveWine() || !qxtest::HaveSigningTools()) GTEST_SKIP() << "wine, openssl or osslsigncode missing";
    DesktopTest::SetUp();
    CGlobalCounter::ReopenForTesting();
    setenv("WINEPREFIX", (work_.path() / "prefix").c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("QX_REGISTRY_DIR", (work_.path() / "registry").c_str(), 1);  // HKLM: the prefix's
    fs::create_directories(work_.path() / "registry");
    qxtest::TestSigningCa ca(work_.path() / "ca", "Maker");
    ASSERT_TRUE(ca.ok());
    fs::create_directories(work_.path() / "store");
    fs::copy_file(ca.CaFile(), work_.path() / "store" / "ca.pem");
    setenv("QX_TRUST_STORE_DIR", (work_.path() / "store").c_str(), 1);
    fs::copy(fs::path(QX_SOURCE_DIR) / "tools/devserver/data", work_.path() / "data", fs::copy_options::recursive);
    fs::create_directories(work_.path() / "data" / "files" / "t");
    ASSERT_TRUE(ca.Sign(QX_TEST_INSTALLER, work_.path() / "data" / "files" / "t" / "QXDemo_Setup.exe"));
    fs::copy_file(QX_TEST_INSTALLER, work_.path() / "data" / "files" / "t" / "QXOther_Setup.exe");
    devserver::ServerOptions options;
    options.dataDir = work_.path() / "data";
    server_ = std::make_unique<devserver::Server>(options);
    server_->Start();
    fs::create_directories(work_.path() / "downloads");
    // The rule and the catalogue entry (its icon already fetched) that make QXDemo a product.
    qxtest::WriteFileBytes(env_.appDir() / "SoftInfo" / "RegInfo.xml",
                           "<?xml version=\"1.0\" encoding=\"GB2312\"?><RegInfo>"
                           "<Reg Name=\"Corvane QX*\" SoftName=\"QXDemo\" VerMode=\"1\" VerInfo=\"QXDemo.exe\" "
                           "RunExe=\"QXDemo.exe\" SoftID=\"4242\"/></RegInfo>");
    auto* first = new CQXCategorysList::CQXCategorysInfo;
    auto* second = new CQXCategorysList::CQXSecondCategoryInfo;
    auto* soft = new CQXCategorysList::CQX_SimSoftInfo;
    soft->id = 4242;
    soft->ico = L"qxdemo.ico";
    qxtest::WriteFileBytes(env_.home() / "Documents" / "Tovrek Files" / "SysIcon" / "qxdemo.ico", "ico");
    second->m_arrSoft.Add(soft);
    first->m_arrSecond.Add(second);
    CInterface2Net::GetInstance()->GetCategorysList().m_arrCategory.Add(first);
    MakeWindow();
    FillPages(1, 1);
#endif
  }
  void TearDown() override {
    if (!server_) return;
    server_->Stop();
    CRegWatchHook::DeleteInstance();
    CGlobalCounter::GetInstance()->StopAll();
    // The prefix's own server goes with the prefix.
    std::system(("timeout 20 wineserver -k >/dev/null 2>&1; true"));
    for (const char* name : {"WINEPREFIX", "WINEDEBUG", "QX_REGISTRY_DIR", "QX_TRUST_STORE_DIR"}) unsetenv(name);
    DesktopTest::TearDown();
  }
  SoftDownloadResult Download(const std::string& file) {
    auto task = std::make_shared<CSoftDownloadTask>();
    task->kind = 2;
    task->id = 4242;
    task->name = W(file.substr(0, file.size() - 4));
    task->url = W(server_->BaseUrl() + "/t/" + file);
    task->targetFolder = W((work_.path() / "downloads").string());
    HANDLE thread = StartSoftDownloadThread(task);
    EXPECT_EQ(WaitForSingleObject(thread, 60000), WAIT_OBJECT_0);
    CloseHandle(thread);
    return task->result.load();
  }

  qxtest::TempDir work_;
  std::unique_ptr<devserver::Server> server_;
};

TEST_F(WineInstall, ASignedInstallerRunsUnderWineAndItsProductReachesTheDesktop) {
  std::vector<CUninstallMap> periods;
  CRegWatchHook* watch = CRegWatchHook::GetInstance();
  watch->onPeriodEnd = [&periods](const CUninstallMap& added) { periods.push_back(added); };

  EXPECT_EQ(Download("QXOther_Setup.exe"), SoftDownloadResult::kNotTrusted);
  EXPECT_EQ(watch->GetWatchedCount(), 0) << "the unsigned installer was not started";
  ASSERT_EQ(Download("QXDemo_Setup.exe"), SoftDownloadResult::kDone);
  ASSERT_EQ(watch->GetWatchedCount(), 1);
  // Ticks of the watch, as timer 1236 gives them, until the period ends (Wine's first start in a
  // fresh prefix takes a while, and its registry file comes a moment after the installer ended).
  for (int tick = 0; tick < 120 && periods.empty(); ++tick) {
    Sleep(CRegWatchHook::kWatchPeriodMs);
    watch->OnWatchTimer();
  }
  ASSERT_EQ(periods.size(), 1u);
  ASSERT_EQ(periods[0].count(L"Corvane QXDemo_is1"), 1u) << "the new Uninstall entry was seen";
  EXPECT_EQ(periods[0].count(L"Corvane QXOther_is1"), 0u);

  // What the own-software page does with the period's entries.
  CRegInfoManager rules;
  ASSERT_EQ(rules.LoadRules(), 1);
  COwnSoftItemList found;
  rules.DetectNewProducts(opr_.get(), periods[0], found);
  ASSERT_EQ(found.GetSize(), 1);
  auto* item = static_cast<COwnSoft_SoftInfo*>(found[0]);
  EXPECT_EQ(U(item->m_record.RunPath), "C:\\Program Files\\Corvane\\QXDemo\\QXDemo.exe");
  EXPECT_EQ(U(item->m_record.Version), "2.5.0.7") << "from the installed program's version resource";
  EXPECT_EQ(item->m_record.SoftType, 4242);
  ASSERT_EQ(opr_->AppendItems(found), 1);
  EXPECT_NE(opr_->FindByRunPath(L"C:\\Program Files\\Corvane\\QXDemo\\QXDemo.exe"), nullptr);
  EXPECT_TRUE(fs::exists(work_.path() / "prefix" / "dosdevices" / "c:" / "Program Files" / "Corvane" / "QXDemo" /
                         "QXDemo.exe"));
}

}  // namespace
}  // namespace softtest
