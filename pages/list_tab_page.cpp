#include "pages/list_tab_page.h"

#include <cwchar>

#include "net/request_manager.h"
#include "shell/frame_wnd.h"
#include "win32/window.h"

CListTabPage::CListTabPage(CDeskhive_FrameWnd* owner, int pageType, LPCTSTR skinFile, LPCTSTR styleName)
    : m_opr(this, pageType), m_nPageType(pageType), m_strStyleName(styleName) {
  m_pOwner = owner;
  DuiLib::CPaintManagerUI* manager = owner ? &owner->GetPaintManager() : nullptr;
  CTabPageCallbackEx callback(this, manager);
  DuiLib::CDialogBuilder builder;
  if (DuiLib::CControlUI* content = builder.Create(skinFile, nullptr, &callback, manager)) Add(content);
}

CListTabPage::~CListTabPage() = default;

void CListTabPage::RefreshPage() {
  if (m_opr.HasTabs()) m_opr.Reset();
  SetPageStyle(this, kPageLoading, 0, CString());
  // No category at all: nothing to wait for (the news page always has "全部").
  if (!m_opr.LoadTabs()) SetPageStyle(this, kPageContent, 0, CString());
}

void CListTabPage::OnServerResponse(CRequestInfo* info) {
  bool usable = TakeAnswer(info);
  delete info;
  if (m_nLoaded) {
    // Only a tab still waiting for its rows is drawn again: an answer for another tab or page
    // goes to its cache and leaves what the user looks at (and the row they opened) alone.
    CListPageTab* tab = m_opr.GetCurrentTab();
    if (tab && tab->IsWaitingForRows()) tab->BuildRows(tab->m_nFirstNumber, tab->m_nCurrentPage, false);
  } else if (AllLoaded()) {
    LoadPage();
  }
  if (!usable) ShowLoadResult(false);  // the overlay offers to load again
}

void CListTabPage::LoadPage() {
  // A failed request after loading still shows the failed state, so the overlay never stays in
  // its loading state and "重新加载" loads the page again.
  m_opr.BuildTabBar(m_nPageType);
  m_nSecondState = 0;
  m_nLoaded = 1;
}

void CListTabPage::ShowLoadResult(bool ok) {
  DuiLib::CControlUI* overlay = FindSubControl(m_strStyleName);
  if (ok) {
    SetPageStyle(this, kPageContent, 0, CString());
    if (overlay) overlay->SetVisible(false);
  } else {
    if (overlay) overlay->SetVisible(true);
    SetPageStyle(this, kPageFailed, 0, CString());
  }
}

LRESULT CListTabPage::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&) {
  m_opr.OnMouseMove(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  return 0;
}

int CListTabPage::NumberIn(DuiLib::CControlUI* control) {
  if (!control) return 0;
  CString text = control->GetText();
  text.Trim();
  if (text.IsEmpty()) return 0;
  wchar_t* end = nullptr;
  long value = std::wcstol(text.GetString(), &end, 10);
  if (!end || *end != L'\0' || value < 1 || value > 1000000) return 0;
  return static_cast<int>(value);
}
