#include "pages/news_tab_page.h"

CNews_TabPage::CNews_TabPage(CDeskhive_FrameWnd* owner)
    : CListTabPage(owner, kNewsPageType, L"News_Page.xml", L"NewsPageStyle") {}

bool CNews_TabPage::AllLoaded() const { return m_opr.GetPools().AllLoaded(); }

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
