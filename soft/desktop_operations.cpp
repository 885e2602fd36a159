// The item operations the desktop's page, tiles and menu call: edit mode, selection, update
// badges, running a program, removing empty pages. The deletion, renaming, new-folder and
// locate operations of the desktop menu are not built yet: they log their call and change
// nothing.

#include "core/general_helpers.h"
#include "core/settings.h"
#include "soft/desktop_pages.h"
#include "win32/shell.h"

using namespace DuiLib;

namespace {

constexpr UINT kDesktopLogCode = 311;
constexpr wchar_t kSelectedImage[] = L"Button_selected.png";

void NotBuiltYet(const wchar_t* operation) {
  WriteRunLog(CString(L"桌面操作尚未提供: ") + operation, kDesktopLogCode);
}

}  // namespace

void COwnSoft_PageOpr::ForgetItem(COwnSoft_ItemBase* item) {
  if (m_pSelectedItem == item) {
    if (CButtonExUI* button = item->GetMainButton()) button->SetNormalImage(L"");
    m_pSelectedItem = nullptr;
  }
  if (m_pOpenFolder == item) m_pOpenFolder = nullptr;
  if (m_pDropTargetFolder == item) m_pDropTargetFolder = nullptr;
}

void COwnSoft_PageOpr::SetEditMode(int edit) {
  m_bEditMode = edit ? 1 : 0;
  for (COwnSoft_SimPage* page : m_arrPages)
    for (COwnSoft_ItemBase* item : page->GetItems()) item->SetEditMode(m_bEditMode);
}

void COwnSoft_PageOpr::SelectItem(COwnSoft_ItemBase* item) {
  if (m_pSelectedItem)
    if (CButtonExUI* button = m_pSelectedItem->GetMainButton()) button->SetNormalImage(L"");
  m_pSelectedItem = item;
  if (item)
    if (CButtonExUI* button = item->GetMainButton()) button->SetNormalImage(kSelectedImage);
}

void COwnSoft_PageOpr::SetItemUpdateFlag(COwnSoft_ItemBase* item, int update) {
  if (!item) return;
  item->m_bUpdate = update ? 1 : 0;
  if (CControlUI* badge = item->GetUpdateBadge()) badge->SetVisible(item->m_bUpdate && !item->m_bEditMode);
}

void COwnSoft_PageOpr::UpdateBadges() {
  int count = 0;
  for (COwnSoft_SimPage* page : m_arrPages)
    for (COwnSoft_ItemBase* item : page->GetItems()) {
      if (!item->IsFolder()) {
        count += item->m_bUpdate;
        continue;
      }
      int any = 0;
      for (COwnSoft_ItemBase* child : static_cast<COwnSoft_FolderInfo*>(item)->m_arrChildren) {
        any |= child->m_bUpdate;
        count += child->m_bUpdate;
      }
      SetItemUpdateFlag(item, any);
    }
  CPaintManagerUI* manager = GetManager();
  if (!manager) return;
  CString text;
  text.Format(L"%d", count);
  if (CControlUI* number = manager->FindControl(L"updatacount")) number->SetText(text.GetString());
  if (CControlUI* prompt = manager->FindControl(L"updataprompt")) prompt->SetVisible(count > 0);
}

void COwnSoft_PageOpr::RunItem(COwnSoft_ItemBase* item) {
  if (!item || item->IsFolder()) return;
  auto* soft = static_cast<COwnSoft_SoftInfo*>(item);
  if (!IsExistingFile(soft->m_record.RunPath)) {
    NotBuiltYet(L"RunItem (程序已不存在)");
    return;
  }
  ShellExecuteW(nullptr, nullptr, soft->m_record.RunPath.GetString(), nullptr, nullptr, SW_SHOWNORMAL);
  SetItemUpdateFlag(item, 0);
}

void COwnSoft_PageOpr::RemoveEmptyPages() {
  for (int i = m_arrPages.GetSize() - 1; i >= 0 && m_arrPages.GetSize() > 1; --i) {
    if (m_arrPages[i]->GetItemCount() > 0) continue;
    if (m_pOpenFolder) CloseFolder(m_pOpenFolder);
    delete m_arrPages[i];
    m_arrPages.RemoveAt(i);
    if (m_nCurPage >= i && m_nCurPage > 0) --m_nCurPage;
  }
  if (m_arrPages.IsEmpty()) return;
  for (int i = 0; i < m_arrPages.GetSize(); ++i) m_arrPages[i]->m_pControl->SetVisible(i == m_nCurPage);
  ShowPage(m_nCurPage);
}

void COwnSoft_PageOpr::DeleteIcon(COwnSoft_ItemBase*) { NotBuiltYet(L"DeleteIcon"); }
void COwnSoft_PageOpr::LocateItem(COwnSoft_ItemBase*) { NotBuiltYet(L"LocateItem"); }
void COwnSoft_PageOpr::NewFolder() { NotBuiltYet(L"NewFolder"); }
void COwnSoft_PageOpr::DeleteFolderAt(POINT) { NotBuiltYet(L"DeleteFolderAt"); }
void COwnSoft_PageOpr::RenameFolder(POINT) { NotBuiltYet(L"RenameFolder"); }
