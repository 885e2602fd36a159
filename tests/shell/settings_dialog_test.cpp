// The settings dialog against System.ini and the autostart entry, in both directions.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/general_helpers.h"
#include "core/settings.h"
#include "shell/message_box_dlg.h"
#include "shell/sys_setting_dlg.h"
#include "shell/ui_helpers.h"
#include "tests/shell/shell_test_env.h"
#include "tests/support/temp_home.h"
#include "win32/codepage.h"
#include "win32/profile.h"

namespace fs = std::filesystem;

namespace {

// Gives every test its own home folder with a small System.ini. A test opens the dialog, changes
// controls, confirms or cancels, and then reads the file and the autostart entry back from disk.
class SettingsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shelltest::UseProgramSkins();
    fs::create_directories(Data() / "SoftInfo");
    qxtest::WriteFileBytes(SystemIni(), "[CloseMode]\r\nKey=0\r\n");
  }
  void TearDown() override {
    // A successful confirm or a cancel has already destroyed the window; the check keeps it from
    // being destroyed twice.
    if (dialog_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    shelltest::Pump();
  }

  fs::path Data() const { return home_.Documents() / "Tovrek Files"; }
  fs::path SystemIni() const { return Data() / "SoftInfo" / "System.ini"; }
  fs::path AutostartEntry() const { return home_.path() / ".config" / "autostart" / "QXDeskhive.desktop"; }
  std::string Ini(const wchar_t* section, const wchar_t* key) const {
    wchar_t value[1000] = {};
    GetPrivateProfileStringW(section, key, L"<none>", value, 1000, SystemIni().wstring().c_str());
    return win32::WideToUtf8(value);
  }

  // The dialog's window without its modal loop, its controls filled.
  void Open() {
    // May be called again in one test once the earlier window is closed; `dialog_` and `hwnd_`
    // then refer to the new dialog.
    dialog_ = new CSysSettingDlg;
    hwnd_ = dialog_->Create(nullptr, L"SysSetting", UI_WNDSTYLE_DIALOG, 0);
    ASSERT_NE(hwnd_, nullptr);
    dialog_->InitControls();
  }
  DuiLib::CControlUI* Find(const wchar_t* name) { return dialog_->GetManager().FindControl(name); }
  DuiLib::CControlUI* At(const wchar_t* path) { return FindControlByPath(dialog_->GetRoot(), path); }
  // The cast is unchecked, so the name must belong to an option control.
  DuiLib::COptionUI* Option(const wchar_t* name) { return static_cast<DuiLib::COptionUI*>(Find(name)); }
  void Click(DuiLib::CControlUI* control) { shelltest::Click(dialog_, control); }
  // Confirms; a message box that the step shows is answered and its text returned.
  std::string Confirm() {
    std::string shown;
    // Queued before the click, because a message box shown by the click keeps Click from returning
    // until it is answered. If no box is open when the timer fires, nothing is clicked and `shown`
    // stays empty.
    shelltest::RunSoon([&shown] {
      if (auto* box = shelltest::WindowObject<CMessageBoxDlg>(FindWindowW(L"MessageBox", nullptr))) {
        shown = win32::WideToUtf8(FindControlByPath(box->GetRoot(), L"0,1,1")->GetText().GetString());
        // The button at index 3 is the one that a message box of type 0 shows.
        shelltest::Click(box, FindControlByPath(box->GetRoot(), L"0,1,3"));
      }
    });
    Click(At(L"0,2,2"));
    shelltest::Pump();
    shelltest::DropPendingActions();  // when no box showed, the answer must not run later
    return shown;
  }

  qxtest::TempHome home_;
  CSysSettingDlg* dialog_ = nullptr;
  HWND hwnd_ = nullptr;
};

