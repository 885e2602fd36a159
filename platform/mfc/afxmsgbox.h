#pragma once
// The framework's message box: the system box with the program's title, owned by the main window.

#include "win32/shellapi.h"
#include "win32/types.h"

int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT helpId = 0);
