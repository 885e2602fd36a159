// Dragging on the own-software desktop: a tile dragged by the mouse (the program's own drag),
// and programs dragged in from the file manager. Both arrive through the host window's drop
// target as enter, over, drop and leave; two one-shot timers flip the page at an edge band and
// rearrange the page under a resting pointer.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/general_helpers.h"
#include "core/ole_drop_target.h"
#include "core/settings.h"
#include "core/soft_icon.h"
#include "mfc/afxole.h"
#include "shell/frame_wnd.h"
#include "shell/shell_globals.h"
#include "soft/desktop_programs.h"
#include "soft/desktop_prompts.h"
#include "soft/own_soft_tab_page.h"
#include "soft/push_soft_layer.h"
#include "win32/debug_output.h"

using namespace DuiLib;

namespace {

constexpr wchar_t kPromptPicture[] = L"messagebox_prompt.png";
constexpr wchar_t kDontAskOption[] = L"delicon";
constexpr POINT kEndOfPage{9999, 9999};  // no item lies there: the end of the current page

// The drag text names the drag by a number of its own; the item's address stays private.
unsigned NextDragSerial() {
  static unsigned serial = 0;
  return ++serial;
}

HGLOBAL DragTextBlock() {
  char text[64];
  std::snprintf(text, sizeof text, "111||%u||111", NextDragSerial());
  const size_t size = std::strlen(text) + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return nullptr;
  if (void* bytes = GlobalLock(block)) {
    std::memcpy(bytes, text, size);
    GlobalUnlock(block);
  }
  return block;
}

// Whether a tile dragged off the desktop goes: the folder question for a folder that holds
// programs, else the icon question unless the user said not to ask. A ticked do-not-ask box is
// kept only when the user confirms.
bool ConfirmDragOutDeletion(const COwnSoft_ItemBase* item) {
  if (item->IsFolder() && !static_cast<const COwnSoft_FolderInfo*>(item)->m_arrChildren.IsEmpty())
    return AskUser(L"文件夹内有软件，确定要删除文件夹及文件夹内的软件吗?", kPromptPicture);
  if (GetCheckOption(kDontAskOption) == 1) return true;
  bool dontAsk = false;
  if (!AskUser(L"确定要删除软件图标吗?", kPromptPicture, true, dontAsk)) return false;
  if (dontAsk) SetCheckOption(true, kDontAskOption);
  return true;
}

}  // namespace

// ---- Drag images ----

void CDragImageUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  if (m_pTile) m_pTile->SetPos(rc, false);
}

void CDragImageUI::DoPostPaint(HDC hDC, const RECT& rcPaint) {
  if (m_pTile) m_pTile->DoPaint(hDC, rcPaint);
}

// ---- Starting a drag ----

LRESULT COwnSoft_TabPage::OnMouseMove(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (m_pPushSoftLayer) m_pPushSoftLayer->OnMouseMove(pt);
  m_ptLastPointer = pt;
  if (!(wParam & MK_LBUTTON)) {
    m_bPressed = 0;
    return 0;
  }
  if (!m_bPressed) {
    if (pt.x < 10000 && pt.y < 10000) {
      m_ptPress = pt;
      m_bPressed = 1;
    }
    return 0;
  }
  const double distance = std::hypot(pt.x - m_ptPress.x, pt.y - m_ptPress.y);
  if (static_cast<int>(distance) <= kDragStartDistance) return 0;
  m_bPressed = 0;
  COwnSoft_ItemBase* item = nullptr;
  if (m_opr.HitTestItem(m_ptPress, item, 0) && item) StartItemDrag(item);  // a press on empty space drags nothing
  return 0;
}

