#pragma once
// CQuestion_TabPage: the Q&A tab ("常见问题"): one tab per second-level catalogue category, the
// category's FAQ types on the left, twelve questions a page whose answers open in the row, and a
// search over the category's questions; on the list-page machinery (type 2).

#include "pages/list_page_opr.h"
#include "shell/tab_page_base.h"

class CQuestion_TabPage : public CTabPageBase {
 public:
  explicit CQuestion_TabPage(CDeskhive_FrameWnd* owner);
  ~CQuestion_TabPage() override;

  void OnServerResponse(CRequestInfo* info) override;
  void RefreshPage() override;
  void LoadPage() override;
  void OnNotify(DuiLib::TNotifyUI& msg) override;
  void ShowLoadResult(bool ok) override;
  LRESULT OnMouseMove(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  CString GetPageStyleName() override { return L"QuestionPageStyle"; }

  // Return in the host window.
  void Search() { m_opr.Search(); }
  CListPageOpr& GetOperator() { return m_opr; }

 private:
  CListPageOpr m_opr;
};
