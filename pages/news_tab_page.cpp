#include "pages/news_tab_page.h"

#include "net/request_manager.h"
#include "pages/list_page_common.h"
#include "win32/window.h"

CNews_TabPage::CNews_TabPage(CDeskhive_FrameWnd* owner) : m_opr(this, kNewsPageType) {
  BuildListPageSkin(this, owner, L"News_Page.xml");
}

CNews_TabPage::~CNews_TabPage() = default;

void CNews_TabPage::RefreshPage() {
  if (m_opr.HasTabs()) m_opr.Reset();
  SetPageStyle(this, kPageLoading, 0, CString());
  m_opr.LoadTabs();
}

void CNews_TabPage::OnServerResponse(CRequestInfo* info) {
  bool usable = m_opr.GetPools().OnAnswer(info);
  delete info;
  if (m_nLoaded) {
    if (CListPageTab* tab = m_opr.GetCurrentTab()) tab->BuildRows(tab->m_nFirstNumber, tab->m_nCurrentPage, false);
  } else if (m_opr.GetPools().AllLoaded()) {
    LoadPage();
  }
  if (!usable) ShowLoadResult(false);  // the overlay offers to load again
}

void CNews_TabPage::LoadPage() {
  // A failed request after loading still shows the failed state, so the overlay never stays in
  // its loading state and "重新加载" loads the page again.
  m_opr.BuildTabBar(kNewsPageType);
  m_nSecondState = 0;
  m_nLoaded = 1;
}

void CNews_TabPage::ShowLoadResult(bool ok) { ShowListPageLoadResult(this, L"NewsPageStyle", ok); }

LRESULT CNews_TabPage::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&) {
  m_opr.OnMouseMove(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  return 0;
}

void CNews_TabPage::OnNotify(DuiLib::TNotifyUI& msg) {
  CString name = msg.pSender ? CString(msg.pSender->GetName()) : CString();
  if (msg.sType == DUI_MSGTYPE_ITEMCLICK) {
    m_opr.OnRowClick(msg.pSender);
  } else if (msg.sType == DUI_MSGTYPE_CLICK) {
    if (name == L"pagechange") m_opr.OnPageButton(msg.pSender);
    else if (name == L"news_changeok") {
      if (int k = NumberIn(m_opr.FindPageControl(L"news_pagechangeeidt")); k >= 1) m_opr.GotoPage(k);
    } else if (name == L"news_total") m_opr.GotoPage(NumberIn(msg.pSender));
    else if (name == L"detailbutton") m_opr.OpenRowLink(msg.pSender);
    else if (name == L"tab") m_opr.SelectTab(msg.pSender->GetText());
  }
  CPageStyleMode::OnTimerNotify(msg, m_pPageStyle);
}
