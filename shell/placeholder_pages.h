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

class COwnSoft_TabPage : public CPlaceholderTabPage {
 public:
  explicit COwnSoft_TabPage(CDeskhive_FrameWnd* owner);
};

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
