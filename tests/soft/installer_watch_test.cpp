// The installer watch: real installer processes, registry changes while they run, and the
// period's hand-over of the new subkeys (ticks driven by the test).

#include "soft/reg_watch_hook.h"

#include <cstdlib>
#include <vector>

#include "tests/soft/desktop_fixture.h"
#include "win32/process.h"

namespace softtest {
namespace {

class InstallerWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QX_REGISTRY_DIR", registry_.path().c_str(), 1);
    CRegWatchHook::DeleteInstance();  // a watch of its own, whatever an earlier test left
    watch_ = CRegWatchHook::GetInstance();
    watch_->onPeriodEnd = [this](const CUninstallMap& added) {
      std::vector<std::string> names;
      for (const auto& [name, record] : added) names.push_back(U(name));
      periods_.push_back(names);
    };
  }
  void TearDown() override {
    CRegWatchHook::DeleteInstance();
    unsetenv("QX_REGISTRY_DIR");
  }
  static void SetEntry(const std::string& name, bool present = true) {
    CString path = CString(kUninstallKeyPath) + L"\\" + W(name);
    if (!present) {
      RegDeleteKeyW(HKEY_LOCAL_MACHINE, path);
      return;
    }
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegCloseKey(key);
  }
  // Ends a watched installer; the watch still holds its handle, as the process has not been seen
  // to end.
  static bool EndInstaller(HANDLE process) {
    return TerminateProcess(process, 0) && WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
  }
  // Ticks until the period ends (bounded).
  void TickToEnd() {
    for (int i = 0; i < 200 && periods_.size() == ended_; ++i) {
      watch_->OnWatchTimer();
      Sleep(20);
    }
    ended_ = periods_.size();
  }

  qxtest::TempDir registry_;
  CRegWatchHook* watch_ = nullptr;
  std::vector<std::vector<std::string>> periods_;
  size_t ended_ = 0;
};

TEST_F(InstallerWatch, APeriodEndsAfterItsLastInstallerWithTheNewMakerSubkeys) {
  HANDLE first = win32::StartProcess({"sleep", "60"});
  HANDLE second = win32::StartProcess({"sleep", "60"});
  ASSERT_TRUE(first && second);
  SetEntry("Corvane Old_is1");
  watch_->TakeSnapshot();
  watch_->AddProcess(first);
  SetEntry("Corvane New_is1");  // written while the installers run
  watch_->TakeSnapshot();       // a second download of the same period keeps the first snapshot
  watch_->AddProcess(second);
  SetEntry("Other Vendor Tool");
  watch_->OnWatchTimer();
  EXPECT_EQ(watch_->GetWatchedCount(), 2) << "both still run";
  ASSERT_TRUE(EndInstaller(first));
  watch_->OnWatchTimer();
  EXPECT_EQ(watch_->GetWatchedCount(), 1);
  EXPECT_TRUE(periods_.empty()) << "the second installer still runs";
  ASSERT_TRUE(EndInstaller(second));
  TickToEnd();
  ASSERT_EQ(periods_.size(), 1u) << "one hand-over, after both ended";
  EXPECT_EQ(periods_[0], std::vector<std::string>{"Corvane New_is1"});
  EXPECT_EQ(watch_->GetWatchedCount(), 0);

  // Removed and installed again in the next period: new again, as the snapshot is replaced.
  SetEntry("Corvane New_is1", false);
  watch_->AddProcess(nullptr);  // an installer that did not start counts as ended
  SetEntry("Corvane New_is1");
  TickToEnd();
  ASSERT_EQ(periods_.size(), 2u);
  EXPECT_EQ(periods_[1], std::vector<std::string>{"Corvane New_is1"});
}

TEST_F(InstallerWatch, AnUpdateOnlyPeriodHandsOverNothingAfterItsSettleTicks) {
  SetEntry("Corvane Old_is1");
  watch_->AddProcess(nullptr);
  int ticks = 0;
  while (periods_.empty() && ticks < 100) {
    watch_->OnWatchTimer();
    ++ticks;
  }
  ASSERT_EQ(periods_.size(), 1u);
  EXPECT_TRUE(periods_[0].empty()) << "the page only refreshes";
  EXPECT_EQ(ticks, CRegWatchHook::kSettleTicks + 1) << "the watch waited for a late registry file";
}

}  // namespace
}  // namespace softtest
