// The item operations the desktop's page, tiles and menu call: edit mode, selection, update
// badges, running and locating a program, deleting programs and folders, new and renamed
// folders, adding and removing items, removing empty pages.

#include <algorithm>

#include "core/general_helpers.h"
#include "core/settings.h"
#include "net/interface2net.h"
#include "net/run_soft_info.h"
#include "shell/frame_wnd.h"
#include "shell/shell_globals.h"
#include "soft/desktop_pages.h"
#include "soft/desktop_prompts.h"
#include "soft/own_soft_tab_page.h"
#include "win32/shell.h"

using namespace DuiLib;

namespace {

constexpr UINT kDesktopLogCode = 311;
constexpr wchar_t kSelectedImage[] = L"Button_selected.png";
constexpr wchar_t kPromptPicture[] = L"messagebox_prompt.png";
constexpr wchar_t kCompletePicture[] = L"messagebox_complete.png";
constexpr wchar_t kDontAskOption[] = L"delicon";
constexpr wchar_t kNewFolderName[] = L"新建文件夹";

// The delete question for a program icon or an empty folder, skipped once the user ticked its
// do-not-ask-again box; the tick is kept only when the user confirms.
bool ConfirmIconDeletion() {
  if (GetCheckOption(kDontAskOption) == 1) return true;
  bool dontAsk = false;
  if (!AskUser(L"确定要删除软件图标吗?", kPromptPicture, true, dontAsk)) return false;
  if (dontAsk) SetCheckOption(true, kDontAskOption);
  return true;
}

COwnSoftItemList ListOf(const std::vector<COwnSoft_ItemBase*>& items) {
  COwnSoftItemList list;
  for (COwnSoft_ItemBase* item : items) list.Add(item);
  return list;
}

void GiveTile(COwnSoft_ItemBase* item, CPaintManagerUI* manager, int editMode) {
  if (!item->m_pTile) {
    CControlUI* tile = CreateItemTile(manager);
    if (!tile) return;
    item->AttachControl(tile);  // the tile shows the icon and name the item already holds
  }
  item->m_bEditMode = editMode;
  RefreshTile(item);
}

}  // namespace

void PostDesktopCompaction() {
  CDeskhive_FrameWnd* frame = GetMainFrame();
  if (frame && frame->GetHWND()) PostMessageW(frame->GetHWND(), WM_COMMAND, ID_OWNSOFT_COMPACT, 0);
}

void RefreshDesktopDependents() {
  if (CDeskhive_FrameWnd* frame = GetMainFrame()) frame->RefreshSoftPages();
}

void COwnSoft_PageOpr::ForgetItem(COwnSoft_ItemBase* item) {
  if (m_pSelectedItem == item) {
    if (CButtonExUI* button = item->GetMainButton()) button->SetNormalImage(L"");
    m_pSelectedItem = nullptr;
  }
  if (m_pOpenFolder == item) m_pOpenFolder = nullptr;
  if (m_pDropTargetFolder == item) m_pDropTargetFolder = nullptr;
  if (m_pDragOriginFolder == item) m_pDragOriginFolder = nullptr;
}

COwnSoft_PageOpr::ItemPlace COwnSoft_PageOpr::PlaceOf(const COwnSoft_ItemBase* item) const {
  if (!item) return {};
  for (COwnSoft_SimPage* page : m_arrPages)
    for (COwnSoft_ItemBase* top : page->GetItems()) {
      if (top == item) return ItemPlace{page, nullptr};
      if (!top->IsFolder()) continue;
      auto* folder = static_cast<COwnSoft_FolderInfo*>(top);
      for (COwnSoft_ItemBase* child : folder->m_arrChildren)
        if (child == item) return ItemPlace{page, folder};
    }
  return {};
}

// ---- Edit mode, selection, badges ----

void COwnSoft_PageOpr::SetEditMode(int edit) {
  m_bEditMode = edit ? 1 : 0;
  for (COwnSoft_SimPage* page : m_arrPages)
    for (COwnSoft_ItemBase* item : page->GetItems()) {
      item->SetEditMode(m_bEditMode);
      if (CControlUI* badge = item->GetUpdateBadge()) badge->SetVisible(!m_bEditMode && item->m_bUpdate);
    }
  UpdateBadges();
  if (!m_bEditMode) RemoveEmptyPages();
}

void COwnSoft_PageOpr::SelectItem(COwnSoft_ItemBase* item, int mark) {
  if (m_pSelectedItem)
    if (CButtonExUI* button = m_pSelectedItem->GetMainButton()) button->SetNormalImage(L"");
  m_pSelectedItem = item;
  if (item)
    if (CButtonExUI* button = item->GetMainButton()) button->SetNormalImage(mark ? kSelectedImage : L"");
}

