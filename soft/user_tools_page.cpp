// The own-software page's user tools panel: made on the first click of "usertool", slid out and
// in from that button's corner, slid in by a press outside it, and closed with the page.

#include "shell/shell_globals.h"
#include "soft/own_soft_tab_page.h"
#include "soft/user_tool_dlg.h"

namespace {

// Where the panel's bottom-right corner goes, in the main window's client co-ordinates. The tools
// button sits at the top of the page, so the panel opens below it: its top-left at the button's
// bottom-left.
POINT PanelCorner(DuiLib::CPaintManagerUI* manager, const CUserToolDlg& panel) {
  DuiLib::CControlUI* button = manager ? manager->FindControl(L"usertool") : nullptr;
  if (!button) return POINT{panel.GetWidth(), panel.GetHeight()};
  return POINT{button->GetPos().left + panel.GetWidth(), button->GetPos().bottom + panel.GetHeight()};
}

}  // namespace

void COwnSoft_TabPage::OpenUserTools() {
  if (!m_pUserToolDlg) {
    m_pUserToolDlg = new CUserToolDlg;
    if (!m_pUserToolDlg->Create(GetMainDialogHwnd(), PanelCorner(Manager(), *m_pUserToolDlg))) {
      delete m_pUserToolDlg;  // no window, so no final message either
      m_pUserToolDlg = nullptr;
      return;
    }
  }
  m_pUserToolDlg->StartSlide(PanelCorner(Manager(), *m_pUserToolDlg));
}

void COwnSoft_TabPage::CloseUserToolDlg() {
  if (m_pUserToolDlg && m_pUserToolDlg->TryClose()) m_pUserToolDlg = nullptr;  // its window deletes it
}

void COwnSoft_TabPage::SlideUserToolsOut() {
  if (m_pUserToolDlg && m_pUserToolDlg->IsShown()) m_pUserToolDlg->StartSlide();
}

void COwnSoft_TabPage::CheckUserToolsSlideOut(POINT client) {
  if (!m_pUserToolDlg) return;
  POINT screen = client;
  if (HWND host = GetMainDialogHwnd()) ::ClientToScreen(host, &screen);
  m_pUserToolDlg->CheckSlideOut(screen);
}

void COwnSoft_TabPage::DestroyUserToolDlg() {
  if (!m_pUserToolDlg) return;
  m_pUserToolDlg->StopDownloads();
  if (HWND panel = m_pUserToolDlg->GetHWND(); panel && ::IsWindow(panel))
    ::DestroyWindow(panel);  // its final message deletes it
  else delete m_pUserToolDlg;
  m_pUserToolDlg = nullptr;
}