TEST_F(SettingsDialogTest, TheControlsShowTheStoredValues) {
  // Written before Open, since the controls are filled from the file there.
  qxtest::WriteFileBytes(SystemIni(),
                         "[CloseMode]\r\nKey=1\r\n[LogInfo]\r\nAutoLogin=1\r\nUserInfo=abc\r\n[check]\r\ndelicon=0\r\n"
                         "[DownLoad]\r\nKey=/srv/soft\r\n");
  // Makes the autostart entry itself, so the check box is tested against the entry and not against
  // a key in System.ini.
  ASSERT_TRUE(SetAutoRun(true));
  Open();
  EXPECT_TRUE(Option(L"autorunCheck")->IsSelected());
  EXPECT_TRUE(Option(L"autoLoginCheck")->IsSelected());
  EXPECT_TRUE(Option(L"closeDlgRadio_NoClose")->IsSelected());
  EXPECT_FALSE(Option(L"closeDlgRadio_Close")->IsSelected());
  EXPECT_TRUE(Option(L"delicon")->IsSelected()) << "delicon 0: the question is asked";
  EXPECT_EQ(At(L"0,2,0,1,2")->GetText(), CString(L"/srv/soft"));
  // No file folder stored: the data folder's DownLoadFile, made on the way, shown as the file
  // manager shows it.
  EXPECT_EQ(Find(L"diredit_file")->GetText(), CString((Data() / "DownLoadFile").c_str()));
  EXPECT_TRUE(fs::is_directory(Data() / "DownLoadFile"));
}

TEST_F(SettingsDialogTest, WithoutASavedLogInAutomaticLogInCannotBeTicked) {
  // The file from SetUp has no LogInfo section. The check box and its text must both be disabled,
  // not just unticked.
  Open();
  EXPECT_FALSE(Option(L"autoLoginCheck")->IsSelected());
  EXPECT_FALSE(Find(L"autoLoginCheck")->IsEnabled());
  EXPECT_FALSE(Find(L"autoLoginText")->IsEnabled());
  EXPECT_FALSE(Option(L"autorunCheck")->IsSelected());
  EXPECT_TRUE(Option(L"closeDlgRadio_Close")->IsSelected());
}

TEST_F(SettingsDialogTest, ConfirmWritesEveryValueAndTheAutostartEntryBothWays) {
  Open();
  Option(L"autorunCheck")->Selected(true);
  // The click goes to "r1" and must select the radio button beside it; "r2" does the same for the
  // other choice further down.
  Click(Find(L"r1"));
  EXPECT_TRUE(Option(L"closeDlgRadio_NoClose")->IsSelected());
  // The stored value is the reverse of the tick: unticked is written as 1, ticked as 0.
  Option(L"delicon")->Selected(false);
  // None of the three levels exists yet, so confirming has to make the whole chain.
  const fs::path soft = home_.path() / "new" / "nested" / "soft";
  At(L"0,2,0,1,2")->SetText(CString(soft.c_str()));
  EXPECT_EQ(Confirm(), "");
  EXPECT_FALSE(IsWindow(hwnd_)) << "a successful confirm closes the dialog";
  EXPECT_TRUE(fs::exists(AutostartEntry()));
  EXPECT_EQ(Ini(L"CloseMode", L"Key"), "1");
  EXPECT_EQ(Ini(L"LogInfo", L"AutoLogin"), "0");
  EXPECT_EQ(Ini(L"check", L"delicon"), "1");
  EXPECT_EQ(Ini(L"DownLoad", L"Key"), soft.string());
  EXPECT_TRUE(fs::is_directory(soft)) << "a typed folder is made";

  // A second dialog, filled from what the first one wrote, now takes every choice back.
  Open();
  EXPECT_TRUE(Option(L"autorunCheck")->IsSelected());
  EXPECT_FALSE(Option(L"delicon")->IsSelected());
  Option(L"autorunCheck")->Selected(false);
  Click(Find(L"r2"));
  Option(L"delicon")->Selected(true);
  EXPECT_EQ(Confirm(), "");
  EXPECT_FALSE(fs::exists(AutostartEntry()));
  EXPECT_EQ(Ini(L"CloseMode", L"Key"), "0");
  EXPECT_EQ(Ini(L"check", L"delicon"), "0");
  // The folders left as shown are written as they were, not in their shown form.
  EXPECT_EQ(Ini(L"DownLoad", L"Key"), soft.string());
  // The file folder was never typed in, so its stored text is the data folder's own string with
  // the name appended, though the edit box shows another form of that path.
  EXPECT_EQ(Ini(L"DownLoadFile", L"Key"), win32::WideToUtf8((GetUserDataDir() + L"DownLoadFile").GetString()));
}