void COwnSoft_PageOpr::SetItemUpdateFlag(COwnSoft_ItemBase* item, int update) {
  if (!item) return;
  item->m_bUpdate = update ? 1 : 0;
  if (CControlUI* badge = item->GetUpdateBadge()) badge->SetVisible(item->m_bUpdate && !item->m_bEditMode);
}

void COwnSoft_PageOpr::RefreshFolderUpdateFlags() {
  for (COwnSoft_SimPage* page : m_arrPages)
    for (COwnSoft_ItemBase* item : page->GetItems()) {
      if (!item->IsFolder()) continue;
      const auto& children = static_cast<COwnSoft_FolderInfo*>(item)->m_arrChildren;
      bool any = std::any_of(children.begin(), children.end(), [](const COwnSoft_ItemBase* c) { return c->m_bUpdate; });
      SetItemUpdateFlag(item, any ? 1 : 0);
    }
}

void COwnSoft_PageOpr::UpdateBadges() {
  RefreshFolderUpdateFlags();
  CArray<COwnSoft_SoftInfo*, COwnSoft_SoftInfo*> products;
  CollectOwnSoftItems(*this, products);
  int count = 0;
  for (COwnSoft_SoftInfo* item : products) count += item->m_bUpdate ? 1 : 0;
  CPaintManagerUI* manager = GetManager();
  if (!manager) return;
  CControlUI* prompt = manager->FindControl(L"updataprompt");
  if (count > 0) {
    CString text;
    text.Format(L"%d", count);
    if (prompt) {
      prompt->SetVisible(true);
      prompt->SetText(text.GetString());
    }
    if (CControlUI* number = manager->FindControl(L"updatacount")) number->SetText(text.GetString());
  } else if (prompt) {
    prompt->SetVisible(false);
  }
}

// ---- Running and locating ----

void COwnSoft_PageOpr::RunItem(COwnSoft_ItemBase* item) {
  if (!item || item->IsFolder()) return;
  auto* soft = static_cast<COwnSoft_SoftInfo*>(item);
  if (!IsExistingFile(soft->m_record.RunPath)) {
    if (AskUser(L"没有找到可执行程序，是否删除快捷方式?", kPromptPicture)) RemoveItem(item);
    return;
  }
  int category = 0;
  if (CInterface2Net* net = CInterface2Net::GetInstance();
      net && net->FindSoftCategoryId(soft->m_record.SoftType, category))
    if (CQXBoxRunSoftInfoOpr* usage = CQXBoxRunSoftInfoOpr::GetInstance()) usage->AddSoftRun(category);
  SetItemUpdateFlag(item, 0);
  UpdateBadges();
  HINSTANCE started =
      ShellExecuteW(nullptr, nullptr, soft->m_record.RunPath.GetString(), nullptr, nullptr, SW_SHOWNORMAL);
  if (reinterpret_cast<INT_PTR>(started) <= 32)
    WriteRunLog(L"程序启动失败: " + soft->m_record.RunPath, static_cast<UINT>(reinterpret_cast<INT_PTR>(started)));
}

void COwnSoft_PageOpr::LocateItem(COwnSoft_ItemBase* item) {
  if (!item || item->IsFolder()) return;
  const CString& path = static_cast<COwnSoft_SoftInfo*>(item)->m_record.RunPath;
  int cut = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  if (cut <= 0) return;  // no folder to open
  ShellOpen(path.Left(cut));
}

// ---- Deleting ----

int COwnSoft_PageOpr::RemoveItem(COwnSoft_ItemBase* item) {
  SelectItem(nullptr);
  ItemPlace place = PlaceOf(item);
  if (!place) return 0;
  if (place.folder) {
    auto& children = place.folder->m_arrChildren;
    children.RemoveAt(static_cast<int>(std::find(children.begin(), children.end(), item) - children.begin()));
    delete item;
    if (place.folder->m_bOpen) RebuildFolderPanel(place.folder);
    return 0;
  }
  if (item == m_pOpenFolder) CloseFolder(m_pOpenFolder);
  std::vector<COwnSoft_ItemBase*> rest = place.page->GetItems();
  rest.erase(std::find(rest.begin(), rest.end(), item));
  COwnSoftItemList none;
  FlowItems(place.page, ListOf(rest), none, kFlowExistingRows);  // fewer items always fit
  delete item;
  return 1;
}

void COwnSoft_PageOpr::DeleteIcon(COwnSoft_ItemBase* item) {
  if (!item || !ConfirmIconDeletion()) return;
  RemoveItem(item);
  RemoveEmptyPages();
  RefreshDesktopDependents();
  SaveSoftIndex();
}

