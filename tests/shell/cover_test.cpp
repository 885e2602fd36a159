// The first-run cover over the real main frame: its slides, the notifications it takes and the
// flag it leaves.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/download_registry.h"
#include "core/general_helpers.h"
#include "shell/frame_wnd.h"
#include "shell/shell_peers.h"
#include "tests/shell/shell_test_env.h"
#include "tests/support/temp_home.h"
#include "win32/profile.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own home and skin folder and opens the frame itself, after it has arranged
// the slides and the flag.
class CoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CGlobalCounter::ReopenForTesting();
    // The skin is copied so that tests can rename or delete slides without touching the source
    // tree.
    fs::copy(fs::path(QX_SOURCE_DIR) / "skin", skin_.path(), fs::copy_options::recursive);
    DuiLib::CPaintManagerUI::SetResourcePath(CString(skin_.path().c_str()));
    fs::create_directories(Data() / "SoftInfo");
    qxtest::WriteFileBytes(MsgsIni(), "[FirstInit]\r\nInit=false\r\n");
  }
  void TearDown() override {
    // A test may already have destroyed its window, hence the IsWindow check.
    if (frame_ && IsWindow(frameHwnd_)) DestroyWindow(frameHwnd_);
    shelltest::Pump();
    shelltest::TakeQuitMessage();
    // Drops hooks set by the test; one of them captures a local variable by reference and must not
    // outlive it.
    ShellPeers() = CShellPeers();
  }

  fs::path Data() const { return home_.Documents() / "Tovrek Files"; }
  fs::path MsgsIni() const { return Data() / "SoftInfo" / "msgs.ini"; }
  std::string FirstInit() const {
    wchar_t value[32] = {};
    // A missing file or key reads as an empty string, which differs from a stored "false".
    GetPrivateProfileStringW(L"FirstInit", L"Init", L"", value, 32, MsgsIni().wstring().c_str());
    return win32::WideToUtf8(value);
  }

  void OpenFrame() {
    frame_ = new CDeskhive_FrameWnd(nullptr);
    frameHwnd_ = frame_->Create(nullptr, L"", WS_POPUP, 0, 0, 0, 870, 600);
    ASSERT_NE(frameHwnd_, nullptr);
    // Handles the messages queued during creation before the test looks at any control.
    shelltest::Pump();
  }
  DuiLib::CControlUI* Find(const wchar_t* name) { return frame_->GetPaintManager().FindControl(name); }
  void ClickNext() { shelltest::Click(frame_, Find(L"layerout_Start_next")); }
  CString CoverPicture() { return Find(L"tempCover_Start")->GetBkImage(); }
  CString NextPicture() { return static_cast<DuiLib::CButtonUI*>(Find(L"layerout_Start_next"))->GetNormalImage(); }

  qxtest::TempHome home_;
  qxtest::TempDir skin_;
  CDeskhive_FrameWnd* frame_ = nullptr;
  HWND frameHwnd_ = nullptr;
};

// The flag must still read "false" while the third slide shows, so leaving early does not count as
// having seen the cover.
TEST_F(CoverTest, ThreeSlidesStepOnEachNextAndTheThirdClickEndsTheCoverAndWritesTheFlag) {
  OpenFrame();
  ASSERT_TRUE(Find(L"tempCover_Start")->IsVisible());
  EXPECT_TRUE(Find(L"layerout_Start_next")->IsVisible());
  ClickNext();
  EXPECT_EQ(CoverPicture(), CString(L"startUI\\Slides-2.png"));
  EXPECT_EQ(NextPicture(), CString(L"startUI\\next_btn-2.png"));
  ClickNext();
  EXPECT_EQ(CoverPicture(), CString(L"startUI\\Slides-3.png"));
  EXPECT_EQ(FirstInit(), "false");
  ClickNext();
  EXPECT_FALSE(Find(L"tempCover_Start")->IsVisible());
  EXPECT_EQ(FirstInit(), "true");
}

// Slides 1, 2 and 4 remain. Counting stops at the missing 3, so the second click already ends the
// cover.
TEST_F(CoverTest, AGapInTheNumberingShowsOnlyTheSlidesBeforeIt) {
  fs::rename(skin_.path() / "startUI" / "Slides-3.png", skin_.path() / "startUI" / "Slides-4.png");
  OpenFrame();
  ClickNext();
  EXPECT_EQ(CoverPicture(), CString(L"startUI\\Slides-2.png"));
  ClickNext();
  EXPECT_FALSE(Find(L"tempCover_Start")->IsVisible());
  EXPECT_EQ(FirstInit(), "true");
}

TEST_F(CoverTest, WhileTheCoverShowsTheFrameButtonsDoNothingAndAfterItTheyWork) {
  int settingsOpened = 0;
  ShellPeers().showSettingsDlg = [&settingsOpened] { ++settingsOpened; };
  OpenFrame();
  shelltest::Click(frame_, Find(L"sysSet"));
  EXPECT_EQ(settingsOpened, 0);
  // One click for each of the three slides takes the cover away.
  for (int i = 0; i < 3; ++i) ClickNext();
  shelltest::Click(frame_, Find(L"sysSet"));
  EXPECT_EQ(settingsOpened, 1);
}

TEST_F(CoverTest, NoCoverWhenTheSlidesWereSeenAndNoFlagWithoutTheDataMsgsIni) {
  qxtest::WriteFileBytes(MsgsIni(), "[FirstInit]\r\nInit=true\r\n");
  OpenFrame();
  EXPECT_FALSE(Find(L"tempCover_Start")->IsVisible());
  // The first frame is destroyed and its messages handled before the second one opens in the same
  // test.
  DestroyWindow(frameHwnd_);
  shelltest::Pump();

  qxtest::WriteFileBytes(MsgsIni(), "[FirstInit]\r\nInit=false\r\n");
  fs::remove_all(skin_.path() / "startUI");  // no slides: the first click ends the cover
  OpenFrame();
  ASSERT_TRUE(Find(L"tempCover_Start")->IsVisible());
  // Removed only after the frame has opened, since the cover appears because the file says
  // "false".
  fs::remove(MsgsIni());
  ClickNext();
  EXPECT_FALSE(Find(L"tempCover_Start")->IsVisible());
  EXPECT_FALSE(fs::exists(MsgsIni())) << "the flag is written only into an existing file";
}

}  // namespace
