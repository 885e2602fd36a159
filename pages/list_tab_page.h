#pragma once
// CListTabPage: what the news page and the Q&A page do alike on the list-page machinery: their
// skin with the page-state overlay, loading in two steps (the first data of every category, then
// the tab bar), redrawing the current tab as answers come, the failed state for an answer that
// could not be used, and the mouse moves that show the rows' arrows.

#include "pages/list_page_opr.h"
#include "shell/tab_page_base.h"

class CListTabPage : public CTabPageBase {
 public:
  ~CListTabPage() override;

  void OnServerResponse(CRequestInfo* info) override;
  void RefreshPage() override;
  void LoadPage() override;
  void ShowLoadResult(bool ok) override;
  LRESULT OnMouseMove(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  CString GetPageStyleName() override { return m_strStyleName; }

  CListPageOpr& GetOperator() { return m_opr; }

 protected:
  CListTabPage(CDeskhive_FrameWnd* owner, int pageType, LPCTSTR skinFile, LPCTSTR styleName);
  // The page's cache takes the answers; false when one of them was no usable answer.
  virtual bool TakeAnswer(CRequestInfo* info) = 0;
  // Every category holds its first data.
  virtual bool AllLoaded() const = 0;
  // The number in the control's text; 0 when it holds none.
  static int NumberIn(DuiLib::CControlUI* control);

  CListPageOpr m_opr;

 private:
  int m_nPageType;
  CString m_strStyleName;
};
