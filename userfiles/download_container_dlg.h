#pragma once
// CDownLoadContainerDlg: the borderless popup at the lower right of the main window that lists
// the running cloud downloads, one row each (file-type icon, name, progress bar, cancel button).
// It writes the summary of the running downloads into the page's "filedown" control, which opens
// and closes it. UI thread only. The popup owns the row records it was given: it frees each when
// its row is removed, after the record's thread has ended.

#include "duilib/UIlib.h"
#include "mfc/cstring.h"

class CUserFile_TabPage;
struct CloudDownloadRow;

// ".txt", ".log" and ".ini" open in the editor, anything else with the shell's "open".
void OpenFileByShell(const CString& path);

// The caption's name: its ANSI form cut at the last character that ends within 20 bytes and
// followed by "..." when that form is longer than 24 bytes.
CString CaptionName(const CString& name);

class CDownLoadContainerDlg : public DuiLib::CWindowWnd, public DuiLib::INotifyUI {
 public:
  static constexpr int kRowHeight = 40;
  static constexpr int kWidth = 221;
  static constexpr int kMaxPlacedRows = 5;

  explicit CDownLoadContainerDlg(CUserFile_TabPage* page);
  ~CDownLoadContainerDlg() override;

  LPCTSTR GetWindowClassName() const override { return L"DownLoadContainer"; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  void Notify(DuiLib::TNotifyUI& msg) override;

  bool CreateDlg();
  // Adds the row of a new download and starts its thread; the popup owns the record from here.
  void AddDownLoadItem(CloudDownloadRow* record);
  // Removes the record's row, waits for its thread (which has reported its end) and frees it.
  void RemoveDownLoadItem(CloudDownloadRow* record);
  void ShowAnimated(bool open);
  void Hide();
  void UpdateCaption();
  void PlaceRows();
  void PlaceForRows(int rows);
  // Asks every running download to stop and waits for their threads.
  void CancelAll();

  bool IsShownFlag() const { return m_nShown != 0; }
  int RowCount() const;
  CloudDownloadRow* RecordAt(int index) const;
  DuiLib::CContainerUI* RowList() const { return m_pRowList; }
  DuiLib::CPaintManagerUI& GetManager() { return m_pm; }

 protected:
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override {}

 private:
  LRESULT OnCreate();
  void ShowAboveOwner();
  DuiLib::CContainerUI* BuildRow(CloudDownloadRow* record);
  void OnProgress(CloudDownloadRow* record, int maximum, int value);
  static void JoinAndFree(CloudDownloadRow* record);

  CUserFile_TabPage* m_pPage;
  DuiLib::CContainerUI* m_pRowList = nullptr;
  DuiLib::CPaintManagerUI m_pm;
  DuiLib::CControlUI* m_pRoot = nullptr;
  int m_nShown = 0;
};
