/*
 * Runs the modal settings dialog: ShowDlg creates the window hidden, fills the controls from the
 * stored settings, runs the modal loop and then deletes the object. The user's changes stay in the
 * controls until the confirm button calls Apply, which writes them back; cancel, close and Escape
 * leave without calling it. Window messages pass through HandleMessage to the paint manager, which
 * reports clicks and focus changes to Notify. The shell opens the dialog through the
 * showSettingsDlg peer once InstallSysSettingDlg has run.
 */
#include "shell/sys_setting_dlg.h"

#include "core/general_helpers.h"
#include "core/settings.h"
#include "shell/message_box_dlg.h"
#include "shell/shell_globals.h"
#include "shell/shell_peers.h"
#include "shell/ui_helpers.h"
#include "win32/files.h"

namespace {

// These controls are found by their place in the tree under m_pRoot, not by name, so rearranging
// syssetting.xml means changing these paths too. "0,2,0" is the tab layout that TabLayout looks
// up, and the 1 after it matches the tab index Notify selects for "downloadset".
constexpr wchar_t kSoftFolderEdit[] = L"0,2,0,1,2";
constexpr wchar_t kSoftFolderChange[] = L"0,2,0,1,3";
constexpr wchar_t kSoftFolderOpen[] = L"0,2,0,1,4";
constexpr wchar_t kConfirm[] = L"0,2,2";
constexpr wchar_t kCancel[] = L"0,2,1";
constexpr wchar_t kClose[] = L"0,1";

// The box only informs: both its result and the checked flag are dropped.
void Prompt(const CString& text) {
  bool checked = false;
  ShowMessageBox(L"messagebox_prompt.png", text, 0, checked, false, L"确 定", L"确 定", L"取 消");
}

bool IsFolder(const CString& path) {
  DWORD attributes = GetFileAttributesW(path);
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would pass
  // as a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder exists or could be made, with every missing folder above it.
bool MakeFolderPath(CString folder) {
  folder.Trim();
  // Trailing separators go, but a lone "/" stays because the loop stops at one character.
  while (folder.GetLength() > 1 && (folder.Right(1) == L"\\" || folder.Right(1) == L"/"))
    folder = folder.Left(folder.GetLength() - 1);
  if (folder.IsEmpty()) return false;
  if (IsFolder(folder)) return true;
  // Each separator ends one parent: for "D:\x\y" the loop tries "D:" and "D:\x", and the call
  // after it makes the whole path. Starting at 1 keeps a leading separator from giving an empty
  // parent.
  for (int at = 1; at < folder.GetLength(); ++at) {
    if (folder[at] != L'\\' && folder[at] != L'/') continue;
    CString above = folder.Left(at);
    if (!IsFolder(above)) CreateDirectoryW(above, nullptr);
  }
  CreateDirectoryW(folder, nullptr);
  // The results of the CreateDirectoryW calls are ignored; only whether the folder exists at the
  // end counts.
  return IsFolder(folder);
}

// A download folder setting, or its default in the data folder (made on the way).
CString FolderOrDefault(CString folder, const wchar_t* defaultName) {
  // An empty text and the text "error" both count as not set.
  if (!folder.IsEmpty() && folder != L"error") return folder;
  folder = GetUserDataDir() + defaultName;
  CreateDirectoryW(folder, nullptr);
  return folder;
}

// The folder an edit holds: the setting as stored while the user left the shown form of it as it
// was, so that opening and closing the dialog rewrites no setting.
CString Unchanged(const CString& shown, const CString& stored) {
  return shown == PathForDisplay(stored) ? stored : shown;
}

// The open buttons show a folder; any other text (a program's path) is never started.
void OpenFolder(const CString& path) {
  if (IsFolder(path)) ShellOpen(path);
}

bool HasSavedLogin() {
  CString record;
  return ReadIniString(L"LogInfo", GetSystemIniPath(), record, L"UserInfo") == 1;
}

}  // namespace

DuiLib::CControlUI* CSysSettingDlg::Path(LPCTSTR path) const { return FindControlByPath(m_pRoot, path); }

DuiLib::COptionUI* CSysSettingDlg::Option(LPCTSTR name) {
  DuiLib::CControlUI* control = m_pm.FindControl(name);
  return control ? static_cast<DuiLib::COptionUI*>(control->GetInterface(DUI_CTR_OPTION)) : nullptr;
}

bool CSysSettingDlg::IsSelected(LPCTSTR name) {
  DuiLib::COptionUI* option = Option(name);
  return option && option->IsSelected();
}

DuiLib::CTabLayoutUI* CSysSettingDlg::TabLayout() {
  // The layout is cached once found; a failed lookup leaves the pointer null, so the next call
  // tries again.
  if (!m_pTabLayout) {
    if (DuiLib::CControlUI* control = Path(L"0,2,0"))
      m_pTabLayout = static_cast<DuiLib::CTabLayoutUI*>(control->GetInterface(DUI_CTR_TABLAYOUT));
  }
  return m_pTabLayout;
}

// Takes over the object: it must come from new, and the caller must not touch it after this
// returns.
void CSysSettingDlg::ShowDlg() {
  if (!Create(GetMainDialogHwnd(), L"SysSetting", UI_WNDSTYLE_DIALOG & ~WS_VISIBLE, 0)) {
    delete this;  // no window, so no final message either
    return;
  }
  CenterWindow();
  InitControls();
  // Set before the loop starts, so that OnFinalMessage leaves the object alone and the delete
  // below is the only one.
  m_bRunningModal = true;
  ShowModal();
  delete this;
}

void CSysSettingDlg::InitControls() {
  if (DuiLib::COptionUI* autoRun = Option(L"autorunCheck")) autoRun->Selected(QueryAutoRun(), false);
  bool autoLogin = GetAutoLogin();
  if (DuiLib::COptionUI* check = Option(L"autoLoginCheck")) check->Selected(autoLogin, false);
  // With auto log-in on, the box stays enabled even without a saved log-in, so that the user can
  // still turn it off.
  if (!autoLogin && !HasSavedLogin()) {
    // Without a saved log-in there is nothing to log in with.
    if (DuiLib::CControlUI* label = m_pm.FindControl(L"autoLoginText")) label->SetEnabled(false);
    if (DuiLib::CControlUI* check = m_pm.FindControl(L"autoLoginCheck")) check->SetEnabled(false);
  }
  // A true close mode makes the host dialog's OnClose hide to the tray instead of ending the
  // program.
  const bool hideToTray = GetCloseMode();
  if (DuiLib::COptionUI* radio = Option(hideToTray ? L"closeDlgRadio_NoClose" : L"closeDlgRadio_Close"))
    radio->Selected(true, false);
  if (DuiLib::CControlUI* edit = Path(kSoftFolderEdit))
    edit->SetText(PathForDisplay(FolderOrDefault(GetSoftDownloadDir(), L"DownLoad")));
  if (DuiLib::CControlUI* edit = m_pm.FindControl(L"diredit_file"))
    edit->SetText(PathForDisplay(FolderOrDefault(GetFileDownloadDir(), L"DownLoadFile")));
  // The stored option is the inverse of the box: a ticked box is stored as 0, and a stored 0 shows
  // as ticked. Apply has to keep the same inversion.
  if (DuiLib::COptionUI* delIcon = Option(L"delicon")) delIcon->Selected(GetCheckOption(L"delicon") == 0, false);
}

// Writes the settings in order and returns false at the first folder that cannot be made, which
// keeps the dialog open. The settings ahead of that folder have been stored by then.
bool CSysSettingDlg::Apply() {
  const bool autoRun = IsSelected(L"autorunCheck");
  // Auto-run is touched only when the box differs from the current state; a failure is reported
  // but does not stop the other settings.
  if (autoRun != QueryAutoRun() && !SetAutoRun(autoRun)) Prompt(L"开机自动运行设置失败！");
  SetAutoLogin(IsSelected(L"autoLoginCheck"));
  SetCloseMode(IsSelected(L"closeDlgRadio_NoClose") ? 1 : 0);
  DuiLib::CControlUI* softEdit = Path(kSoftFolderEdit);
  // The stored side is worked out as in InitControls, so an untouched edit matches it. A missing
  // or emptied edit gives an empty path, which MakeFolderPath refuses.
  CString softFolder =
      Unchanged(softEdit ? softEdit->GetText() : CString(), FolderOrDefault(GetSoftDownloadDir(), L"DownLoad"));
  if (!MakeFolderPath(softFolder)) {
    Prompt(L"请确认软件下载路径是否存在");
    return false;
  }
  SetSoftDownloadDir(softFolder);
  DuiLib::CControlUI* fileEdit = m_pm.FindControl(L"diredit_file");
  CString fileFolder =
      Unchanged(fileEdit ? fileEdit->GetText() : CString(), FolderOrDefault(GetFileDownloadDir(), L"DownLoadFile"));
  if (!MakeFolderPath(fileFolder)) {
    Prompt(L"请确认文件下载路径是否存在");
    return false;
  }
  SetFileDownloadDir(fileFolder);
  SetCheckOption(!IsSelected(L"delicon"), L"delicon");
  return true;
}

void CSysSettingDlg::PickFolderInto(DuiLib::CControlUI* edit) {
  CString folder = BrowseForFolder(m_hWnd);
  // An empty result leaves the edit as it was. The choice reaches the settings only through Apply.
  if (!folder.IsEmpty() && edit) edit->SetText(folder);
}

void CSysSettingDlg::Notify(DuiLib::TNotifyUI& msg) {
  DuiLib::CControlUI* sender = msg.pSender;
  // Path can return null for a control the skin lacks; without this check a null sender would
  // equal it and trigger that button's action.
  if (!sender) return;
  const CString name = sender->GetName();
  if (msg.sType == DUI_MSGTYPE_SETFOCUS) {
    // Selecting a tab moves the focus on to the next tab stop, which can be the other tab
    // button: that focus is no choice of the user's.
    if (m_bSwitchingTab || !TabLayout()) return;
    // Focus on a control other than the two tab buttons gives -1 and switches nothing.
    int tab = name == L"baseset" ? 0 : name == L"downloadset" ? 1 : -1;
    if (tab < 0) return;
    // SelectItem can move the focus and so re-enter Notify; the flag makes that inner call return
    // before it selects the other tab.
    m_bSwitchingTab = true;
    TabLayout()->SelectItem(tab);
    m_bSwitchingTab = false;
    return;
  }
  if (msg.sType != DUI_MSGTYPE_CLICK) return;
  if (sender == Path(kConfirm)) {
    if (Apply()) Close(IDOK);
  } else if (sender == Path(kCancel) || sender == Path(kClose)) {
    Close(IDCANCEL);
  } else if (sender == Path(kSoftFolderChange)) {
    PickFolderInto(Path(kSoftFolderEdit));
  } else if (sender == Path(kSoftFolderOpen)) {
    if (DuiLib::CControlUI* edit = Path(kSoftFolderEdit)) OpenFolder(edit->GetText());
  } else if (name == L"changedir_file") {
    PickFolderInto(m_pm.FindControl(L"diredit_file"));
  } else if (name == L"opendir_file") {
    if (DuiLib::CControlUI* edit = m_pm.FindControl(L"diredit_file")) OpenFolder(edit->GetText());
  } else if (name == L"r1") {
    // A click on "r1" or "r2" is passed on to the matching radio, and does nothing when that one
    // is already selected.
    if (DuiLib::COptionUI* radio = Option(L"closeDlgRadio_NoClose"); radio && !radio->IsSelected())
      radio->Selected(true);
  } else if (name == L"r2") {
    if (DuiLib::COptionUI* radio = Option(L"closeDlgRadio_Close"); radio && !radio->IsSelected()) radio->Selected(true);
  }
}

LRESULT CSysSettingDlg::OnCreate() {
  LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
  SetWindowLongW(m_hWnd, GWL_STYLE, (style & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  // The manager needs the window before the builder creates controls for it.
  m_pm.Init(m_hWnd);
  DuiLib::CDialogBuilder builder;
  m_pRoot = builder.Create(L"syssetting.xml", nullptr, nullptr, &m_pm);
  if (!m_pRoot) m_pRoot = new DuiLib::CVerticalLayoutUI;  // a missing skin: an empty dialog that Escape closes
  m_pm.AttachDialog(m_pRoot);
  // From here on the manager's notifications reach Notify.
  m_pm.AddNotifier(this);
  SIZE size = m_pm.GetInitSize();
  // Without a usable initial size the window keeps the one it was created with.
  if (size.cx > 0 && size.cy > 0)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

LRESULT CSysSettingDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE: return OnCreate();
    case WM_NCHITTEST: return CaptionHitTestAtScreen(m_pm, m_hWnd, lParam, {L"FadeButtonUI", L"OptionUI", L"ButtonUI"});
    case WM_KEYDOWN:
      // Escape is taken before the paint manager sees the key, so it closes the dialog whichever
      // control has the focus.
      if (wParam == VK_ESCAPE) {
        Close(IDCANCEL);
        return 0;
      }
      break;
    default: break;
  }
  LRESULT result = 0;
  // The paint manager gets each remaining message first; only what it does not handle goes to the
  // base window.
  if (m_pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

// A dialog run modally is deleted by ShowDlg once the modal loop has seen its window go.
void CSysSettingDlg::OnFinalMessage(HWND) {
  if (!m_bRunningModal) delete this;
}

void ShowSysSettingDlg() { (new CSysSettingDlg)->ShowDlg(); }

// Has to run before the settings are asked for, since a peer that is not installed does nothing.
void InstallSysSettingDlg() { ShellPeers().showSettingsDlg = &ShowSysSettingDlg; }
