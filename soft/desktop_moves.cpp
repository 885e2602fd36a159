// The page operator's drag moves: rearranging a page under the pointer, into and out of
// folders, inside an open folder, and onto the neighbouring page at an edge band.

#include <algorithm>

#include "soft/desktop_pages.h"
#include "soft/desktop_prompts.h"
#include "win32/debug_output.h"

using namespace DuiLib;

namespace {

constexpr int kDropMargin = 3;
constexpr int kFolderHoverWiden = 8;
constexpr int kFolderHoverNarrow = 10;
constexpr int kOpenPanelNarrow = 15;
constexpr int kHighlightShift = 3;

COwnSoftItemList ListOf(const std::vector<COwnSoft_ItemBase*>& items) {
  COwnSoftItemList list;
  for (COwnSoft_ItemBase* item : items) list.Add(item);
  return list;
}

std::vector<COwnSoft_ItemBase*> Without(std::vector<COwnSoft_ItemBase*> items, const COwnSoft_ItemBase* item) {
  items.erase(std::remove(items.begin(), items.end(), item), items.end());
  return items;
}

int IndexIn(const CArray<COwnSoft_ItemBase*, COwnSoft_ItemBase*>& items, const COwnSoft_ItemBase* item) {
  for (int i = 0; i < items.GetSize(); ++i)
    if (items[i] == item) return i;
  return -1;
}

// The last item in page order whose tile, grown by the drop margin, holds the point.
COwnSoft_ItemBase* TargetAt(const std::vector<COwnSoft_ItemBase*>& items, POINT pt) {
  COwnSoft_ItemBase* target = nullptr;
  for (COwnSoft_ItemBase* item : items) {
    if (!item->m_pTile) continue;
    RECT r = item->m_pTile->GetPos();
    InflateRect(&r, kDropMargin, kDropMargin);
    if (PtInRect(&r, pt)) target = item;
  }
  return target;
}

void ShiftIcon(CButtonExUI* button, int by) {
  if (!button) return;
  RECT r = button->GetIconPos();
  OffsetRect(&r, by, by);
  button->SetIconPos(r);
}

}  // namespace

int COwnSoft_PageOpr::MoveItemInPage(POINT pt, COwnSoft_ItemBase* item) {
  COwnSoft_SimPage* page = GetCurrentPage();
  if (!page || !item) return 1;
  const std::vector<COwnSoft_ItemBase*> before = page->GetItems();
  COwnSoft_ItemBase* target = TargetAt(before, pt);
  if (target == item) return 1;
  const auto own = std::find(before.begin(), before.end(), item);
  const long ownIndex = own == before.end() ? -1 : own - before.begin();
  std::vector<COwnSoft_ItemBase*> moved;
  for (size_t i = 0; i < before.size(); ++i) {
    COwnSoft_ItemBase* entry = before[i];
    if (entry == item) {
      moved.push_back(nullptr);
    } else if (entry == target) {
      const bool ownJustBefore = ownIndex >= 0 && static_cast<size_t>(ownIndex) + 1 == i;
      if (ownJustBefore) {
        moved.push_back(target);
        moved.push_back(item);
      } else {
        moved.push_back(item);
        moved.push_back(target);
      }
    } else {
      moved.push_back(entry);
    }
  }
  if (!target) {
    if (moved.size() < static_cast<size_t>(COwnSoft_SimPage::kMaxItems)) moved.push_back(item);
    else moved.insert(moved.begin() + COwnSoft_SimPage::kMaxItems - 1, item);
  }
  COwnSoftItemList hidden;
  hidden.Add(item);
  if (FlowItems(page, ListOf(moved), hidden, kFlowGrowing)) return 1;
  // No room anywhere: the page keeps what it held, and an item that came from elsewhere (out
  // of a folder) goes back there instead of being lost.
  FlowItems(page, ListOf(before), hidden, kFlowGrowing);
  if (!PlaceOf(item) && m_pDragOriginFolder && PlaceOf(m_pDragOriginFolder)) {
    item->DestroyTile();
    m_pDragOriginFolder->m_arrChildren.Add(item);
  }
  InformUser(L"软件管理空间已满，无法插入!");
  return 1;
}

