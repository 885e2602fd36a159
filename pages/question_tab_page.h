#pragma once
// CQuestion_TabPage: the Q&A tab ("常见问题"): one tab per second-level catalogue category, the
// category's FAQ types on the left, twelve questions a page whose answers open in the row, and a
// search over the category's questions; on the list-page machinery (type 2).

#include "pages/list_tab_page.h"

class CQuestion_TabPage : public CListTabPage {
 public:
  explicit CQuestion_TabPage(CDeskhive_FrameWnd* owner);
  void OnNotify(DuiLib::TNotifyUI& msg) override;
  void ShowLoadResult(bool ok) override;

  // Return in the host window.
  void Search() { m_opr.Search(); }

 protected:
  bool TakeAnswer(CRequestInfo* info) override;
  bool AllLoaded() const override;
};
