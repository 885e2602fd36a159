#pragma once
// CNews_TabPage: the news tab ("新闻资讯"): "全部" and one tab per first-level category of the
// desktop's programs, twelve news a page with a page bar, on the list-page machinery (type 3).

#include "pages/list_tab_page.h"

class CNews_TabPage : public CListTabPage {
 public:
  explicit CNews_TabPage(CDeskhive_FrameWnd* owner);
  void OnNotify(DuiLib::TNotifyUI& msg) override;

 protected:
  bool TakeAnswer(CRequestInfo* info) override { return m_opr.GetPools().OnAnswer(info); }
  bool AllLoaded() const override;
};
