#pragma once
// COwnSoft_TabPage: tab 0 of the main frame, the user's desktop of programs and folders with its
// page bar, tool buttons, pushed-software layer and pushed web page. It owns the desktop's page
// operator (which saves SoftInfo\SoftIndex.xml as it goes away), queues the page's server
// requests (recommended software, update configuration, usage report) and routes their answers,
// shows the desktop's context menu and carries out its commands.
//
// UI thread only (the pushed-web unpack thread never touches the page's controls).

#include <memory>

#include "shell/tab_page_base.h"
#include "soft/catalogue_refresh.h"
#include "soft/desktop_drag.h"
#include "soft/desktop_pages.h"
#include "soft/uninstall_reader.h"

class CDeskhive_FrameWnd;
class CPushSoftLayerOpr;
class CUserToolDlg;
class CRequestManager;
class CPushWebUnpackJob;

// Desktop context-menu commands and the compaction command.
enum OwnSoftCommand : UINT {
  ID_OWNSOFT_RUN = 32775,
  ID_OWNSOFT_DELETE_ICON = 32776,
  ID_OWNSOFT_LOCATE = 32777,
  ID_OWNSOFT_NEW_FOLDER = 32778,
  ID_OWNSOFT_DELETE_FOLDER = 32779,
  ID_OWNSOFT_RENAME = 32780,
  ID_OWNSOFT_REFRESH = 32781,
  ID_OWNSOFT_COMPACT = 32795,
};

inline constexpr UINT kUsageReportTimerId = 121111;
inline constexpr UINT kPushWebTimerId = 121112;
// Receiver and sub codes of the page's requests.
inline constexpr int kUsageReportReceiverCode = -1111;
inline constexpr int kUpdateConfigSubCode = -1111;

class COwnSoft_TabPage : public CTabPageBase {
 public:
  explicit COwnSoft_TabPage(CDeskhive_FrameWnd* frame);
  ~COwnSoft_TabPage() override;

  void OnServerResponse(CRequestInfo* info) override;
  void RefreshPage() override;
  void LoadPage() override;
  void OnNotify(DuiLib::TNotifyUI& msg) override;
  void OnCommand(UINT id, CCallBakMessage_Base* message) override;
  LRESULT OnMouseMove(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT OnRButtonUp(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT OnLButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT OnKillFocus(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

  // ---- Drags over the desktop: the program's own tile drags and drops from outside ----
  DROPEFFECT OnDropEnter(CWnd* pMainDlg, COleDropInfo* pInfo) override;
  DROPEFFECT OnDragOver(CWnd* pMainDlg, COleDropInfo* pInfo) override;
  BOOL OnDrop(CWnd* pMainDlg, COleDropInfo* pInfo) override;
  LRESULT OnDropLeaver(CWnd* pMainDlg) override;
  // Runs the drag of a tile until it ends, then deletes it (after the question) when it was
  // dropped off the desktop, or puts it where it landed.
  void StartItemDrag(COwnSoft_ItemBase* item);
  // What timers 333316 (page flip) and 333317 (live rearrangement) do when they fire.
  void OnDragTimer(UINT_PTR id);
  static void CALLBACK FlipPageTimerProc(HWND hwnd, UINT msg, UINT_PTR id, DWORD time);
  // The first dropped file becomes a drag-list entry when it is a program that may be added;
  // otherwise the reason is kept for the drop. Inspects only: no file is written here. 0 when
  // the data holds no file list.
  int TakeDroppedFiles(COleDropInfo* info);
  const CArray<CQXDropInfo*, CQXDropInfo*>& GetDragList() const { return m_arrDragList; }

  // Operations of the desktop's other parts (adding programs, user tools, pushed web page,
  // installed-software scan).
  void AddProgram();
  void OpenUserTools();
  void CloseUserToolDlg();
  void SlideUserToolsOut();                   // the panel, when shown, slides away
  void CheckUserToolsSlideOut(POINT client);  // a press outside the shown panel slides it in
  void DestroyUserToolDlg();                  // with the page: downloads stopped and joined, window gone
  void ShowPushWeb();
  int ScanInstalledSoft();
  // Puts the recognised products of `entries` that are not yet on the desktop after its last
  // items, then refreshes the page (also with an empty map).
  int AddDetectedSoft(const CUninstallMap& entries);
  HANDLE StartPushWebUnpack();
  void StopPushWebUnpack();
  // The 100 ms look at the unpack job: once the site is unpacked and the first-run cover gone,
  // the fresh start page is shown.
  void OnPushWebTimer();

  // The menu's entries for what lies at the point: (command id, text, picture), in menu order.
  struct MenuEntry {
    UINT id;
    const wchar_t* text;
    const wchar_t* picture;
  };
  static std::vector<MenuEntry> MenuEntriesFor(const COwnSoft_ItemBase* item);
  // The address of the "companyurl" text: its link mark-up (6 leading, 8 trailing characters)
  // cut off; empty when the text is shorter than that.
  static CString CompanyUrlOf(const CString& text);

  COwnSoft_PageOpr& GetPageOpr() { return m_opr; }
  // The queue the page's requests go to when it has no frame (tests); not owned.
  void UseRequestManager(CRequestManager* requests) { m_pRequests = requests; }
  CDeskhive_FrameWnd* GetFrame() const { return m_pFrame; }
  POINT GetMenuPoint() const { return m_ptMenu; }
  CPushSoftLayerOpr* GetPushSoftLayer() const { return m_pPushSoftLayer; }
  // Takes the page's catalogue answers; its rebuild reloads the frame's download tab.
  CCatalogueRefresh& GetCatalogueRefresh() { return m_catalogueRefresh; }

 private:
  CRequestManager* Requests() const;
  DuiLib::CPaintManagerUI* Manager() const;
  void SendUsageReport();
  // Queues "getrecommendSoft" for the categories of the desktop's products; false when it
  // cannot be built (no server, no queue).
  bool RequestRecommendSoft();
  COwnSoft_ItemBase* ItemAtMenuPoint();

  CDeskhive_FrameWnd* m_pFrame;
  CRequestManager* m_pRequests = nullptr;
  COwnSoft_PageOpr m_opr;
  CPushSoftLayerOpr* m_pPushSoftLayer = nullptr;
  CUserToolDlg* m_pUserToolDlg = nullptr;
  CCatalogueRefresh m_catalogueRefresh{this};
  void CreateDragImages();
  void MoveDragImages(POINT pt);
  void RemoveDragImage(CQXDropInfo* entry);
  void DiscardDragList();
  void KillDragTimers();
  void ArmDragTimer(UINT id);
  HWND TimerWindow() const;
  POINT CursorInFrame() const;
  bool PlaceDroppedProgram(CQXDropInfo* entry);
  void SettleDraggedItem(COwnSoft_ItemBase* item);
  void EndDragOutside(COwnSoft_ItemBase* item);

  CArray<CQXDropInfo*, CQXDropInfo*> m_arrDragList;  // owned entries
  int m_bInternalDrag = 0;
  int m_bLeftDesktop = 0;
  POINT m_ptLastDrag{-1, -1};
  POINT m_ptPress{};
  int m_bPressed = 0;
  POINT m_ptLastPointer{};
  CString m_strDropRefusal;     // why the file being dragged in cannot be added
  int m_bDroppedFilesSeen = 0;  // the drag from outside has shown its file list
  POINT m_ptMenu{};
  HANDLE m_hUnpackThread = nullptr;
  std::shared_ptr<CPushWebUnpackJob> m_pPushWebJob;
};
