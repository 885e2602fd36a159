#include "soft/soft_download_tab_page.h"

#include <algorithm>

#include "core/settings.h"
#include "net/categorys_list.h"
#include "net/interface2net.h"
#include "net/request_info.h"
#include "shell/frame_wnd.h"
#include "shell/shell_globals.h"
#include "shell/shell_peers.h"
#include "soft/own_soft_tab_page.h"
#include "core/web_address.h"

using namespace DuiLib;

namespace {

constexpr int kUserToolsCategory = 5000;
constexpr int kHiddenCategory = 999;
constexpr UINT kPageLogCode = 1000;

bool IsShownCategory(int id) { return id != kUserToolsCategory && id != kHiddenCategory; }

CControlUI* Build(const wchar_t* skin, CPaintManagerUI* manager) {
  CDialogBuilder builder;
  return builder.Create(skin, nullptr, nullptr, manager);
}

}  // namespace

// ---- second-level pages ----

CSecondDownLoadPage::~CSecondDownLoadPage() {
  for (int i = 0; i < m_arrItems.GetSize(); ++i) delete m_arrItems[i];
}

int CSecondDownLoadPage::BuildPage(CSoftDownLoad_TabPage* tabPage) {
  if (m_arrItems.IsEmpty()) {
    if (CInterface2Net* net = CInterface2Net::GetInstance()) {
      CQXCategorysList& list = net->GetCategorysList();
      if (m_nId < -1000) {
        for (int f = 0; f < list.m_arrCategory.GetSize(); ++f) {
          const auto* first = list.m_arrCategory[f];
          if (first->Id + 1000 != -m_nId) continue;
          for (int s = 0; s < first->m_arrSecond.GetSize(); ++s)
            if (IsShownCategory(first->m_arrSecond[s]->Id)) list.CreateSoftNodes(first->m_arrSecond[s]->Id, m_arrItems);
        }
      } else {
        list.CreateSoftNodes(m_nId, m_arrItems);
      }
    }
    tabPage->AdoptCarriedItems(*this);
  }
  // The overlay follows this page: empty state without items, the content otherwise.
  CTabPageBase::SetPageStyle(tabPage, m_arrItems.IsEmpty() ? kPageFailed : kPageContent, 0, CString());
  tabPage->m_pCurSecond = this;
  auto* list = dynamic_cast<CListUI*>(tabPage->FindPart(L"SoftDownLoadlist"));
  if (!list) return 1;
  CPaintManagerUI* manager = tabPage->Manager();
  for (int i = 0; i < m_arrItems.GetSize(); ++i) {
    CControlUI* row = Build(L"SoftDownLoad_ItemNode.xml", manager);
    if (!row) continue;
    list->AddAt(row, i);
    EnterCriticalSection(GetDownloadDisplayLock());
    m_arrItems[i]->BindRow(row, tabPage->IconFetcher());
    LeaveCriticalSection(GetDownloadDisplayLock());
  }
  return 1;
}

int CSecondDownLoadPage::ClearPage(CSoftDownLoad_TabPage* tabPage, bool removeButton) {
  EnterCriticalSection(GetDownloadDisplayLock());
  for (int i = 0; i < m_arrItems.GetSize(); ++i) m_arrItems[i]->BindRow(nullptr);
  if (auto* list = dynamic_cast<CListUI*>(tabPage->FindPart(L"SoftDownLoadlist"))) list->RemoveAll();
  LeaveCriticalSection(GetDownloadDisplayLock());
  if (removeButton && m_pTabButton) {
    if (auto* parent = dynamic_cast<CContainerUI*>(m_pTabButton->GetParent())) parent->Remove(m_pTabButton);
    m_pTabButton = nullptr;
  }
  if (tabPage->m_pCurSecond == this) tabPage->m_pCurSecond = nullptr;
  return 1;
}

// ---- first-level pages ----

CFirstDownLoadPage::~CFirstDownLoadPage() {
  for (int i = 0; i < m_arrSecond.GetSize(); ++i) delete m_arrSecond[i];
}