int COwnSoft_PageOpr::MoveItemIntoFolder(COwnSoft_FolderInfo* folder, COwnSoft_ItemBase* item) {
  COwnSoft_SimPage* page = GetCurrentPage();
  if (!page || !folder || !item || item == folder || item->IsFolder()) return 1;
  RemoveFromOpenFolder(item);
  const std::vector<COwnSoft_ItemBase*> rest = Without(page->GetItems(), item);
  item->DestroyTile();
  ForgetItem(item);
  COwnSoftItemList none;
  FlowItems(page, ListOf(rest), none, kFlowExistingRows);
  if (item->m_bUpdate) SetItemUpdateFlag(folder, 1);
  folder->m_arrChildren.Add(item);
  UpdateBadges();
  return 1;
}

void COwnSoft_PageOpr::HighlightFolder(COwnSoft_FolderInfo* folder, bool on) {
  if (!folder || !folder->m_pTile) return;
  CButtonExUI* button = folder->GetMainButton();
  if (on) {
    ShiftIcon(button, -kHighlightShift);
    folder->m_pTile->SetBkImage(button ? button->GetPushedImage() : L"");
  } else {
    ShiftIcon(button, kHighlightShift);
    folder->m_pTile->SetBkImage(L"");
  }
}

void COwnSoft_PageOpr::ClearFolderHighlight() {
  if (m_pDropTargetFolder && m_pDropTargetFolder->IsFolder())
    HighlightFolder(static_cast<COwnSoft_FolderInfo*>(m_pDropTargetFolder), false);
  m_pDropTargetFolder = nullptr;
}

int COwnSoft_PageOpr::HoverFolder(int dropping, POINT pt, COwnSoft_FolderInfo*& folder) {
  folder = nullptr;
  COwnSoft_ItemBase* hit = nullptr;
  if (!HitTestItem(pt, hit, kDropMargin) || !hit->IsFolder()) {
    ClearFolderHighlight();
    return 0;
  }
  auto* candidate = static_cast<COwnSoft_FolderInfo*>(hit);
  if (dropping && candidate->m_pTile && candidate->m_pTile->GetParent() && IsFolderFull(candidate)) {
    ClearFolderHighlight();
    InformUser(L"抱歉! 文件夹已满。");
    return 0;
  }
  RECT r = candidate->m_pTile->GetPos();
  r.left -= kFolderHoverWiden;
  r.right += kFolderHoverWiden;
  r.top += kFolderHoverNarrow;
  r.bottom -= kFolderHoverNarrow;
  if (!PtInRect(&r, pt)) return 0;
  folder = candidate;
  if (m_pDropTargetFolder != candidate) {
    ClearFolderHighlight();
    HighlightFolder(candidate, true);
    m_pDropTargetFolder = candidate;
  }
  return 1;
}

bool COwnSoft_PageOpr::RemoveFromOpenFolder(COwnSoft_ItemBase* item) {
  COwnSoft_FolderInfo* folder = m_pOpenFolder;
  if (!folder) return false;
  int index = IndexIn(folder->m_arrChildren, item);
  if (index < 0) return false;
  folder->m_arrChildren.RemoveAt(index);
  item->DetachTile();
  if (item->m_pTile) item->m_pTile->SetVisible(true);
  m_pDragOriginFolder = folder;
  CloseFolder(folder);
  m_pOpenFolder = nullptr;
  return true;
}

int COwnSoft_PageOpr::DragInOpenFolder(POINT pt, COwnSoft_ItemBase* item) {
  COwnSoft_FolderInfo* folder = m_pOpenFolder;
  if (!folder) return 0;
  UpdateBadges();
  if (IndexIn(folder->m_arrChildren, item) < 0) return 0;
  CTileLayoutUI* panel = GetFolderPanel(folder);
  RECT inside = panel ? panel->GetPos() : RECT{};
  inside.left += kOpenPanelNarrow;
  inside.right -= kOpenPanelNarrow;
  if (PtInRect(&inside, pt)) {
    MoveItemInFolder(item, pt, folder);
    return 1;
  }
  RemoveFromOpenFolder(item);  // placed on the page by the next rearrangement or the drop
  return 1;
}

