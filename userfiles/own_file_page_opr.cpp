#include "userfiles/own_file_page_opr.h"

#include "core/settings.h"
#include "net/interface2net.h"
#include "userfiles/oss_file_opr.h"
#include "userfiles/page_dialogs.h"
#include "userfiles/user_file_tab_page.h"

namespace {

// Clears the selection and every tile that no job holds.
void BeginListing(CUserFile_TabPage* page, ListingOnPage& shown, unsigned number) {
  DuiLib::CContainerUI* layout = page->FileLayout();
  CUserFileThread* worker = page->Worker();
  shown.number = number;
  shown.open = true;
  shown.kept.clear();
  shown.files = 0;
  page->OnItemClick(nullptr, false, false);  // clears the selection
  if (layout) {
    for (int i = layout->GetCount() - 1; i >= 0; --i) {
      auto* tile = dynamic_cast<CUserFile_ItemBase*>(layout->GetItemAt(i));
      if (tile && worker->IsItemQueued(tile)) {
        shown.kept.insert(tile->m_strName.str());
        continue;
      }
      layout->RemoveAt(i);
    }
  }
  CString line;
  line.Format(L"COwnFile_PageOpr::BuildFilePage::Clean ItemSize:%d", page->TileCount());
  WriteRunLog(line, 123);
  page->ShowLoadResult(true);
}

void AddTiles(CUserFile_TabPage* page, ListingOnPage& shown, const OSSINFO& info) {
  shown.files += info.files.GetSize();
  DuiLib::CContainerUI* layout = page->FileLayout();
  if (!layout) return;
  for (int i = 0; i < info.files.GetSize(); ++i) {
    const COssFileInfo* file = info.files[i];
    if (shown.kept.count(file->m_strName.str())) continue;
    auto* tile = new CUserFile_ItemBase;
    tile->SetFileInfo(file->m_strName, file->m_strModified, file->m_strSize, file->m_strFolder);
    tile->ShowFileTypeIcon();
    if (DuiLib::CProgressUI* progress = tile->Progress()) progress->SetVisible(false);
    layout->Add(tile);
  }
}

void FinishListing(CUserFile_TabPage* page, ListingOnPage& shown) {
  shown.open = false;
  shown.kept.clear();
  CString line;
  line.Format(L"COwnFile_PageOpr::BuildFilePage RevSize:%d", shown.files);
  WriteRunLog(line, 123);
  line.Format(L"COwnFile_PageOpr::BuildFilePage::Build ItemSize:%d", page->TileCount());
  WriteRunLog(line, 123);
  CInterface2Net* net = CInterface2Net::GetInstance();
  if (net && net->IsLoggedIn()) {
    page->UpdateQuota();
    page->EnableFileButtons(false);
    page->ShowFileCount();
    page->SetLoaded(1);
    WriteRunLog(L"COwnFile_PageOpr::BuildFilePage end", 123);
  }
}

}  // namespace

void COwnFile_PageOpr::BuildFilePage(CUserFile_TabPage* page, const OSSINFO& info) {
  ListingOnPage& shown = page->ListingShown();
  if (info.listing != 0 && info.listing < shown.number) return;  // a later listing has begun
  const bool continues = info.listing != 0 && shown.open && info.listing == shown.number;
  // A failure also takes away the tiles of the pieces before it.
  if (!continues || info.result == 0) BeginListing(page, shown, info.listing);
  if (info.result == 0) {
    ShowUserFileBox(L"messagebox_prompt.png", L"抱歉! 文件夹信息获取失败，请确认电脑网络或时间是否正确，并重新登录。");
    // The box's loop hands on the results that arrive meanwhile: a listing begun there is the
    // page's now, and this failure leaves it alone.
    if (shown.number != info.listing) return;
  }
  AddTiles(page, shown, info);
  if (!info.more) FinishListing(page, shown);
}