void CFirstDownLoadPage::BuildTabs(CSoftDownLoad_TabPage* tabPage, std::optional<int> selectId) {
  tabPage->m_pCurFirst = this;
  auto* left = dynamic_cast<CContainerUI*>(tabPage->FindPart(L"SoftDownLoad_LeftLayout"));
  if (!left) return;
  int selected = 0;
  for (int i = 0; selectId && i < m_arrSecond.GetSize(); ++i)
    if (m_arrSecond[i]->m_nId == *selectId) {
      selected = i;
      break;
    }
  for (int i = 0; i < m_arrSecond.GetSize(); ++i) {
    CSecondDownLoadPage* second = m_arrSecond[i];
    CControlUI* button = Build(L"SoftDownLoad_SecondTabButton.xml", tabPage->Manager());
    COptionUI* option = CSoftDownLoad_TabPage::OptionOf(button);
    if (!option) {
      delete button;
      continue;
    }
    option->SetGroup(L"SecondDownLoadTab");
    left->Add(button);
    second->m_pTabButton = button;
    option->SetText(second->m_strName);
    option->SetToolTip(second->m_strName);
    button->SetVisible(true);
    if (i == selected) {
      option->Selected(true, false);
      second->BuildPage(tabPage);
    }
  }
}

// ---- the tab page ----

CSoftDownLoad_TabPage::CSoftDownLoad_TabPage(CDeskhive_FrameWnd* owner) {
  m_pOwner = owner;
  m_nLoaded = 0;
  m_nSecondState = 0;
  CPaintManagerUI* manager = owner ? &owner->GetPaintManager() : nullptr;
  CTabPageCallbackEx callback(this, manager);
  CDialogBuilder builder;
  if (CControlUI* content = builder.Create(L"SoftDowLoad_Page_Tab.xml", nullptr, &callback, manager)) Add(content);
}

CSoftDownLoad_TabPage::~CSoftDownLoad_TabPage() {
  // Items stop their downloads as they go; rows are unbound first.
  if (m_pCurSecond) m_pCurSecond->ClearPage(this, false);
  for (int i = 0; i < m_arrFirst.GetSize(); ++i) delete m_arrFirst[i];
  m_carried.clear();
}

CPaintManagerUI* CSoftDownLoad_TabPage::Manager() const {
  return m_pOwner ? &m_pOwner->GetPaintManager() : GetManager();
}

CControlUI* CSoftDownLoad_TabPage::FindPart(const wchar_t* name) const {
  CPaintManagerUI* manager = Manager();
  return manager ? manager->FindSubControlByName(const_cast<CSoftDownLoad_TabPage*>(this), name) : nullptr;
}

COptionUI* CSoftDownLoad_TabPage::OptionOf(CControlUI* tabButton) {
  auto* container = dynamic_cast<CContainerUI*>(tabButton);
  CControlUI* child = container && container->GetCount() > 0 ? container->GetItemAt(0) : nullptr;
  return dynamic_cast<COptionUI*>(child);
}

void CSoftDownLoad_TabPage::LoadPage() { BuildCatalogue(std::nullopt, std::nullopt); }

void CSoftDownLoad_TabPage::BuildCatalogue(std::optional<int> firstId, std::optional<int> secondId) {
  CInterface2Net* net = CInterface2Net::GetInstance();
  auto* top = dynamic_cast<CContainerUI*>(FindPart(L"SoftDownLoad_TopLayout"));
  int softCount = 0;
  CFirstDownLoadPage* firstShown = nullptr;
  CFirstDownLoadPage* selected = nullptr;
  if (net && top) {
    CQXCategorysList& list = net->GetCategorysList();
    for (int f = 0; f < list.m_arrCategory.GetSize(); ++f) {
      const auto* category = list.m_arrCategory[f];
      if (!IsShownCategory(category->Id)) continue;
      auto* page = new CFirstDownLoadPage(category->Id, category->Name);
      page->m_arrSecond.Add(new CSecondDownLoadPage(-(category->Id + 1000), category->Name + L"软件"));
      for (int s = 0; s < category->m_arrSecond.GetSize(); ++s) {
        const auto* second = category->m_arrSecond[s];
        if (!IsShownCategory(second->Id)) continue;
        page->m_arrSecond.Add(new CSecondDownLoadPage(second->Id, second->Name));
        // The count and the selection go to the first category that is shown, so a hidden
        // first category never leaves the page without a selection.
        if (!firstShown) softCount += second->m_arrSoft.GetSize();
      }
      CControlUI* button = Build(L"SoftDownLoad_TabButton.xml", Manager());
      if (COptionUI* option = OptionOf(button)) {
        option->SetGroup(L"FirstDownLoadTab");
        top->Add(button);
        option->SetText(page->m_strName);
        option->SetToolTip(page->m_strName);
        button->SetVisible(true);
        page->m_pTabButton = button;
      } else {
        delete button;
      }
      m_arrFirst.Add(page);
      if (!firstShown) firstShown = page;
      if (!selected && firstId && page->m_nId == *firstId) selected = page;
    }
  }
  if (!selected) {
    selected = firstShown;
    secondId.reset();
  }
  if (selected) {
    if (COptionUI* option = OptionOf(selected->m_pTabButton)) option->Selected(true, false);
    selected->BuildTabs(this, secondId);
  }
  if (CControlUI* count = FindPart(L"SoftCount")) {
    CString text;
    text.Format(L"%d", softCount);
    count->SetText(text);
  }
  SetLoaded(1);
  if (!m_pCurSecond || !m_pCurSecond->m_arrItems.IsEmpty()) SetPageStyle(this, kPageContent, 0, CString());
}

