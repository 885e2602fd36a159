#pragma once
// CUserFile_TabPage: the second tab of the main frame, the user's cloud space. One tile per file
// of the user's cloud directory, the quota bar "FileVolume", a count panel or a one-file panel,
// the buttons upload, delete, download and share, and a context menu with the same actions. It
// owns the worker (started at construction) and the download popup (made on the first download),
// and turns the result messages of the worker, the storage completions and the download threads
// into tile, box and quota changes.
//
// UI thread only, except the freed-space call (kResFreedSpace), which a delete completion makes
// on an I/O thread and which touches only the worker's locked queries and the server.

#include <atomic>
#include <memory>
#include <vector>

#include "mfc/carray.h"
#include "mfc/cstring.h"
#include "shell/tab_page_base.h"
#include "userfiles/own_file_page_opr.h"
#include "userfiles/user_file_item.h"
#include "userfiles/user_file_thread.h"

class CDownLoadContainerDlg;
struct CloudDownloadRow;
class CLoginUserInfo;

#define USERFILE_UPLOAD_TIMER_ID 12345
#define USERFILE_SAVEAS_TIMER_ID 12346
#define USERFILE_DROP_TIMER_ID 12347  // the dropped files are taken after the drag has ended
#define USERFILE_TIMER_MS 200

// A size in megabytes as the quota bar shows it: "1.5M", "512.0K", "2.0G", "1K", "0".
CString FormatFileSize(double megabytes);

using UserFileItemList = CArray<CUserFile_ItemBase*, CUserFile_ItemBase*>;

// One entry of the context menu.
struct UserFileMenuItem {
  UINT id;
  CString text;
  CString picture;
};

class CUserFile_TabPage : public CTabPageBase {
 public:
  explicit CUserFile_TabPage(CDeskhive_FrameWnd* owner);
  ~CUserFile_TabPage() override;

  // Hands the logged-in user to the worker (once per log-in) and lists or makes the folder.
  void LoadPage() override;
  void OnNotify(DuiLib::TNotifyUI& msg) override;
  void ShowLoadResult(bool ok) override;
  void OnCommand(UINT id, CCallBakMessage_Base* message) override;
  LRESULT OnLButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT OnRButtonUp(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  CString GetPageStyleName() override { return L"OwnFile_Page_State"; }
  // Files dragged onto the page are uploaded as if chosen in the dialog.
  DROPEFFECT OnDropEnter(CWnd* pMainDlg, COleDropInfo* pInfo) override;
  DROPEFFECT OnDragOver(CWnd* pMainDlg, COleDropInfo* pInfo) override;
  BOOL OnDrop(CWnd* pMainDlg, COleDropInfo* pInfo) override;

  void OnResultCommand(UINT id, CCallBakMessage_Base* message);
  void ChooseUploadFiles();
  // The per-path loop of ChooseUploadFiles over already chosen paths.
  void AddChosenFiles(const CStringArray& paths);
  // 0 when the remaining files must be dropped.
  int AddUploadFile(const CString& path, bool ask);
  CString MakeUniqueName(const CString& name);
  void OnCommand_Rev_UploadFile(CCallBakMessage_Base* message);
  void DeleteItems(UserFileItemList& items);
  void DownloadItems(UserFileItemList& items, bool ask);
  void SaveItemsAs();
  void ShareItem(CUserFile_ItemBase* tile);
  void OnItemClick(CUserFile_ItemBase* tile, bool ctrl, bool shift);
  void SelectRange(CUserFile_ItemBase* tile);
  void EnableFileButtons(bool on);
  void ShowFileCount();
  void ShowFileInfo(CUserFile_ItemBase* tile);
  void UpdateQuota();
  void ShowDownloadsFinished(bool lastEndedWell);
  // The context menu for a right click at the client point (empty: no menu).
  std::vector<UserFileMenuItem> PrepareContextMenu(POINT point, bool& open);
  void HideDownloadPopup();

  // For the builder of the listing and for tests.
  DuiLib::CContainerUI* FileLayout() const { return m_pFileLayout; }
  CUserFileThread* Worker() const { return m_pUserFileThread.get(); }
  CDownLoadContainerDlg* DownloadPopup() const { return m_pDownLoadDlg; }
  const UserFileItemList& Selection() const { return m_selection; }
  CUserFile_ItemBase* TileAt(POINT point) const;
  CUserFile_ItemBase* TileNamed(const CString& name) const;
  int TileCount() const;
  ListingOnPage& ListingShown() { return m_listingShown; }

 private:
  DuiLib::CPaintManagerUI* Manager() const;
  DuiLib::CControlUI* Find(LPCTSTR name) const;
  void ClearSelection();
  void SelectOnly(CUserFile_ItemBase* tile);
  void RemoveTile(CUserFile_ItemBase* tile);
  void ItemsForCommand(UserFileItemList& items);
  void OnDownloadTaken(CCallBakMessage_Base* message);
  void OnDownloadEnded(CCallBakMessage_Base* message);
  void OnDeleteResult(CCallBakMessage_Base* message);
  void OnFreedSpace(CCallBakMessage_Base* message);
  void DropQueuedResults();

  UserFileItemList m_selection;  // in the order of selecting; the first is the Shift anchor
  int m_nRightX = 0;
  int m_nRightY = 0;
  int m_nFinishedDownloads = 0;
  std::unique_ptr<CUserFileThread> m_pUserFileThread;
  DuiLib::CContainerUI* m_pFileLayout = nullptr;
  DuiLib::CProgressUI* m_pFileVolume = nullptr;
  CDownLoadContainerDlg* m_pDownLoadDlg = nullptr;
  std::weak_ptr<CLoginUserInfo> m_handedUser;  // the record the worker got last
  std::atomic<bool> m_bClosing{false};
  CString m_strLastUploadFolder;
  CStringArray m_droppedFiles;  // waiting for the drop timer
  HWND m_hFrame = nullptr;      // where the results are posted
  ListingOnPage m_listingShown;
};
