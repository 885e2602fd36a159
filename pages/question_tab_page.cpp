#include "pages/question_tab_page.h"

#include "net/request_manager.h"
#include "pages/list_page_common.h"
#include "pages/question_data.h"
#include "win32/window.h"

CQuestion_TabPage::CQuestion_TabPage(CDeskhive_FrameWnd* owner) : m_opr(this, kQuestionPageType) {
  BuildListPageSkin(this, owner, L"Question_Page.xml");
}

CQuestion_TabPage::~CQuestion_TabPage() = default;

void CQuestion_TabPage::RefreshPage() {
  if (m_opr.HasTabs()) m_opr.Reset();
  SetPageStyle(this, kPageLoading, 0, CString());
  if (!m_opr.LoadTabs()) SetPageStyle(this, kPageContent, 0, CString());
}

void CQuestion_TabPage::OnServerResponse(CRequestInfo* info) {
  CQuesDataManager* questions = m_opr.GetQuestions();
  bool usable = !questions || questions->OnAnswer(info);
  delete info;
  if (m_nLoaded) {
    if (CListPageTab* tab = m_opr.GetCurrentTab()) tab->BuildRows(tab->m_nFirstNumber, tab->m_nCurrentPage, false);
  } else if (questions && questions->AllLoaded()) {
    LoadPage();
  }
  if (!usable) ShowLoadResult(false);
}

void CQuestion_TabPage::LoadPage() {
  m_opr.BuildTabBar(kQuestionPageType);
  m_nSecondState = 0;  // as on the news page: a failed request shows the failed state
  m_nLoaded = 1;
}

void CQuestion_TabPage::ShowLoadResult(bool ok) {
  if (!ok)
    if (CQuesDataManager* questions = m_opr.GetQuestions()) questions->ForgetPendingRequests();
  ShowListPageLoadResult(this, L"QuestionPageStyle", ok);
}

LRESULT CQuestion_TabPage::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&) {
  m_opr.OnMouseMove(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  return 0;
}

void CQuestion_TabPage::OnNotify(DuiLib::TNotifyUI& msg) {
  CString name = msg.pSender ? CString(msg.pSender->GetName()) : CString();
  DuiLib::CControlUI* search = m_opr.FindPageControl(L"searchedit");
  if (msg.sType == DUI_MSGTYPE_ITEMCLICK || msg.sType == DUI_MSGTYPE_ITEMDBCLICK) {
    m_opr.OnRowClick(msg.pSender);
  } else if (msg.sType == DUI_MSGTYPE_CLICK) {
    if (name == L"pagechange") m_opr.OnPageButton(msg.pSender);
    else if (name == L"changeok") {
      if (int k = NumberIn(m_opr.FindPageControl(L"pagechangeeidt")); k >= 1) m_opr.GotoPage(k);
    } else if (name == L"total") m_opr.GotoPage(NumberIn(msg.pSender));
    else if (name == L"detailbutton") m_opr.OpenRowLink(msg.pSender);
    else if (name == L"tab") {
      m_opr.SelectTab(msg.pSender->GetText());
      if (search) search->SetText(L"");
    } else if (name == L"brief") m_opr.SelectType(msg.pSender->GetText());
    else if (name == L"searchok") m_opr.Search();
    else if (name == L"closesearchok") {
      if (search) search->SetText(L"");
      m_opr.CloseSearch();
    }
  } else if (msg.sType == DUI_MSGTYPE_RETURN && name == L"searchedit") {
    m_opr.Search();  // Return typed in the box itself
  } else if (msg.sType == DUI_MSGTYPE_TEXTCHANGED && name == L"searchedit") {
    DuiLib::CControlUI* close = m_opr.FindPageControl(L"closesearchok");
    if (msg.pSender->GetText().IsEmpty() && close && close->IsVisible()) m_opr.CloseSearch();
  }
  CPageStyleMode::OnTimerNotify(msg, m_pPageStyle);
}
