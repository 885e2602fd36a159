#pragma once
// CNews_TabPage: the news tab ("新闻资讯"): "全部" and one tab per first-level category of the
// desktop's programs, twelve news a page with a page bar, on the list-page machinery (type 3).

#include "pages/list_page_opr.h"
#include "shell/tab_page_base.h"

class CNews_TabPage : public CTabPageBase {
 public:
  explicit CNews_TabPage(CDeskhive_FrameWnd* owner);
  ~CNews_TabPage() override;

  void OnServerResponse(CRequestInfo* info) override;
  void RefreshPage() override;
  void LoadPage() override;
  void OnNotify(DuiLib::TNotifyUI& msg) override;
  void ShowLoadResult(bool ok) override;
  LRESULT OnMouseMove(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  CString GetPageStyleName() override { return L"NewsPageStyle"; }

  CListPageOpr& GetOperator() { return m_opr; }

 private:
  CListPageOpr m_opr;
};
