// Opening and closing folders on the desktop, and the hit tests.

#include <algorithm>

#include "soft/desktop_pages.h"

using namespace DuiLib;

namespace {

int CeilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : a; }

void SetHeights(COwnSoft_SimRowInfo* row, int panel, int area, int rowHeight) {
  if (CTileLayoutUI* p = row->GetFolderPanel()) p->SetFixedHeight(panel);
  if (CContainerUI* a = row->GetFolderArea()) a->SetFixedHeight(area);
  row->m_pControl->SetFixedHeight(rowHeight);
}

}  // namespace

COwnSoft_SimRowInfo* COwnSoft_PageOpr::RowOf(const COwnSoft_ItemBase* item) const {
  for (COwnSoft_SimPage* page : m_arrPages)
    for (COwnSoft_SimRowInfo* row : page->m_arrRows)
      for (COwnSoft_ItemBase* i : row->m_arrItems)
        if (i == item) return row;
  return nullptr;
}

CTileLayoutUI* COwnSoft_PageOpr::GetFolderPanel(COwnSoft_FolderInfo* folder) const {
  COwnSoft_SimRowInfo* row = RowOf(folder);
  return row ? row->GetFolderPanel() : nullptr;
}

bool COwnSoft_PageOpr::IsFolderFull(COwnSoft_FolderInfo* folder) const {
  CTileLayoutUI* panel = GetFolderPanel(folder);
  int columns = panel ? panel->GetColumns() : COwnSoft_SimRowInfo::kMaxItems;
  return folder && folder->m_arrChildren.GetSize() >= 2 * columns;
}

// Fills the panel with the children's tiles and gives the panel height h for them.
void COwnSoft_PageOpr::ShowFolderContent(COwnSoft_FolderInfo* folder, int& panelHeight) {
  COwnSoft_SimRowInfo* row = RowOf(folder);
  CTileLayoutUI* panel = row ? row->GetFolderPanel() : nullptr;
  panelHeight = 0;
  if (!panel) return;
  int columns = std::max(1, panel->GetColumns());
  int rows = std::max(1, CeilDiv(folder->m_arrChildren.GetSize(), columns));
  panelHeight = rows * kTileSize;
  if (CContainerUI* area = row->GetFolderArea()) area->SetVisible(true);
  for (COwnSoft_ItemBase* child : folder->m_arrChildren) child->DestroyTile();
  panel->RemoveAll();  // the panel never destroys tiles
  for (COwnSoft_ItemBase* child : folder->m_arrChildren) {
    CControlUI* tile = CreateItemTile(GetManager());
    if (!tile) continue;
    child->AttachControl(tile);
    RefreshTile(child);
    if (CControlUI* badge = child->GetUpdateBadge()) badge->SetVisible(child->m_bUpdate && !child->m_bEditMode);
    child->PutTileInto(panel);
    if (m_bEditMode) child->SetEditMode(1);
  }
  // The arrow points at the folder's tile.
  if (CControlUI* arrow = row->GetFolderArrow(); arrow && folder->m_pTile) {
    int left = folder->m_pTile->GetX() + 49 - row->m_pControl->GetX();
    SIZE xy = arrow->GetFixedXY();
    arrow->SetFloat(true);
    arrow->SetFixedXY(SIZE{left, xy.cy});
    arrow->SetFixedWidth(65 - 49);
  }
}

void COwnSoft_PageOpr::OpenFolder(COwnSoft_FolderInfo* folder) {
  if (!folder) return;
  if (m_pOpenFolder && m_pOpenFolder != folder) CloseFolder(m_pOpenFolder);
  m_pDropTargetFolder = nullptr;
  m_pOpenFolder = folder;
  COwnSoft_SimRowInfo* row = RowOf(folder);
  if (!row) return;
  int h = 0;
  ShowFolderContent(folder, h);
  // The rows before the folder's row make room.
  if (COwnSoft_SimPage* page = GetCurrentPage())
    for (COwnSoft_SimRowInfo* r : page->m_arrRows) {
      if (r == row) break;
      r->m_pControl->SetVisible(false);
    }
  CPaintManagerUI* manager = GetManager();
  const int steps = (h + kFolderStep) / kFolderStep;
  for (int k = 0, f = 22; k < steps; ++k, f += kFolderStep) {
    SetHeights(row, f - 11, f, f + 125);
    if (manager) {
      manager->ReSize_AllControl();
      manager->ReDraw_AllControl();
    }
    PauseAnimation(kAnimationPauseMs);
  }
  SetHeights(row, h + 11, h + 22, h + 136);
  if (manager) manager->ReSize_AllControl();
  folder->m_bOpen = 1;
}

