#include "userfiles/own_file_page_opr.h"

#include <string>
#include <unordered_set>

#include "core/settings.h"
#include "net/interface2net.h"
#include "userfiles/oss_file_opr.h"
#include "userfiles/page_dialogs.h"
#include "userfiles/user_file_tab_page.h"

void COwnFile_PageOpr::BuildFilePage(CUserFile_TabPage* page, const OSSINFO& info) {
  DuiLib::CContainerUI* layout = page->FileLayout();
  CUserFileThread* worker = page->Worker();
  page->OnItemClick(nullptr, false, false);  // clears the selection
  std::unordered_set<std::wstring> kept;     // names of the tiles that jobs still hold
  if (layout) {
    for (int i = layout->GetCount() - 1; i >= 0; --i) {
      auto* tile = dynamic_cast<CUserFile_ItemBase*>(layout->GetItemAt(i));
      if (tile && worker->IsItemQueued(tile)) {
        kept.insert(tile->m_strName.str());
        continue;
      }
      layout->RemoveAt(i);
    }
  }
  CString line;
  line.Format(L"COwnFile_PageOpr::BuildFilePage::Clean ItemSize:%d", page->TileCount());
  WriteRunLog(line, 123);
  page->ShowLoadResult(true);
  if (info.result == 0)
    ShowUserFileBox(L"messagebox_prompt.png", L"抱歉! 文件夹信息获取失败，请确认电脑网络或时间是否正确，并重新登录。");
  line.Format(L"COwnFile_PageOpr::BuildFilePage RevSize:%d", info.files.GetSize());
  WriteRunLog(line, 123);
  if (layout) {
    for (int i = 0; i < info.files.GetSize(); ++i) {
      const COssFileInfo* file = info.files[i];
      if (kept.count(file->m_strName.str())) continue;
      auto* tile = new CUserFile_ItemBase;
      tile->SetFileInfo(file->m_strName, file->m_strModified, file->m_strSize, file->m_strFolder);
      tile->ShowFileTypeIcon();
      if (DuiLib::CProgressUI* progress = tile->Progress()) progress->SetVisible(false);
      layout->Add(tile);
    }
  }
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
