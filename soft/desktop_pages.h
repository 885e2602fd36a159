#pragma once
// The page operator of the own-software desktop and the tiles of its items. The operator owns
// up to 14 pages (sim_page.h) of rows (sim_row_info.h), lays items out, switches and animates
// pages, opens and closes folders, answers hit tests, and loads and saves the desktop in
// SoftInfo\SoftIndex.xml.
//
// Points are client coordinates of the main frame window. UI thread only; the animations block
// it (a pause between steps, replaceable for tests).

#include <functional>
#include <memory>
#include <vector>

#include "duilib/UIlib.h"
#include "soft/desktop_items.h"
#include "soft/icon_fetcher.h"
#include "soft/sim_page.h"
#include "soft/sim_row_info.h"

// The tile of a new item, built from "OwnSoft_SoftButton.xml" without a parent; null when the
// skin is missing.
DuiLib::CControlUI* CreateItemTile(DuiLib::CPaintManagerUI* manager);
// Main button shown with the item's icon and name; the delete badge in edit mode, else the
// update badge when an update is pending.
void RefreshTile(COwnSoft_ItemBase* item);
// Hides the main button and both badges: an empty slot.
void HideTileParts(COwnSoft_ItemBase* item);
// The tile out of its old holder (kept), visible, into the row's tile holder.
void MoveTileToRow(COwnSoft_SimRowInfo* row, COwnSoft_ItemBase* item, bool detach);

using COwnSoftItemList = CArray<COwnSoft_ItemBase*, COwnSoft_ItemBase*>;

class COwnSoft_PageOpr {
 public:
  static constexpr int kMaxPages = 14;
  static constexpr int kTileSize = 114;
  static constexpr int kPageButtonWidth = 30;
  static constexpr int kPageButtonPitch = 40;
  static constexpr int kSlideStep = 50;
  static constexpr int kFolderStep = 11;
  static constexpr DWORD kAnimationPauseMs = 10;
  static constexpr int kDefaultBarWidth = 810;

  enum FlowMode { kFlowGrowing = 0, kFlowExistingRows = 1 };

  COwnSoft_PageOpr() = default;
  COwnSoft_PageOpr(const COwnSoft_PageOpr&) = delete;
  COwnSoft_PageOpr& operator=(const COwnSoft_PageOpr&) = delete;
  // Saves the desktop (when Init has run), then deletes the pages.
  virtual ~COwnSoft_PageOpr();

  // ---- Building and layout ----
  // Builds the desktop in the container: from SoftIndex.xml, else from the detected products;
  // shows page 0. Always 1.
  int Init(DuiLib::CContainerUI* container);
  COwnSoft_SimPage* AddPage();
  // Lays the items out on `page` and the pages after it: the page holds the list's items (what
  // does not fit spills onto the next pages, in front of their own). An item of the page that
  // the list leaves out is taken off it (its tile detached, the item not deleted): the caller
  // has moved or deleted it. 1 when every item found a place; 0 when the desktop is full, and
  // then no page has been changed.
  int FlowItems(COwnSoft_SimPage* page, const COwnSoftItemList& list, const COwnSoftItemList& hidden, int mode);
  void ShowPage(int index);
  void ShowPageOf(COwnSoft_SimPage* page);
  void LayoutPageButtons();

  // ---- Folders (one open at a time, on the current page) ----
  void OpenFolder(COwnSoft_FolderInfo* folder);
  void CloseFolder(COwnSoft_FolderInfo* folder);
  void RebuildFolderPanel(COwnSoft_FolderInfo* folder);
  bool IsFolderFull(COwnSoft_FolderInfo* folder) const;
  DuiLib::CTileLayoutUI* GetFolderPanel(COwnSoft_FolderInfo* folder) const;

  // ---- Hit tests ----
  int HitTestItem(POINT pt, COwnSoft_ItemBase*& out, int margin);
  bool IsInPageArea(POINT pt) const;
  // True with side 1 for the left band, 0 for the right band.
  bool HitTestPageEdge(POINT pt, int& side) const;
  // 1 when a page button or an item handled the click.
  int OnClick(DuiLib::TNotifyUI& msg);

  // ---- Catalogue icons on their way ----
  // The fetcher of missing catalogue icons; asking for it arms the timer that shows them.
  CSoftIconFetcher* GetIconFetcher();
  // On that timer: shows the icons that have arrived and returns their paths; the timer stops when
  // none is on its way.
  std::vector<CString> ShowArrivedIcons();
  static constexpr UINT kIconArrivalTimerId = 121113;
  static constexpr UINT kIconArrivalPeriodMs = 250;

  // ---- The desktop file ----
  int LoadSoftIndex();
  void SaveSoftIndex();

  // ---- Look-ups over all pages, folders included ----
  COwnSoft_SoftInfo* FindByRunPath(const CString& path) const;
  bool HasSoftType(int softType) const;
  bool HasSoftTypeVersion(int softType, const CString& version) const;
  // Every program item in page, row, tile and folder-child order.
  void CollectAllSoftItems(CArray<COwnSoft_SoftInfo*, COwnSoft_SoftInfo*>& out) const;

