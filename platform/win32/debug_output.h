#pragma once
// OutputDebugStringW: trace text for a debugger. There is no debugger channel here: the text goes
// to standard error when the environment variable QX_DEBUG_OUTPUT is set, and nowhere otherwise.

#include "win32/types.h"

void OutputDebugStringW(LPCWSTR text);