void COwnSoft_PageOpr::CloseFolder(COwnSoft_FolderInfo* folder) {
  if (!folder || !folder->m_bOpen) return;
  COwnSoft_SimRowInfo* row = RowOf(folder);
  CPaintManagerUI* manager = GetManager();
  if (row) {
    int start = std::max(1, CeilDiv(folder->m_arrChildren.GetSize(), COwnSoft_SimRowInfo::kMaxItems)) * kTileSize;
    for (int n = start; n >= 0; n -= kFolderStep) {
      SetHeights(row, n + 11, n + 22, n + 136);
      if (manager) {
        manager->ReSize_AllControl();
        manager->ReDraw_AllControl();
      }
      PauseAnimation(kAnimationPauseMs);
    }
  }
  for (COwnSoft_ItemBase* child : folder->m_arrChildren) child->DestroyTile();
  if (row) {
    if (CTileLayoutUI* panel = row->GetFolderPanel()) {
      panel->SetFixedHeight(11);
      panel->RemoveAll();
    }
    if (CContainerUI* area = row->GetFolderArea()) {
      area->SetFixedHeight(kTileSize);
      area->SetVisible(false);
    }
    row->m_pControl->SetFixedHeight(kTileSize);
  }
  if (COwnSoft_SimPage* page = GetCurrentPage())
    for (COwnSoft_SimRowInfo* r : page->m_arrRows) r->m_pControl->SetVisible(true);
  m_pDropTargetFolder = nullptr;
  folder->m_bOpen = 0;
  if (m_pOpenFolder == folder) m_pOpenFolder = nullptr;
  if (manager) manager->ReSize_AllControl();
}

void COwnSoft_PageOpr::RebuildFolderPanel(COwnSoft_FolderInfo* folder) {
  COwnSoft_SimRowInfo* row = RowOf(folder);
  if (!row) return;
  int h = 0;
  ShowFolderContent(folder, h);
  SetHeights(row, h + 11, h + 22, h + 136);
  if (CPaintManagerUI* manager = GetManager()) manager->ReSize_AllControl();
}

// ---- Hit tests ----

int COwnSoft_PageOpr::HitTestItem(POINT pt, COwnSoft_ItemBase*& out, int margin) {
  COwnSoft_SimPage* page = GetCurrentPage();
  if (!page) return 0;
  RECT r = page->m_pControl->GetPos();
  if (!PtInRect(&r, pt)) return 0;
  for (COwnSoft_SimRowInfo* row : page->m_arrRows)
    for (COwnSoft_ItemBase* item : row->m_arrItems)
      if (item->HitTest(pt, out, margin)) return 1;
  return 0;
}

bool COwnSoft_PageOpr::IsInPageArea(POINT pt) const {
  COwnSoft_SimPage* page = GetCurrentPage();
  if (!page) return false;
  RECT r = page->m_pControl->GetPos();
  if (page->m_pControl->GetScrollRange().cy > 0) r.right -= 32;
  return PtInRect(&r, pt) != FALSE;
}

bool COwnSoft_PageOpr::HitTestPageEdge(POINT pt, int& side) const {
  COwnSoft_SimPage* page = GetCurrentPage();
  if (!page) return false;
  const RECT& p = page->m_pControl->GetPos();
  RECT left{p.left - 15, p.top, p.left + 30, p.bottom};
  RECT right{p.right - 30, p.top, p.right + 5, p.bottom};
  if (PtInRect(&left, pt)) {
    side = 1;
    return true;
  }
  if (PtInRect(&right, pt)) {
    side = 0;
    return true;
  }
  return false;
}

int COwnSoft_PageOpr::OnClick(TNotifyUI& msg) {
  for (COwnSoft_SimPage* page : m_arrPages) {
    if (page->m_pButton && msg.pSender == page->m_pButton) {
      ShowPageOf(page);
      return 1;
    }
    for (COwnSoft_ItemBase* item : page->GetItems())
      if (item->OnClick(msg, this)) return 1;
  }
  return 0;
}