void COwnSoft_TabPage::StartItemDrag(COwnSoft_ItemBase* item) {
  if (!item || m_bInternalDrag) return;
  HideTileParts(item);
  if (m_opr.AddPage()) m_opr.LayoutPageButtons();  // an empty page to drop onto
  m_bInternalDrag = 1;
  m_bLeftDesktop = 0;
  m_ptLastDrag = POINT{-1, -1};
  m_opr.m_pDragOriginFolder = nullptr;
  m_arrDragList.Add(new CQXDropInfo(item, nullptr));
  {
    COleDataSource source;
    if (HGLOBAL text = DragTextBlock()) source.CacheGlobalData(CF_TEXT, text);  // the source frees it
    source.DoDragDrop(DROPEFFECT_COPY);
  }
  KillDragTimers();
  if (m_bLeftDesktop) {
    const bool remove = ConfirmDragOutDeletion(item);
    if (CPaintManagerUI* manager = Manager()) manager->Invalidate();
    for (CQXDropInfo* entry : m_arrDragList) {
      RemoveDragImage(entry);
      if (remove) EndDragOutside(entry->m_pItem);
      else SettleDraggedItem(entry->m_pItem);
    }
    if (remove) RefreshDesktopDependents();
  } else {
    for (CQXDropInfo* entry : m_arrDragList) RemoveDragImage(entry);
    if (m_opr.PlaceOf(item)) RefreshTile(item);
  }
  // A drag that ended without a drop on the desktop leaves the item where the drag put it, and
  // an item that ended up nowhere goes to the end of the current page.
  for (CQXDropInfo* entry : m_arrDragList) delete entry;
  m_arrDragList.RemoveAll();
  if (!m_bLeftDesktop && !m_opr.PlaceOf(item)) SettleDraggedItem(item);
  m_opr.RemoveEmptyPages();
  m_opr.ClearFolderHighlight();
  m_opr.m_pDragOriginFolder = nullptr;
  m_bInternalDrag = 0;
  m_bLeftDesktop = 0;
}

// The item goes back onto the desktop: at the end of the current page, or, when that is full,
// into the folder it came from.
void COwnSoft_TabPage::SettleDraggedItem(COwnSoft_ItemBase* item) {
  if (!item) return;
  m_opr.MoveItemInPage(kEndOfPage, item);
  if (m_opr.PlaceOf(item)) {
    RefreshTile(item);
    return;
  }
  if (m_opr.m_pDragOriginFolder && m_opr.PlaceOf(m_opr.m_pDragOriginFolder)) return;  // taken back by the folder
  COwnSoftItemList list;
  list.Add(item);
  m_opr.AppendItems(list);  // deletes it when no page has room, after saying so
}

void COwnSoft_TabPage::EndDragOutside(COwnSoft_ItemBase* item) {
  if (!item) return;
  if (item == m_opr.m_pDragOriginFolder) m_opr.m_pDragOriginFolder = nullptr;
  if (m_opr.PlaceOf(item)) m_opr.RemoveItem(item);
  else delete item;  // taken off the page when the drag left: its tile goes with it
}

// ---- The drop target's events ----

DROPEFFECT COwnSoft_TabPage::OnDropEnter(CWnd*, COleDropInfo* pInfo) {
  OutputDebugStringW(L"COwnSoft_TabPage::OnDropEnter(CWnd * pMainDlg,COleDropInfo* pInfo) \r\n");
  if (!m_bInternalDrag) DiscardDragList();  // left over from a drag from outside that never dropped
  m_strDropRefusal.Empty();
  m_bDroppedFilesSeen = 0;
  if (m_arrDragList.IsEmpty()) TakeDroppedFiles(pInfo);
  CreateDragImages();
  m_bLeftDesktop = 0;
  m_ptLastDrag = POINT{-1, -1};
  return 0;
}

DROPEFFECT COwnSoft_TabPage::OnDragOver(CWnd*, COleDropInfo* pInfo) {
  if (!pInfo) return 0;
  const POINT pt = pInfo->m_point;
  if (!m_bInternalDrag && !m_bDroppedFilesSeen && m_arrDragList.IsEmpty()) {
    // The file manager's list may come only after the drag came in (XDND hands it over on
    // request): it is taken when it is there.
    TakeDroppedFiles(pInfo);
    CreateDragImages();
  }
  if (!m_opr.IsInPageArea(pt) || m_arrDragList.IsEmpty()) return 0;
  if (pt.x == m_ptLastDrag.x && pt.y == m_ptLastDrag.y) return 1;
  m_ptLastDrag = pt;
  KillDragTimers();
  MoveDragImages(pt);
  int side = 0;
  if (m_opr.HitTestPageEdge(pt, side)) ArmDragTimer(kFlipPageTimerId);
  if (m_opr.DragInOpenFolder(pt, m_arrDragList[0]->m_pItem)) return 1;
  COwnSoft_FolderInfo* folder = nullptr;
  if (!m_opr.HoverFolder(0, pt, folder)) ArmDragTimer(kRearrangeTimerId);
  return 1;
}

