/*
 * Holds three helpers for list pages: building a skin into the page, reading a page number from a
 * control, and switching between the content and failed states.
 */
#include "pages/list_page_common.h"

#include <cwchar>

#include "shell/frame_wnd.h"
#include "shell/tab_page_base.h"

void BuildListPageSkin(CTabPageBase* page, CDeskhive_FrameWnd* owner, LPCTSTR skinFile) {
  page->m_pOwner = owner;
  DuiLib::CPaintManagerUI* manager = owner ? &owner->GetPaintManager() : nullptr;
  CTabPageCallbackEx callback(page, manager);
  DuiLib::CDialogBuilder builder;
  if (DuiLib::CControlUI* content = builder.Create(skinFile, nullptr, &callback, manager)) page->Add(content);
}

// The whole trimmed text must be a number from 1 to 1000000: "12" gives 12, while "12a", "0" and
// "-3" give 0. An overflowing number is clamped by wcstol and fails the upper limit.
int NumberIn(DuiLib::CControlUI* control) {
  if (!control) return 0;
  CString text = control->GetText();
  text.Trim();
  if (text.IsEmpty()) return 0;
  wchar_t* end = nullptr;
  long value = std::wcstol(text.GetString(), &end, 10);
  if (!end || *end != L'\0' || value < 1 || value > 1000000) return 0;
  return static_cast<int>(value);
}

void ShowListPageLoadResult(CTabPageBase* page, LPCTSTR styleName, bool ok) {
  DuiLib::CControlUI* overlay = page->FindSubControl(styleName);
  if (ok) {
    CTabPageBase::SetPageStyle(page, kPageContent, 0, CString());
    if (overlay) overlay->SetVisible(false);
  } else {
    if (overlay) overlay->SetVisible(true);
    CTabPageBase::SetPageStyle(page, kPageFailed, 0, CString());
  }
}
