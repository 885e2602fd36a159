/*
 * Passes what the user does on the page to m_opr and what the network returns to the question data
 * that m_opr gives access to. OnNotify picks the action by message type and control name.
 * TakeAnswer and AllLoaded answer the base class from that data, and ShowLoadResult clears the
 * pending marks after a failure.
 */
#include "pages/question_tab_page.h"

#include "pages/question_data.h"

CQuestion_TabPage::CQuestion_TabPage(CDeskhive_FrameWnd* owner)
    : CListTabPage(owner, kQuestionPageType, L"Question_Page.xml", L"QuestionPageStyle") {}

bool CQuestion_TabPage::TakeAnswer(CRequestInfo* info) {
  CQuesDataManager* questions = m_opr.GetQuestions();
  // Without question data the reply counts as usable, while AllLoaded reports false.
  return !questions || questions->OnAnswer(info);
}

bool CQuestion_TabPage::AllLoaded() const {
  CQuesDataManager* questions = m_opr.GetQuestions();
  return questions && questions->AllLoaded();
}

void CQuestion_TabPage::ShowLoadResult(bool ok) {
  // The marks go first, so requests made while the result is shown are not held back by the failed
  // ones.
  if (!ok)
    if (CQuesDataManager* questions = m_opr.GetQuestions()) questions->ForgetPendingRequests();
  CListTabPage::ShowLoadResult(ok);
}

void CQuestion_TabPage::OnNotify(DuiLib::TNotifyUI& msg) {
  // A missing sender gives an empty name, which matches none of the names below, so the branches
  // chosen by name can use msg.pSender.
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
    // Emptying the box ends the search only while the close button is visible.
    if (msg.pSender->GetText().IsEmpty() && close && close->IsVisible()) m_opr.CloseSearch();
  }
  CPageStyleMode::OnTimerNotify(msg, m_pPageStyle);
}