BOOL COwnSoft_TabPage::OnDrop(CWnd*, COleDropInfo* pInfo) {
  OutputDebugStringW(L"COwnSoft_TabPage::OnDrop(CWnd * pMainDlg,COleDropInfo* pInfo) \r\n");
  KillDragTimers();
  const POINT pt = pInfo ? pInfo->m_point : m_ptLastDrag;
  for (CQXDropInfo* entry : m_arrDragList) {
    COwnSoft_ItemBase* item = entry->m_pItem;
    RemoveDragImage(entry);
    if (!entry->m_strDroppedFile.IsEmpty() && !PlaceDroppedProgram(entry)) {
      delete entry;
      continue;
    }
    COwnSoft_FolderInfo* folder = nullptr;
    if (item->IsFolder()) {
      m_opr.MoveItemInPage(pt, item);
    } else if (m_opr.HoverFolder(1, pt, folder)) {
      m_opr.MoveItemIntoFolder(folder, item);
    } else if (!m_opr.DragInOpenFolder(pt, item) || !m_opr.PlaceOf(item)) {
      m_opr.MoveItemInPage(pt, item);
    }
    if (!m_opr.PlaceOf(item) && !m_bInternalDrag) {
      delete item;  // a new program that found no place (the user was told)
    } else if (item->m_pTile) {
      item->m_pTile->SetVisible(true);
      RefreshTile(item);
    }
    delete entry;
  }
  m_arrDragList.RemoveAll();
  m_opr.ClearFolderHighlight();
  if (!m_strDropRefusal.IsEmpty()) {
    const CString refusal = m_strDropRefusal;
    m_strDropRefusal.Empty();
    InformUser(refusal);
  }
  m_opr.SaveSoftIndex();
  return 1;
}

LRESULT COwnSoft_TabPage::OnDropLeaver(CWnd* pMainDlg) {
  OutputDebugStringW(L"COwnSoft_TabPage::OnDropLeaver(CWnd * pMainDlg) \r\n");
  KillDragTimers();
  const POINT cursor = CursorInFrame();
  if (m_opr.IsInPageArea(cursor)) {
    // Let go over the desktop: a drop there.
    COleDropInfo info(nullptr, 0, DROPEFFECT_COPY, 0, cursor);
    OnDrop(pMainDlg, &info);
    return 0;
  }
  COwnSoftItemList items;
  for (CQXDropInfo* entry : m_arrDragList) {
    HideTileParts(entry->m_pItem);
    if (entry->m_pItem->m_pTile) entry->m_pItem->m_pTile->SetVisible(true);
    RemoveDragImage(entry);
    items.Add(entry->m_pItem);
  }
  m_strDropRefusal.Empty();
  m_bLeftDesktop = 1;
  m_opr.RemoveItems(items);  // also a new program that a rest had placed
  return 0;
}

// ---- Timers ----

void CALLBACK COwnSoft_TabPage::FlipPageTimerProc(HWND hwnd, UINT msg, UINT_PTR id, DWORD) {
  if (msg != WM_TIMER) return;
  KillTimer(hwnd, id);
  CDeskhive_FrameWnd* frame = GetMainFrame();
  if (auto* page = frame ? dynamic_cast<COwnSoft_TabPage*>(frame->GetPage(kOwnSoftTab)) : nullptr)
    page->OnDragTimer(id);
}

void COwnSoft_TabPage::OnDragTimer(UINT_PTR id) {
  if (m_arrDragList.IsEmpty()) return;
  if (id == kFlipPageTimerId) {
    m_opr.TryMove_PreNextPage(m_ptLastDrag, m_arrDragList[0]->m_pItem);
  } else if (id == kRearrangeTimerId) {
    for (CQXDropInfo* entry : m_arrDragList) m_opr.MoveItemInPage(m_ptLastDrag, entry->m_pItem);
  }
}

HWND COwnSoft_TabPage::TimerWindow() const {
  if (m_pFrame) return m_pFrame->GetHWND();
  CPaintManagerUI* manager = Manager();
  return manager ? manager->GetPaintWindow() : nullptr;
}

void COwnSoft_TabPage::ArmDragTimer(UINT id) {
  if (HWND hwnd = TimerWindow()) SetTimer(hwnd, id, kDragTimerPeriodMs, &COwnSoft_TabPage::FlipPageTimerProc);
}

void COwnSoft_TabPage::KillDragTimers() {
  if (HWND hwnd = TimerWindow()) {
    KillTimer(hwnd, kFlipPageTimerId);
    KillTimer(hwnd, kRearrangeTimerId);
  }
}

POINT COwnSoft_TabPage::CursorInFrame() const {
  POINT pt{};
  GetCursorPos(&pt);
  if (HWND hwnd = TimerWindow()) ScreenToClient(hwnd, &pt);
  return pt;
}

// ---- Drag images ----

