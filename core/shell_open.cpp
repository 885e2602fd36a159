// Opening a path with the shell.

#include "core/general_helpers.h"
#include "win32/shell.h"
#include "win32/winuser.h"

void ShellOpen(const CString& path) { ShellExecuteW(nullptr, L"open", path, nullptr, nullptr, SW_SHOWNORMAL); }