void CSoftDownLoad_TabPage::ClearCatalogue() {
  if (m_pCurSecond) m_pCurSecond->ClearPage(this, false);
  for (int f = 0; f < m_arrFirst.GetSize(); ++f) {
    CFirstDownLoadPage* first = m_arrFirst[f];
    for (int s = 0; s < first->m_arrSecond.GetSize(); ++s) {
      CSecondDownLoadPage* second = first->m_arrSecond[s];
      second->ClearPage(this, true);
      for (int i = 0; i < second->m_arrItems.GetSize(); ++i) {
        CDownLoadSoftNode* item = second->m_arrItems[i];
        if (!item->HasRunningDownload()) continue;
        m_carried.push_back({second->m_nId, std::unique_ptr<CDownLoadSoftNode>(item)});
        second->m_arrItems.RemoveAt(i--);
      }
    }
    if (first->m_pTabButton)
      if (auto* parent = dynamic_cast<CContainerUI*>(first->m_pTabButton->GetParent()))
        parent->Remove(first->m_pTabButton);
    delete first;  // the items left stop nothing: none of them downloads
  }
  m_arrFirst.RemoveAll();
  m_pCurFirst = nullptr;
  m_pCurSecond = nullptr;
}

void CSoftDownLoad_TabPage::ReloadCatalogue() {
  if (!m_nLoaded) return;  // the first showing builds from the catalogue as it is then
  std::optional<int> firstId, secondId;
  if (m_pCurFirst) firstId = m_pCurFirst->m_nId;
  if (m_pCurSecond) secondId = m_pCurSecond->m_nId;
  // The selected row, known by its software.
  auto* list = dynamic_cast<CListUI*>(FindPart(L"SoftDownLoadlist"));
  const CControlUI* selectedRow = list && list->GetCurSel() >= 0 ? list->GetItemAt(list->GetCurSel()) : nullptr;
  const CDownLoadSoftNode* selected = nullptr;
  for (int i = 0; selectedRow && m_pCurSecond && i < m_pCurSecond->m_arrItems.GetSize(); ++i)
    if (m_pCurSecond->m_arrItems[i]->m_pRow == selectedRow) selected = m_pCurSecond->m_arrItems[i];
  const bool hadSelection = selected != nullptr;
  const int selectedId = selected ? selected->m_nId : 0;
  const CString selectedUrl = selected ? selected->m_strUrl : CString();
  ClearCatalogue();  // `selected` may be gone from here on
  BuildCatalogue(firstId, secondId);
  if (!hadSelection || !list || !m_pCurSecond || m_pCurSecond->m_nId != *secondId) return;
  for (int i = 0; i < m_pCurSecond->m_arrItems.GetSize(); ++i) {
    const CDownLoadSoftNode* item = m_pCurSecond->m_arrItems[i];
    if (item->m_nId != selectedId || item->m_strUrl != selectedUrl || !item->m_pRow) continue;
    list->SelectItem(list->GetItemIndex(item->m_pRow));
    break;
  }
}

void CSoftDownLoad_TabPage::AdoptCarriedItems(CSecondDownLoadPage& page) {
  for (int i = 0; i < page.m_arrItems.GetSize() && !m_carried.empty(); ++i) {
    CDownLoadSoftNode* fresh = page.m_arrItems[i];
    auto carried = std::find_if(m_carried.begin(), m_carried.end(), [&](const CarriedItem& c) {
      return c.pageId == page.m_nId && c.item->m_nId == fresh->m_nId && c.item->m_strUrl == fresh->m_strUrl;
    });
    if (carried == m_carried.end()) continue;
    page.m_arrItems[i] = carried->item.release();
    m_carried.erase(carried);
    delete fresh;
  }
}

