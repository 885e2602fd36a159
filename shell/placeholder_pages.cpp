#include "shell/placeholder_pages.h"

#include "shell/frame_wnd.h"

namespace {
const wchar_t* const kNotBuiltPrompt = L"该栏目正在建设中，敬请期待";
}

CPlaceholderTabPage::CPlaceholderTabPage(CDeskhive_FrameWnd* owner, LPCTSTR skinFile, LPCTSTR pageStyleName)
    : m_styleName(pageStyleName) {
  m_pOwner = owner;
  m_nLoaded = 0;
  m_nSecondState = 0;
  DuiLib::CPaintManagerUI* manager = owner ? &owner->GetPaintManager() : nullptr;
  CTabPageCallbackEx callback(this, manager);
  DuiLib::CDialogBuilder builder;
  if (DuiLib::CControlUI* content = builder.Create(skinFile, nullptr, &callback, manager)) Add(content);
}

void CPlaceholderTabPage::LoadPage() {
  SetPageStyle(this, kPageNotLoaded, 0, kNotBuiltPrompt);
  SetLoaded(1);
}

void CPlaceholderTabPage::OnNotify(DuiLib::TNotifyUI& msg) { CPageStyleMode::OnTimerNotify(msg, m_pPageStyle); }

COwnSoftPlaceholderPage::COwnSoftPlaceholderPage(CDeskhive_FrameWnd* owner)
    : CPlaceholderTabPage(owner, L"OwnSoft_Page.xml", L"OwnSoftPageStyle") {}
CUserFilePlaceholderPage::CUserFilePlaceholderPage(CDeskhive_FrameWnd* owner)
    : CPlaceholderTabPage(owner, L"OwnFile_Page.xml", L"OwnFilePageStyle") {}
CQuestionPlaceholderPage::CQuestionPlaceholderPage(CDeskhive_FrameWnd* owner)
    : CPlaceholderTabPage(owner, L"Question_Page.xml", L"QuestionPageStyle") {}
CNewsPlaceholderPage::CNewsPlaceholderPage(CDeskhive_FrameWnd* owner)
    : CPlaceholderTabPage(owner, L"News_Page.xml", L"NewsPageStyle") {}
CSoftDownLoadPlaceholderPage::CSoftDownLoadPlaceholderPage(CDeskhive_FrameWnd* owner)
    : CPlaceholderTabPage(owner, L"SoftDowLoad_Page_Tab.xml", L"Downloaddisablelayout") {}
