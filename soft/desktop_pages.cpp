/*
 * Builds the desktop's pages, rows and tiles from skin files and keeps these controls in step with
 * the item lists held by the rows. Init fills the operator from the saved index or from detected
 * products; afterwards FlowItems re-lays items from one page onwards, handing each page to
 * FillPage, and ShowPage slides from the current page to another. Ownership runs downwards: the
 * operator deletes its pages, a page its rows, a row its items, and each page or row also destroys
 * its own control. Tiles belong to items, so tile holders must not free them. Controls carry their
 * owning object's pointer in the tag.
 */
#include "soft/desktop_pages.h"

#include <algorithm>
#include <exception>
#include <set>

#include "core/icon_cache.h"
#include "soft/detection_peer.h"
#include "win32/sync.h"

using namespace DuiLib;

namespace {

// A function-local static is constructed on first use, so the hook can be set or called without
// regard to the initialisation order of other globals.
std::function<void(DWORD)>& PauseHook() {
  static std::function<void(DWORD)> hook;
  return hook;
}

// Null in gives null out, so lookups through several skin levels can be chained without a check at
// each one.
CContainerUI* AsContainer(CControlUI* c) {
  return c ? static_cast<CContainerUI*>(c->GetInterface(DUI_CTR_CONTAINER)) : nullptr;
}

// The skin's root must be a container. Any other root is deleted here, so the caller receives
// either a container it owns or null.
CContainerUI* BuildContainer(LPCTSTR skin, CPaintManagerUI* manager) {
  CDialogBuilder builder;
  CControlUI* root = builder.Create(skin, L"xml", nullptr, manager, nullptr);
  CContainerUI* box = AsContainer(root);
  if (!box) delete root;
  return box;
}

// Removes a control from its parent container and destroys it.
void RemoveFromParent(CControlUI* control) {
  if (!control) return;
  if (CContainerUI* parent = AsContainer(control->GetParent()); parent && parent->GetItemIndex(control) >= 0) {
    // Remove frees the control only when the parent has auto-destroy on, and tile holders and
    // folder panels have it switched off.
    parent->SetAutoDestroy(true);
    parent->Remove(control);
  } else {
    delete control;
  }
}

bool Contains(const COwnSoftItemList& list, const COwnSoft_ItemBase* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

void PauseAnimation(DWORD ms) {
  if (PauseHook()) PauseHook()(ms);
  else Sleep(ms);
}

void COwnSoft_PageOpr::SetAnimationPause(std::function<void(DWORD)> pause) { PauseHook() = std::move(pause); }

// ---- Tiles ----

CControlUI* CreateItemTile(CPaintManagerUI* manager) {
  CDialogBuilder builder;
  return builder.Create(L"OwnSoft_SoftButton.xml", L"xml", nullptr, manager, nullptr);
}

// Also undoes HideTileParts, since the main button is made visible again. An item without a tile
// is left alone.
void RefreshTile(COwnSoft_ItemBase* item) {
  if (!item || !item->m_pTile) return;
  if (CButtonExUI* button = item->GetMainButton()) {
    button->SetVisible(true);
    button->SetIconImage(item->m_strIconFullPath.GetString());
    button->SetText(item->m_strName.GetString());
    button->SetToolTip(item->m_strName.GetString());
  }
  // The two badges exclude each other: in edit mode a pending update stays hidden behind the
  // delete badge and reappears on a refresh after edit mode ends.
  if (CControlUI* del = item->GetDeleteBadge()) del->SetVisible(item->m_bEditMode != 0);
  if (CControlUI* upd = item->GetUpdateBadge()) upd->SetVisible(!item->m_bEditMode && item->m_bUpdate);
}

// The tile itself stays in its holder, so the slot keeps its place among the neighbours while
// nothing is drawn in it.
void HideTileParts(COwnSoft_ItemBase* item) {
  if (!item || !item->m_pTile) return;
  for (CControlUI* part :
       {static_cast<CControlUI*>(item->GetMainButton()), item->GetDeleteBadge(), item->GetUpdateBadge()})
    if (part) part->SetVisible(false);
}

// Moves only the control. The row's m_arrItems is not touched, so the caller must update it as
// well, as FillPage does.
void MoveTileToRow(COwnSoft_SimRowInfo* row, COwnSoft_ItemBase* item, bool detach) {
  if (!row || !item) return;
  if (detach) item->DetachTile();
  item->PutTileInto(row->GetTileHolder());
}

// ---- Rows ----

COwnSoft_SimRowInfo::~COwnSoft_SimRowInfo() {
  // Items are deleted while the row's control still exists. The control goes last, because its
  // tile holder would not free tiles on its own.
  for (COwnSoft_ItemBase* item : m_arrItems) delete item;
  m_arrItems.RemoveAll();
  RemoveFromParent(m_pControl);
}

// The lookups here go by child position, not by name. The row skin must keep the tile holder as
// child 0 and the folder area as child 1; inside that area child 0 is the strip with the arrow and
// child 1 the panel.
CContainerUI* COwnSoft_SimRowInfo::GetTileHolder() const { return AsContainer(m_pControl->GetItemAt(0)); }
CContainerUI* COwnSoft_SimRowInfo::GetFolderArea() const { return AsContainer(m_pControl->GetItemAt(1)); }

CTileLayoutUI* COwnSoft_SimRowInfo::GetFolderPanel() const {
  CContainerUI* area = GetFolderArea();
  CControlUI* panel = area ? area->GetItemAt(1) : nullptr;
  return panel ? static_cast<CTileLayoutUI*>(panel->GetInterface(DUI_CTR_TILELAYOUT)) : nullptr;
}

CControlUI* COwnSoft_SimRowInfo::GetFolderArrow() const {
  CContainerUI* area = GetFolderArea();
  CContainerUI* strip = area ? AsContainer(area->GetItemAt(0)) : nullptr;
  return strip ? strip->GetItemAt(0) : nullptr;
}

int COwnSoft_SimRowInfo::AddItem(COwnSoft_ItemBase* item) {
  // On 0 the row has not taken the item, and the caller still owns it.
  if (m_arrItems.GetSize() >= kMaxItems || !item) return 0;
  m_arrItems.Add(item);
  item->PutTileInto(GetTileHolder());
  return 1;
}

// ---- Pages ----

COwnSoft_SimPage::~COwnSoft_SimPage() {
  for (COwnSoft_SimRowInfo* row : m_arrRows) delete row;
  m_arrRows.RemoveAll();
  RemoveFromParent(m_pControl);
  RemoveFromParent(m_pButton);
}

COwnSoft_SimRowInfo* COwnSoft_SimPage::AddRow() {
  if (m_arrRows.GetSize() >= kMaxRows) return nullptr;
  // Until the row object exists the control has no owner; from then on deleting the row also frees
  // the control.
  CContainerUI* control = BuildContainer(L"OwnSoft_SimPage_Row.xml", m_pControl->GetManager());
  if (!control) return nullptr;
  auto* row = new COwnSoft_SimRowInfo(control);
  // A row without a tile holder is refused here, which is why later code can use GetTileHolder()
  // on a page's rows without a null check.
  if (!row->GetTileHolder()) {
    delete row;
    return nullptr;
  }
  // Tiles are owned by their items and move between rows and folders, so taking one out of these
  // containers must not destroy it.
  row->GetTileHolder()->SetAutoDestroy(false);
  if (CTileLayoutUI* panel = row->GetFolderPanel()) panel->SetAutoDestroy(false);
  m_pControl->Add(control);
  control->SetTag(reinterpret_cast<UINT_PTR>(row));
  m_arrRows.Add(row);
  return row;
}

// Counts top-level items: a folder counts as one, whatever it contains.
int COwnSoft_SimPage::GetItemCount() const {
  int n = 0;
  for (const COwnSoft_SimRowInfo* row : m_arrRows) n += row->m_arrItems.GetSize();
  return n;
}

// The result is a copy of the pointers, so the rows can be emptied and refilled while a caller
// works through it.
std::vector<COwnSoft_ItemBase*> COwnSoft_SimPage::GetItems() const {
  std::vector<COwnSoft_ItemBase*> items;
  for (const COwnSoft_SimRowInfo* row : m_arrRows)
    for (COwnSoft_ItemBase* item : row->m_arrItems) items.push_back(item);
  return items;
}

// ---- The operator: building ----

COwnSoft_PageOpr::~COwnSoft_PageOpr() {
  // Only a desktop that was wholly built from the file (or in its place) may replace the file: one
  // that never got that far would write part of the user's desktop over all of it. Nor does a
  // desktop torn down by an exception save: whatever went wrong may have left it half changed.
  if (m_bInitialised && std::uncaught_exceptions() == 0) SaveSoftIndex();
  // Cleared after the save and before the pages go, so that no mark is left on a folder about to
  // be deleted.
  m_pOpenFolder = nullptr;
  for (COwnSoft_SimPage* page : m_arrPages) delete page;
  m_arrPages.RemoveAll();
}

CSoftIconFetcher* COwnSoft_PageOpr::GetIconFetcher() {
  if (m_pContainer && m_pContainer->GetManager())
    m_pContainer->GetManager()->SetTimer(m_pContainer, kIconArrivalTimerId, kIconArrivalPeriodMs);
  return m_pIconFetcher.get();
}

std::vector<CString> COwnSoft_PageOpr::ShowArrivedIcons() {
  std::vector<CString> arrived = m_pIconFetcher->TakeArrived();
  if (!arrived.empty()) {
    CArray<COwnSoft_SoftInfo*, COwnSoft_SoftInfo*> items;
    CollectAllSoftItems(items);
    const CString folder = GetSysIconDir();
    for (COwnSoft_SoftInfo* item : items) {
      // The match is on folder plus IconPath, so a user's own item with the same icon name would
      // otherwise match too.
      if (item->m_record.SoftType == kUserSoftType) continue;
      if (std::find(arrived.begin(), arrived.end(), folder + item->m_record.IconPath) != arrived.end())
        item->SetIconPath(item->m_record.IconPath);
    }
  }
  if (!m_pIconFetcher->IsBusy() && m_pContainer && m_pContainer->GetManager())
    m_pContainer->GetManager()->KillTimer(m_pContainer, kIconArrivalTimerId);
  return arrived;
}

CPaintManagerUI* COwnSoft_PageOpr::GetManager() const { return m_pContainer ? m_pContainer->GetManager() : nullptr; }

int COwnSoft_PageOpr::Init(CContainerUI* container) {
  m_pContainer = container;
  // Three fallbacks in turn: the saved index, the detected products, then one empty page. AddPage
  // can still fail when the skin is missing, hence the later test for an empty array.
  if (!LoadSoftIndex()) BuildFromDetectedProducts();
  if (m_arrPages.IsEmpty()) AddPage();
  for (int i = 0; i < m_arrPages.GetSize(); ++i) m_arrPages[i]->m_pControl->SetVisible(i == 0);
  m_nCurPage = 0;
  if (!m_arrPages.IsEmpty()) {
    if (m_arrPages[0]->m_pButton) m_arrPages[0]->m_pButton->Selected(true, false);
  }
  LayoutPageButtons();
  // Set last, so an exception in any step above leaves it false.
  m_bInitialised = true;
  return 1;
}

void COwnSoft_PageOpr::BuildFromDetectedProducts() {
  std::vector<CDesktopSoftRecord> detected;
  // Detection is optional. Without it, or with nothing found, the desktop still gets a first page
  // with one empty row.
  if (GetDetectionPeer().detectInstalled) GetDetectionPeer().detectInstalled(detected);
  COwnSoft_SimPage* page = AddPage();
  COwnSoft_SimRowInfo* row = page ? page->AddRow() : nullptr;
  for (const CDesktopSoftRecord& record : detected) {
    if (!row) break;
    CControlUI* tile = CreateItemTile(GetManager());
    if (!tile) break;
    auto* item = new COwnSoft_SoftInfo(this);
    item->AttachControl(tile);
    SetSoftRecord(item, record);
    // Room is made before AddItem, which would refuse a full row. The next row comes from the same
    // page, then from a new page; when neither is possible, this item and the remaining records
    // are dropped.
    if (row->m_arrItems.GetSize() >= COwnSoft_SimRowInfo::kMaxItems) {
      COwnSoft_SimRowInfo* next = page->AddRow();
      if (!next) {
        page = AddPage();
        next = page ? page->AddRow() : nullptr;
      }
      row = next;
      if (!row) {
        delete item;  // the desktop is full
        break;
      }
    }
    row->AddItem(item);
  }
}

COwnSoft_SimPage* COwnSoft_PageOpr::AddPage() {
  // Fails before Init has set the container as well as at the page limit.
  if (m_arrPages.GetSize() >= kMaxPages || !m_pContainer) return nullptr;
  CPaintManagerUI* manager = GetManager();
  CContainerUI* control = BuildContainer(L"OwnSoft_SimPage.xml", manager);
  if (!control) return nullptr;
  CDialogBuilder builder;
  CControlUI* built = builder.Create(L"OwnSoft_PageButton.xml", L"xml", nullptr, manager, nullptr);
  auto* button = built ? static_cast<COptionUI*>(built->GetInterface(DUI_CTR_OPTION)) : nullptr;
  if (built && !button) delete built;
  m_pContainer->Add(control);
  auto* page = new COwnSoft_SimPage(this, control, button);
  control->SetTag(reinterpret_cast<UINT_PTR>(page));
  // New pages start hidden; Init and ShowPage decide which one is seen.
  control->SetVisible(false);
  if (button) {
    button->SetTag(reinterpret_cast<UINT_PTR>(page));
    CContainerUI* bar = manager ? AsContainer(manager->FindControl(L"OwnSoftPage_bottom_PageChangeLayout")) : nullptr;
    if (bar) bar->Add(button);
    else {
      // A button without a bar has no parent to show it. The page's pointer is cleared too, since
      // LayoutPageButtons and the page's destructor would use it. A page without a button is
      // valid.
      delete button;
      page->m_pButton = nullptr;
    }
  }
  m_arrPages.Add(page);
  return page;
}

int COwnSoft_PageOpr::PageIndexOf(const COwnSoft_SimPage* page) const {
  for (int i = 0; i < m_arrPages.GetSize(); ++i)
    if (m_arrPages[i] == page) return i;
  return -1;
}

COwnSoft_SimPage* COwnSoft_PageOpr::GetCurrentPage() const {
  return m_nCurPage >= 0 && m_nCurPage < m_arrPages.GetSize() ? m_arrPages[m_nCurPage] : nullptr;
}

// ---- The operator: flowing items ----

void COwnSoft_PageOpr::FillPage(COwnSoft_SimPage* page, std::vector<COwnSoft_ItemBase*>& pending,
                                const COwnSoftItemList& hidden, int mode) {
  // Rebuilds the page's rows from the front of `pending` and erases what it placed; what is left
  // over is for the next page. With kFlowExistingRows no row is added, otherwise rows are added
  // until the page refuses.
  size_t next = 0;
  for (int r = 0;; ++r) {
    bool existing = r < page->m_arrRows.GetSize();
    // Existing rows are visited even after `pending` runs out, so that their old contents are
    // cleared and the clean-up below can drop them.
    if (!existing && (mode == kFlowExistingRows || next >= pending.size())) break;
    COwnSoft_SimRowInfo* row = existing ? page->m_arrRows[r] : page->AddRow();
    if (!row) break;
    // Drops pointers only; no item is deleted here.
    row->m_arrItems.RemoveAll();
    // Runs backwards because each pass takes a child out and shifts those behind it.
    for (int i = row->GetTileHolder()->GetCount() - 1; i >= 0; --i) {
      auto* owner = reinterpret_cast<COwnSoft_ItemBase*>(row->GetTileHolder()->GetItemAt(i)->GetTag());
      if (owner) owner->DetachTile();
      else row->GetTileHolder()->RemoveAt(i);
    }
    while (next < pending.size() && row->m_arrItems.GetSize() < COwnSoft_SimRowInfo::kMaxItems) {
      COwnSoft_ItemBase* item = pending[next++];
      // Detaching is needed because the tile may still sit in a later row or on a later page that
      // has not been cleared yet.
      MoveTileToRow(row, item, true);
      row->m_arrItems.Add(item);
      if (Contains(hidden, item)) HideTileParts(item);
    }
  }
  // Rows that ended up empty go.
  for (int r = page->m_arrRows.GetSize() - 1; r >= 0; --r)
    if (page->m_arrRows[r]->m_arrItems.IsEmpty()) {
      // The row's item list is empty at this point, so deleting the row deletes no item. The
      // backward loop keeps the remaining indexes valid.
      delete page->m_arrRows[r];
      page->m_arrRows.RemoveAt(r);
    }
  pending.erase(pending.begin(), pending.begin() + static_cast<long>(next));
}

int COwnSoft_PageOpr::FlowItems(COwnSoft_SimPage* page, const COwnSoftItemList& list, const COwnSoftItemList& hidden,
                                int mode) {
  // A null page counts as success with nothing to do; a page that is not in m_arrPages is a
  // failure.
  if (!page) return 1;
  int index = PageIndexOf(page);
  if (index < 0) return 0;
  // The items this page will hold, in order: the list without nulls and repeats.
  std::vector<COwnSoft_ItemBase*> pending;
  // Serves twice: it drops repeats in the list, and it stops an item already taken from a later
  // page from being laid out again when the flow reaches that page.
  std::set<COwnSoft_ItemBase*> seen;
  for (COwnSoft_ItemBase* item : list)
    if (item && seen.insert(item).second) pending.push_back(item);
  // Check the room first: a flow that cannot finish changes nothing.
  size_t total = pending.size();
  for (int i = index + 1; i < m_arrPages.GetSize(); ++i)
    for (COwnSoft_ItemBase* item : m_arrPages[i]->GetItems())
      if (!seen.count(item)) ++total;
  // In kFlowExistingRows mode the first page offers only the rows it has now. Pages after it count
  // at full capacity, because the spill loop fills them in growing mode.
  size_t firstRoom = mode == kFlowExistingRows
                         ? static_cast<size_t>(page->m_arrRows.GetSize()) * COwnSoft_SimRowInfo::kMaxItems
                         : static_cast<size_t>(COwnSoft_SimPage::kMaxItems);
  // Pages not yet created count as room. With the flow starting at index 11 of 14 possible pages,
  // 14 - 11 - 1 = 2 further full pages are added.
  size_t room = firstRoom + static_cast<size_t>(kMaxPages - index - 1) * COwnSoft_SimPage::kMaxItems;
  if (total > room) return 0;

  // The folder's panel is part of a row, and FillPage may delete that row or move the folder to
  // another, so the folder is closed before any row changes.
  if (m_pOpenFolder) CloseFolder(m_pOpenFolder);
  m_pOpenFolder = nullptr;
  FillPage(page, pending, hidden, mode);
  // If three items are left over, they take the first three places of the next page and its own
  // items follow. The loop ends at the first page that leaves nothing pending, so pages behind it
  // keep their layout.
  while (!pending.empty()) {
    ++index;
    if (index >= m_arrPages.GetSize()) {
      if (!AddPage()) return 0;  // not reached: the room was checked
      LayoutPageButtons();
    }
    COwnSoft_SimPage* nextPage = m_arrPages[index];
    for (COwnSoft_ItemBase* item : nextPage->GetItems())
      if (seen.insert(item).second) pending.push_back(item);
    FillPage(nextPage, pending, hidden, kFlowGrowing);
  }
  return 1;
}

// ---- The operator: page buttons and switching ----

void COwnSoft_PageOpr::LayoutPageButtons() {
  CPaintManagerUI* manager = GetManager();
  if (manager) manager->ReSize_AllControl();
  int width = m_pContainer ? m_pContainer->GetWidth() : 0;
  // A container that has not been laid out yet has no usable width, so the default stands in.
  if (width <= 14) width = kDefaultBarWidth;
  const int count = m_arrPages.GetSize();
  // Roughly centres the buttons on a grid of whole pitches. Width 810 with 3 pages: 810 / 40 = 20,
  // (20 - 3) / 2 = 8, so they start at x = 320, 360 and 400.
  int x = ((width / kPageButtonPitch - count) / 2) * kPageButtonPitch;
  for (int i = 0; i < count; ++i) {
    COptionUI* button = m_arrPages[i]->m_pButton;
    if (button) {
      SIZE xy = button->GetFixedXY();
      button->SetFloat(true);
      button->SetFixedXY(SIZE{x, xy.cy});
      button->SetFixedWidth(kPageButtonWidth);
      button->Selected(i == m_nCurPage, false);
      // A single page needs no button to switch with.
      button->SetVisible(count >= 2);
    }
    // Advances for a page without a button too, so position i stays with page i.
    x += kPageButtonPitch;
  }
  if (manager) manager->ReSize_AllControl();
}

void COwnSoft_PageOpr::SlidePages(COwnSoft_SimPage* from, COwnSoft_SimPage* to, bool forward, int distance) {
  CPaintManagerUI* manager = GetManager();
  CControlUI* a = from->m_pControl;
  CControlUI* b = to->m_pControl;
  // Size and position are read before the page floats, because a floating control keeps its own
  // fixed size instead of filling the container.
  const int width = a->GetWidth(), height = a->GetHeight();
  // Floating positions are relative to the parent, so the container's own offset is taken off.
  const int base = a->GetX() - (m_pContainer ? m_pContainer->GetX() : 0);
  int ax = base, bx = forward ? base + distance : base - distance;
  for (CControlUI* c : {a, b}) {
    c->SetFloat(true);
    c->SetFixedWidth(width);
    c->SetFixedHeight(height);
  }
  a->SetFixedXY(SIZE{ax, 0});
  b->SetFixedXY(SIZE{bx, 0});
  b->SetVisible(true);
  for (int moved = 0; moved < distance;) {
    // The last step is shortened to land exactly. A distance of 810 takes 16 steps of 50 and one
    // of 10, with 16 pauses, as none follows the final step.
    int step = std::min(kSlideStep, distance - moved);
    moved += step;
    ax += forward ? -step : step;
    bx += forward ? -step : step;
    a->SetFixedXY(SIZE{ax, 0});
    b->SetFixedXY(SIZE{bx, 0});
    if (manager) manager->ReDraw_AllControl();
    if (moved < distance) PauseAnimation(kAnimationPauseMs);
  }
  a->SetVisible(false);
  for (CControlUI* c : {a, b}) {
    // Both pages return to normal layout; a fixed size of 0 lets the container size them again.
    c->SetFloat(false);
    c->SetFixedXY(SIZE{0, 0});
    c->SetFixedWidth(0);
    c->SetFixedHeight(0);
  }
  if (manager) manager->ReSize_AllControl();
}

void COwnSoft_PageOpr::ShowPage(int index) {
  const int count = m_arrPages.GetSize();
  if (count == 0 || index < 0 || index >= count) return;
  // Pages may have been removed since the index was last set, and it is used below to pick the
  // page to slide from.
  m_nCurPage = std::clamp(m_nCurPage, 0, count - 1);
  if (count < 2) {
    m_arrPages[0]->m_pControl->SetVisible(true);
  } else if (m_nCurPage != index) {
    int distance = m_arrPages[0]->m_pControl->GetWidth();
    SlidePages(m_arrPages[m_nCurPage], m_arrPages[index], m_nCurPage < index, distance);
  }
  // Also runs when nothing slid, so calling this with the current index repairs visibility and
  // buttons without an animation.
  for (int i = 0; i < count; ++i)
    if (i != index) m_arrPages[i]->m_pControl->SetVisible(false);
  // Must be set before LayoutPageButtons, which marks the selected button by it.
  m_nCurPage = index;
  if (m_arrPages[index]->m_pButton) m_arrPages[index]->m_pButton->Selected(true, false);
  m_arrPages[index]->m_pControl->SetVisible(true);
  LayoutPageButtons();
}

void COwnSoft_PageOpr::ShowPageOf(COwnSoft_SimPage* page) {
  // The open folder lies on the page being left, so it is closed before the slide starts.
  if (m_pOpenFolder) CloseFolder(m_pOpenFolder);
  int index = PageIndexOf(page);
  if (index >= 0) ShowPage(index);
}