int COwnSoft_PageOpr::MoveItemInFolder(COwnSoft_ItemBase* item, POINT pt, COwnSoft_FolderInfo* folder) {
  if (!folder || !item) return 1;
  COwnSoft_ItemBase* target = nullptr;
  for (COwnSoft_ItemBase* child : folder->m_arrChildren)
    if (child->m_pTile) {
      RECT r = child->m_pTile->GetPos();
      if (PtInRect(&r, pt)) {
        target = child;
        break;
      }
    }
  if (target == item) return 1;
  int own = IndexIn(folder->m_arrChildren, item);
  if (own < 0) return 1;
  folder->m_arrChildren.RemoveAt(own);
  int at = target ? IndexIn(folder->m_arrChildren, target) : -1;
  if (at < 0) folder->m_arrChildren.Add(item);
  else folder->m_arrChildren.InsertAt(at, item);
  if (CTileLayoutUI* panel = GetFolderPanel(folder)) {
    panel->RemoveAll();  // the panel never destroys tiles
    for (COwnSoft_ItemBase* child : folder->m_arrChildren) child->PutTileInto(panel);
  }
  HideTileParts(item);
  return 1;
}

int COwnSoft_PageOpr::TryMove_PreNextPage(POINT pt, COwnSoft_ItemBase* item) {
  int side = 0;
  if (!HitTestPageEdge(pt, side)) return 1;
  if (m_pOpenFolder) {
    if (item && RemoveFromOpenFolder(item)) MoveItemInPage(pt, item);
    if (m_pOpenFolder) CloseFolder(m_pOpenFolder);
  }
  const int from = m_nCurPage;
  const int to = side == 1 ? from - 1 : from + 1;
  if (to < 0 || to >= m_arrPages.GetSize()) return 1;
  COwnSoft_SimPage* oldPage = m_arrPages[from];
  COwnSoft_SimPage* newPage = m_arrPages[to];
  ShowPage(to);
  if (!item) return 1;
  const std::vector<COwnSoft_ItemBase*> oldItems = oldPage->GetItems();
  item->DetachTile();
  if (item->m_pTile) item->m_pTile->SetVisible(true);
  COwnSoftItemList none;
  FlowItems(oldPage, ListOf(Without(oldItems, item)), none, kFlowExistingRows);
  OutputDebugStringW(L"TryMove_PreNextPage\r\n");
  std::vector<COwnSoft_ItemBase*> moved = newPage->GetItems();
  moved.insert(moved.begin(), item);
  if (!FlowItems(newPage, ListOf(moved), none, kFlowGrowing)) {
    // Every page after it is full: the item stays on the page it came from.
    FlowItems(oldPage, ListOf(oldItems), none, kFlowGrowing);
    InformUser(L"软件管理空间已满，无法插入!");
  }
  return 1;
}

int COwnSoft_PageOpr::RemoveItems(const COwnSoftItemList& list) {
  COwnSoft_SimPage* page = GetCurrentPage();
  if (!page) return 1;
  std::vector<COwnSoft_ItemBase*> rest;
  for (COwnSoft_ItemBase* item : page->GetItems()) {
    if (IndexIn(list, item) >= 0) continue;
    rest.push_back(item);
    if (!item->IsFolder()) continue;
    auto& children = static_cast<COwnSoft_FolderInfo*>(item)->m_arrChildren;
    for (int i = children.GetSize() - 1; i >= 0; --i)
      if (IndexIn(list, children[i]) >= 0) {
        if (m_pOpenFolder == item) children[i]->DetachTile();
        children.RemoveAt(i);
      }
  }
  COwnSoftItemList none;
  FlowItems(page, ListOf(rest), none, kFlowExistingRows);
  return 1;
}
