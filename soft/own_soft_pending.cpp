// Desktop operations whose own parts are not built yet: the user tools panel. Each is called where the page needs
// it and does nothing here but note the call in the run log.

#include "core/settings.h"
#include "soft/own_soft_tab_page.h"

namespace {

constexpr UINT kPendingLogCode = 311;

void NotBuiltYet(const wchar_t* operation) { WriteRunLog(CString(L"桌面操作尚未提供: ") + operation, kPendingLogCode); }

}  // namespace

void COwnSoft_TabPage::OpenUserTools() { NotBuiltYet(L"OpenUserTools"); }
void COwnSoft_TabPage::CloseUserToolDlg() {}
void COwnSoft_TabPage::SlideUserToolsOut() {}