CSoftIconFetcher* CSoftDownLoad_TabPage::IconFetcher() {
  if (CPaintManagerUI* manager = Manager()) manager->SetTimer(this, kIconArrivalTimerId, kIconArrivalPeriodMs);
  return m_pIconFetcher.get();
}

void CSoftDownLoad_TabPage::ShowArrivedIcons() {
  const std::vector<CString> arrived = m_pIconFetcher->TakeArrived();
  if (m_pCurSecond && !arrived.empty()) {
    for (int i = 0; i < m_pCurSecond->m_arrItems.GetSize(); ++i) {
      CDownLoadSoftNode* item = m_pCurSecond->m_arrItems[i];
      if (std::find(arrived.begin(), arrived.end(), item->GetIconPath()) != arrived.end()) item->ShowIcon();
    }
  }
  if (!m_pIconFetcher->IsBusy())
    if (CPaintManagerUI* manager = Manager()) manager->KillTimer(this, kIconArrivalTimerId);
}

void CSoftDownLoad_TabPage::RebuildCurrentPage() {
  if (!m_pCurSecond) return;
  CSecondDownLoadPage* page = m_pCurSecond;
  page->ClearPage(this, false);
  page->BuildPage(this);
}

void CSoftDownLoad_TabPage::RefreshPage() { RebuildCurrentPage(); }

void CSoftDownLoad_TabPage::OnServerResponse(CRequestInfo* info) {
  if (info && !info->m_arrCommunInfo.IsEmpty()) RebuildCurrentPage();
  delete info;
}

void CSoftDownLoad_TabPage::OnNotify(TNotifyUI& msg) {
  if (msg.sType == DUI_MSGTYPE_CLICK) {
    if (!m_pCurSecond) {
      WriteRunLog(L"异常:下载页面出现二级页面没有选中", kPageLogCode);
      return;
    }
    CString line;
    line.Format(L"click %s Name:%s start", msg.pSender ? msg.pSender->GetClass() : L"",
                msg.pSender ? msg.pSender->GetText().GetString() : L"");
    WriteRunLog(line, kPageLogCode);
    HWND owner = m_pOwner ? m_pOwner->GetHWND() : nullptr;
    for (int i = 0; i < m_pCurSecond->m_arrItems.GetSize(); ++i)
      if (m_pCurSecond->m_arrItems[i]->StartSoftDownload(msg.pSender, owner)) break;
    if (msg.pSender && msg.pSender->GetName() == L"companyurl")
      OpenWebAddress(COwnSoft_TabPage::CompanyUrlOf(CString(msg.pSender->GetText().GetString())));
  } else if (msg.sType == DUI_MSGTYPE_SELECTCHANGED) {
    for (int f = 0; f < m_arrFirst.GetSize(); ++f) {
      CFirstDownLoadPage* first = m_arrFirst[f];
      if (first->m_pTabButton && OptionOf(first->m_pTabButton) == msg.pSender) {
        if (msg.wParam == 1) {
          first->BuildTabs(this);
        } else {
          for (int s = 0; s < first->m_arrSecond.GetSize(); ++s) first->m_arrSecond[s]->ClearPage(this, true);
        }
        return;
      }
      for (int s = 0; s < first->m_arrSecond.GetSize(); ++s) {
        CSecondDownLoadPage* second = first->m_arrSecond[s];
        if (second->m_pTabButton && OptionOf(second->m_pTabButton) == msg.pSender) {
          if (msg.wParam == 1) {
            second->BuildPage(this);
          } else {
            second->ClearPage(this, false);
          }
          return;
        }
      }
    }
  } else if (msg.sType == DUI_MSGTYPE_TIMER && msg.pSender == this && msg.wParam == kIconArrivalTimerId) {
    ShowArrivedIcons();
  } else {
    CPageStyleMode::OnTimerNotify(msg, m_pPageStyle);
  }
}

void InstallSoftDownloadPage() {
  ShellPeers().createPage[kSoftDownLoadTab] = [](CDeskhive_FrameWnd* frame) -> CTabPageBase* {
    return new CSoftDownLoad_TabPage(frame);
  };
  ShellPeers().rebuildDownloadPage = [](CTabPageBase* page) {
    if (auto* download = dynamic_cast<CSoftDownLoad_TabPage*>(page)) download->RebuildCurrentPage();
  };
}
