#pragma once
// A tab page of the main frame that builds its own skin with the page-state overlay and shows the
// "not built yet" state. Pages whose own behaviour is not built yet derive from it.

#include "shell/tab_page_base.h"

class CPlaceholderTabPage : public CTabPageBase {
 public:
  CPlaceholderTabPage(CDeskhive_FrameWnd* owner, LPCTSTR skinFile, LPCTSTR pageStyleName);
  void LoadPage() override;
  void RefreshPage() override { LoadPage(); }
  void OnNotify(DuiLib::TNotifyUI& msg) override;
  CString GetPageStyleName() override { return m_styleName; }

 private:
  CString m_styleName;
};
