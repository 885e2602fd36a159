/*
 * Shows the system message box with a title taken from the application's name or else the
 * executable's, owned by the main window if that still exists.
 */
#include "mfc/afxmsgbox.h"

#include <string>

#include "mfc/afxwin.h"
#include "win32/files.h"

namespace {

// The application's name, or the program file's name without its extension.
std::wstring ProgramTitle() {
  if (CWinApp* app = AfxGetApp(); app && !app->m_strAppName.IsEmpty()) return app->m_strAppName.GetString();
  wchar_t path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name(path, n);
  size_t slash = name.find_last_of(L"/\\");
  if (slash != std::wstring::npos) name.erase(0, slash + 1);
  size_t dot = name.rfind(L'.');
  // A dot in first place is kept, so a name like ".tool" does not become empty.
  if (dot != std::wstring::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace

int AfxMessageBox(LPCWSTR text, UINT type, UINT) {
  HWND owner = nullptr;
  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd && IsWindow(app->m_pMainWnd->GetSafeHwnd()))
    owner = app->m_pMainWnd->GetSafeHwnd();
  std::wstring title = ProgramTitle();
  // Null text is shown as an empty message.
  return MessageBoxW(owner, text ? text : L"", title.c_str(), type);
}
