#pragma once
// The five tab pages of the main frame as the shell makes them: each builds its own skin with the
// page-state overlay and shows the "not built yet" state. The pages' own behaviour (desktop,
// cloud files, Q&A, news, downloads) replaces these classes as it is built, through the page
// factories of shell_peers.h.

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

// The desktop page itself (soft/) comes through the page factory; this one stands in without it.
class COwnSoftPlaceholderPage : public CPlaceholderTabPage {
 public:
  explicit COwnSoftPlaceholderPage(CDeskhive_FrameWnd* owner);
};
using COwnSoft_TabPage = COwnSoftPlaceholderPage;

class CUserFile_TabPage : public CPlaceholderTabPage {
 public:
  explicit CUserFile_TabPage(CDeskhive_FrameWnd* owner);
};

class CQuestion_TabPage : public CPlaceholderTabPage {
 public:
  explicit CQuestion_TabPage(CDeskhive_FrameWnd* owner);
};

class CNews_TabPage : public CPlaceholderTabPage {
 public:
  explicit CNews_TabPage(CDeskhive_FrameWnd* owner);
};

class CSoftDownLoad_TabPage : public CPlaceholderTabPage {
 public:
  explicit CSoftDownLoad_TabPage(CDeskhive_FrameWnd* owner);
};