TEST_F(SettingsDialogTest, AFolderThatCannotBeMadeStopsAtItsStepWithItsMessage) {
  // A plain file standing where a parent folder is needed makes the path below it impossible to
  // create, for root too.
  qxtest::WriteFileBytes(home_.path() / "a-file", "x");
  Open();
  Click(Find(L"r1"));
  At(L"0,2,0,1,2")->SetText(CString((home_.path() / "ok").c_str()));
  Find(L"diredit_file")->SetText(CString((home_.path() / "a-file" / "below").c_str()));
  Option(L"delicon")->Selected(false);
  EXPECT_EQ(Confirm(), "请确认文件下载路径是否存在");
  EXPECT_TRUE(IsWindow(hwnd_)) << "the dialog stays open";
  // Confirm writes step by step and undoes nothing: close mode, software folder, file folder, then
  // the delete question. The third step fails here, so the first two values are stored and the
  // last two keys remain absent.
  EXPECT_EQ(Ini(L"CloseMode", L"Key"), "1") << "the steps before stay written";
  EXPECT_EQ(Ini(L"DownLoad", L"Key"), (home_.path() / "ok").string());
  EXPECT_EQ(Ini(L"DownLoadFile", L"Key"), "<none>");
  EXPECT_EQ(Ini(L"check", L"delicon"), "<none>") << "nothing after the failed step";

  // The same dialog is confirmed again, now with a bad software folder. That step comes earlier,
  // so its message appears first and the stored folder remains the "ok" of the first try.
  At(L"0,2,0,1,2")->SetText(CString((home_.path() / "a-file").c_str()));  // a file is no folder
  EXPECT_EQ(Confirm(), "请确认软件下载路径是否存在");
  EXPECT_EQ(Ini(L"DownLoad", L"Key"), (home_.path() / "ok").string());
}

TEST_F(SettingsDialogTest, CancelAndCloseKeepEverySettingAndTheAutostartEntryUntouched) {
  // The two paths are the dialog's two ways out without saving. Each pass opens a new dialog and
  // changes controls first, so a value written too early would show in the file.
  for (const wchar_t* path : {L"0,2,1", L"0,1"}) {
    Open();
    Option(L"autorunCheck")->Selected(true);
    Click(Find(L"r1"));
    Click(At(path));
    shelltest::Pump();
    EXPECT_FALSE(IsWindow(hwnd_));
    EXPECT_FALSE(fs::exists(AutostartEntry()));
    EXPECT_EQ(Ini(L"CloseMode", L"Key"), "0");
    EXPECT_EQ(Ini(L"LogInfo", L"AutoLogin"), "<none>");
  }
}

TEST_F(SettingsDialogTest, TheTabButtonsSwitchPagesOnFocus) {
  Open();
  auto* tabs = static_cast<DuiLib::CTabLayoutUI*>(At(L"0,2,0"));
  // Only the focus is set, with no click: gaining it must be enough to change the page.
  Find(L"downloadset")->SetFocus();
  EXPECT_EQ(tabs->GetCurSel(), 1);
  Find(L"baseset")->SetFocus();  // the focus then moves on over "downloadset": no switch back
  EXPECT_EQ(tabs->GetCurSel(), 0);
}

}  // namespace