void COwnSoft_TabPage::CreateDragImages() {
  CPaintManagerUI* manager = Manager();
  if (!manager) return;
  for (CQXDropInfo* entry : m_arrDragList) {
    if (entry->m_pImage) continue;
    CControlUI* tile = CreateItemTile(manager);
    if (!tile) continue;
    tile->SetManager(manager, nullptr, true);
    auto* image = new CDragImageUI(tile);
    image->SetFloat(true);
    image->SetManager(manager, nullptr, true);
    image->SetPos(RECT{0, 0, COwnSoft_PageOpr::kTileSize, COwnSoft_PageOpr::kTileSize});
    if (auto* box = static_cast<CContainerUI*>(tile->GetInterface(DUI_CTR_CONTAINER)))
      if (CControlUI* part = box->GetItemAt(0))
        if (auto* button = static_cast<CButtonExUI*>(part->GetInterface(DUI_CTR_BUTTONEX))) {
          button->SetText(entry->m_pItem->m_strName.GetString());
          button->SetIconImage(entry->m_pItem->m_strIconFullPath.GetString());
        }
    entry->m_pImage = image;
    manager->AddPostPaint(image);
  }
}

void COwnSoft_TabPage::MoveDragImages(POINT pt) {
  for (CQXDropInfo* entry : m_arrDragList) {
    CControlUI* image = entry->m_pImage;
    if (!image) continue;
    const int w = image->GetWidth(), h = image->GetHeight();
    image->SetPos(RECT{pt.x - w / 2, pt.y - w / 2, pt.x - w / 2 + w, pt.y - w / 2 + h});
  }
  if (CPaintManagerUI* manager = Manager()) manager->Invalidate();
}

void COwnSoft_TabPage::RemoveDragImage(CQXDropInfo* entry) {
  if (!entry || !entry->m_pImage) return;
  if (CPaintManagerUI* manager = Manager()) {
    manager->RemovePostPaint(entry->m_pImage);
    manager->Invalidate();
  }
  delete entry->m_pImage;
  entry->m_pImage = nullptr;
}

// Entries of a drag from outside that never dropped: their new programs go, also one that a
// rest had already placed on the page.
void COwnSoft_TabPage::DiscardDragList() {
  for (CQXDropInfo* entry : m_arrDragList) {
    RemoveDragImage(entry);
    if (!m_opr.PlaceOf(entry->m_pItem)) delete entry->m_pItem;
    else if (!entry->m_strDroppedFile.IsEmpty()) m_opr.RemoveItem(entry->m_pItem);
    delete entry;
  }
  m_arrDragList.RemoveAll();
}

// ---- Programs dropped from outside ----

int COwnSoft_TabPage::TakeDroppedFiles(COleDropInfo* info) {
  COleDataObject* data = info ? info->m_pDataObject : nullptr;
  if (!data || !data->IsDataAvailable(CF_HDROP)) return 0;
  const auto& files = data->Data().files;
  if (files.empty()) return 1;
  m_bDroppedFilesSeen = 1;
  const CString file(files.front().c_str());  // the first file only, whole however long
  const CString runPath = RunPathOf(file);
  m_strDropRefusal = CheckNewProgram(m_opr, runPath);
  if (!m_strDropRefusal.IsEmpty()) return 1;
  CControlUI* tile = CreateItemTile(Manager());
  if (!tile) return 1;
  auto* item = new COwnSoft_SoftInfo(&m_opr);
  item->AttachControl(tile);
  SetSoftRecord(item, UserProgramRecord(GetProgramBaseName(file), L"SoftLogIcon.png", runPath));
  auto* entry = new CQXDropInfo(item, nullptr);
  entry->m_strDroppedFile = file;
  m_arrDragList.Add(entry);
  return 1;
}

// The dropped program gets its icon now that it is really dropped; it is checked again, since
// the desktop may have changed since the drag came in. False (item deleted) when refused.
bool COwnSoft_TabPage::PlaceDroppedProgram(CQXDropInfo* entry) {
  auto* item = static_cast<COwnSoft_SoftInfo*>(entry->m_pItem);
  const CString refusal = CheckNewProgram(m_opr, item->m_record.RunPath, item);
  if (!refusal.IsEmpty()) {
    if (m_opr.PlaceOf(item)) m_opr.RemoveItem(item);  // it rested on the page: off it, and deleted
    else delete item;
    InformUser(refusal);
    return false;
  }
  CString iconName, name;
  MakeProgramIcon(entry->m_strDroppedFile, iconName, name);
  SetSoftRecord(item, UserProgramRecord(name, iconName, item->m_record.RunPath));
  entry->m_strDroppedFile.Empty();
  return true;
}