void COwnSoft_PageOpr::DeleteFolder(COwnSoft_ItemBase* item) {
  if (!item || !item->IsFolder()) return;
  auto* folder = static_cast<COwnSoft_FolderInfo*>(item);
  if (folder->m_bOpen) CloseFolder(folder);
  if (folder->m_arrChildren.IsEmpty()) {
    if (!ConfirmIconDeletion()) return;
  } else if (!AskUser(L"文件夹内有软件，确定要删除文件夹及文件夹内的软件吗?", kCompletePicture)) {
    return;  // the folder and its programs stay
  }
  RemoveItem(folder);  // its programs go with it
}

void COwnSoft_PageOpr::DeleteFolderAt(POINT pt) {
  COwnSoft_ItemBase* item = nullptr;
  if (HitTestItem(pt, item, 0) && item->IsFolder()) DeleteFolder(item);
}

void COwnSoft_PageOpr::RemoveEmptyPages() {
  for (COwnSoft_SimPage* page : m_arrPages)
    for (COwnSoft_ItemBase* item : page->GetItems()) RefreshTile(item);
  for (int i = 0; i < m_arrPages.GetSize() && m_arrPages.GetSize() >= 2;) {
    if (m_arrPages[i]->GetItemCount() > 0) {
      ++i;
      continue;
    }
    if (m_pOpenFolder && PlaceOf(m_pOpenFolder).page == m_arrPages[i]) CloseFolder(m_pOpenFolder);
    delete m_arrPages[i];
    m_arrPages.RemoveAt(i);
    if (m_nCurPage >= i && m_nCurPage > 0) --m_nCurPage;
  }
  if (m_arrPages.IsEmpty()) return;
  m_nCurPage = std::min(m_nCurPage, m_arrPages.GetSize() - 1);
  for (int i = 0; i < m_arrPages.GetSize(); ++i) m_arrPages[i]->m_pControl->SetVisible(i == m_nCurPage);
  ShowPage(m_nCurPage);
}

// ---- Folders ----

void COwnSoft_PageOpr::NewFolder() {
  if (!GetCurrentPage()) return;
  auto* folder = new COwnSoft_FolderInfo(this);
  folder->m_strName = kNewFolderName;
  COwnSoftItemList list;
  list.Add(folder);
  AppendItems(list);
}

void COwnSoft_PageOpr::RenameFolder(POINT pt) {
  COwnSoft_ItemBase* item = nullptr;
  if (!HitTestItem(pt, item, 0) || !item->IsFolder()) return;
  CString text = item->m_strName;
  if (!DesktopPrompts().editText || !DesktopPrompts().editText(L"编辑文件夹名称", text)) return;
  CString name = text;
  name.Trim();
  if (name.IsEmpty()) {
    WriteRunLog(L"文件夹名称为空, 未重命名: " + item->m_strName, kDesktopLogCode);
    return;  // a folder keeps a name the user can see
  }
  if (name == item->m_strName) return;
  item->SetName(name);
  SaveSoftIndex();
}

// ---- Adding ----

int COwnSoft_PageOpr::AddItems(const COwnSoftItemList& list) {
  if (list.IsEmpty()) return 1;
  COwnSoft_FolderInfo* folder = m_pOpenFolder;
  if (!folder) return AppendItems(list);
  if (IsFolderFull(folder)) {
    InformUser(L"抱歉! 文件夹已满。");
    for (COwnSoft_ItemBase* item : list) delete item;
    return 0;
  }
  for (COwnSoft_ItemBase* item : list) {
    item->DestroyTile();  // the panel makes the children's tiles
    folder->m_arrChildren.Add(item);
  }
  RebuildFolderPanel(folder);
  UpdateBadges();
  return 1;
}

int COwnSoft_PageOpr::AppendItems(const COwnSoftItemList& list) {
  if (list.IsEmpty() || m_arrPages.IsEmpty()) {
    for (COwnSoft_ItemBase* item : list) delete item;
    return list.IsEmpty() ? 1 : 0;
  }
  COwnSoft_SimPage* last = m_arrPages[m_arrPages.GetSize() - 1];
  ShowPageOf(last);
  for (COwnSoft_ItemBase* item : list) GiveTile(item, GetManager(), m_bEditMode);
  std::vector<COwnSoft_ItemBase*> items = last->GetItems();
  const std::vector<COwnSoft_ItemBase*> lastItems = items;
  items.insert(items.end(), list.begin(), list.end());
  const int pagesBefore = m_arrPages.GetSize();
  COwnSoftItemList none;
  if (!FlowItems(last, ListOf(items), none, kFlowGrowing)) {
    // Nothing moved: the items that found no place are not kept.
    for (COwnSoft_ItemBase* item : list) delete item;
    InformUser(L"软件管理空间已满，无法插入!");
    return 0;
  }
  if (m_arrPages.GetSize() > pagesBefore) ShowPage(m_arrPages.GetSize() - 1);
  for (COwnSoft_ItemBase* item : lastItems) RefreshTile(item);
  UpdateBadges();
  return 1;
}
