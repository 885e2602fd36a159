#pragma once
// CSysSettingDlg: the modal settings dialog of the title bar's "sysSet" button and the tray
// menu. Two tabs: basic (start at log-in, automatic log-in, what the close button does, the
// question before a desktop icon is deleted) and download (the folders of downloaded software and
// of downloaded cloud files). It reads the values when it opens and writes them, in a fixed
// order, when the user confirms. UI thread only.

#include "duilib/UIlib.h"
#include "mfc/cstring.h"

class CSysSettingDlg : public DuiLib::CWindowWnd, public DuiLib::INotifyUI {
 public:
  CSysSettingDlg() = default;
  ~CSysSettingDlg() override = default;

  // Creates the window over the host dialog, centres it, fills the controls, shows it and runs
  // it modally. The dialog object is deleted when its window has gone.
  void ShowDlg();
  // The values of System.ini and the auto-run entry into the controls.
  void InitControls();
  // Writes the controls' values; false (the dialog stays open) when a folder can neither be
  // found nor made. The values written before that step stay written.
  bool Apply();

  LPCTSTR GetWindowClassName() const override { return L"SysSetting"; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  void Notify(DuiLib::TNotifyUI& msg) override;
  DuiLib::CPaintManagerUI& GetManager() { return m_pm; }
  DuiLib::CControlUI* GetRoot() const { return m_pRoot; }

 protected:
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  LRESULT OnCreate();
  DuiLib::CTabLayoutUI* TabLayout();
  DuiLib::CControlUI* Path(LPCTSTR path) const;
  DuiLib::COptionUI* Option(LPCTSTR name);
  bool IsSelected(LPCTSTR name);
  void PickFolderInto(DuiLib::CControlUI* edit);

  DuiLib::CPaintManagerUI m_pm;
  DuiLib::CControlUI* m_pRoot = nullptr;
  DuiLib::CTabLayoutUI* m_pTabLayout = nullptr;  // found on first use
  bool m_bRunningModal = false;
  bool m_bSwitchingTab = false;
};

// Opens the settings dialog (the frame's and the tray's "系统设置").
void ShowSysSettingDlg();
// Makes the frame's settings button and tray command open it.
void InstallSysSettingDlg();