  // ---- Item operations the page and the badges call ----
  // Edit mode on or off for every item; leaving it also removes the empty pages.
  void SetEditMode(int edit);
  // The item becomes the selection (null clears it); `mark` shows it with the selected picture.
  void SelectItem(COwnSoft_ItemBase* item, int mark = 1);
  void RefreshFolderUpdateFlags();
  void UpdateBadges();
  void RunItem(COwnSoft_ItemBase* item);
  void DeleteIcon(COwnSoft_ItemBase* item);
  void DeleteFolder(COwnSoft_ItemBase* item);
  void DeleteFolderAt(POINT pt);
  void NewFolder();
  void RenameFolder(POINT pt);
  void LocateItem(COwnSoft_ItemBase* item);
  // New items (owned by the operator from here on): into the open folder when one is open,
  // else after the last page's items. Items that find no place are deleted, after the box that
  // says why. 1 when they were placed.
  int AddItems(const COwnSoftItemList& list);
  int AppendItems(const COwnSoftItemList& list);
  // Takes the item off the desktop (its page or its folder) and deletes it. 1 when it was a
  // top-level item; 0 when it sat in a folder or was nowhere on the desktop (then it is not
  // deleted: it belongs to the caller).
  int RemoveItem(COwnSoft_ItemBase* item);
  void RemoveEmptyPages();
  // Deletes every program item whose program file is gone (folders' children included).
  void RemoveMissingItems();
  // The item's update flag, and its tile's badge unless in edit mode.
  void SetItemUpdateFlag(COwnSoft_ItemBase* item, int update);

  // Where an item sits: the page of the top-level item, or the page and folder of a child.
  struct ItemPlace {
    COwnSoft_SimPage* page = nullptr;
    COwnSoft_FolderInfo* folder = nullptr;
    explicit operator bool() const { return page != nullptr; }
  };
  ItemPlace PlaceOf(const COwnSoft_ItemBase* item) const;

  // ---- Drag moves (points are those of the drag) ----
  // Puts the item at the point of the current page: onto its right-hand neighbour swaps the
  // two, onto another item puts it before that one, onto empty space sends it to the end. The
  // item shows as an empty slot. On a full desktop the page keeps its layout, the item goes back
  // where it came from and the user is told.
  int MoveItemInPage(POINT pt, COwnSoft_ItemBase* item);
  // The item leaves the page (or the open folder) and becomes the folder's last child.
  int MoveItemIntoFolder(COwnSoft_FolderInfo* folder, COwnSoft_ItemBase* item);
  // 1 with the folder when the point lies on the middle of a folder that takes the item (that
  // folder is then marked); when dropping, a full folder says so and takes nothing.
  int HoverFolder(int dropping, POINT pt, COwnSoft_FolderInfo*& folder);
  // 1 when the open folder handled a child dragged inside it (reordered) or out of it (taken
  // out, the folder closed).
  int DragInOpenFolder(POINT pt, COwnSoft_ItemBase* item);
  // Moves the child to the place of the child under the point (the end when none).
  int MoveItemInFolder(COwnSoft_ItemBase* item, POINT pt, COwnSoft_FolderInfo* folder);
  // At a page edge band: shows the previous or next page and makes the item its first.
  int TryMove_PreNextPage(POINT pt, COwnSoft_ItemBase* item);
  // Takes the listed items off the current page and out of its folders (not deleted).
  int RemoveItems(const COwnSoftItemList& list);
  void HighlightFolder(COwnSoft_FolderInfo* folder, bool on);
  void ClearFolderHighlight();
  // When the item is a child of the open folder: out of it, its tile shown, the folder closed.
  bool RemoveFromOpenFolder(COwnSoft_ItemBase* item);

  // Called by an item as it is deleted: forgets every mark that names it.
  void ForgetItem(COwnSoft_ItemBase* item);
  int PageIndexOf(const COwnSoft_SimPage* page) const;
  COwnSoft_SimPage* GetCurrentPage() const;
  DuiLib::CPaintManagerUI* GetManager() const;

  // Replaces the pause between animation steps (tests record instead of sleeping); empty: Sleep.
  static void SetAnimationPause(std::function<void(DWORD)> pause);

  int m_nCurPage = 0;
  int m_bEditMode = 0;
  DuiLib::CContainerUI* m_pContainer = nullptr;
  CArray<COwnSoft_SimPage*, COwnSoft_SimPage*> m_arrPages;
  COwnSoft_FolderInfo* m_pOpenFolder = nullptr;
  COwnSoft_ItemBase* m_pDropTargetFolder = nullptr;
  COwnSoft_ItemBase* m_pSelectedItem = nullptr;
  bool m_bInitialised = false;  // Init has built the whole desktop: the exit save may replace the file
  // The folder a dragged item was last taken out of, so that it can go back there when it finds
  // no place on a full desktop.
  COwnSoft_FolderInfo* m_pDragOriginFolder = nullptr;
  // Holds nothing of the desktop; its download is cancelled and its thread joined with the desktop.
  std::unique_ptr<CSoftIconFetcher> m_pIconFetcher = std::make_unique<CSoftIconFetcher>();

 private:
  void SlidePages(COwnSoft_SimPage* from, COwnSoft_SimPage* to, bool forward, int distance);
  void FillPage(COwnSoft_SimPage* page, std::vector<COwnSoft_ItemBase*>& pending, const COwnSoftItemList& hidden,
                int mode);
  void ShowFolderContent(COwnSoft_FolderInfo* folder, int& panelHeight);
  COwnSoft_SimRowInfo* RowOf(const COwnSoft_ItemBase* item) const;
  void BuildFromDetectedProducts();
};

// The program items of the desktop other than those the user added (SoftType -1000), in page,
// row, tile and folder-child order.
void CollectOwnSoftItems(const COwnSoft_PageOpr& opr, CArray<COwnSoft_SoftInfo*, COwnSoft_SoftInfo*>& out);
// Posts the compaction command (32795) to the main frame; nothing without one.
void PostDesktopCompaction();
// The main frame's refresh of the pages that show what the desktop holds.
void RefreshDesktopDependents();
// Per-user data folder + "SoftInfo\SoftIndex.xml".
CString GetSoftIndexPath();
// The pause between animation steps.
void PauseAnimation(DWORD ms);
