#pragma once
// OLE's drag-and-drop vocabulary: drop effects, and the registered clipboard formats that name a
// program's private kinds of data.

#include <string>

#include "win32/types.h"

using DROPEFFECT = DWORD;
using CLIPFORMAT = WORD;
#define DROPEFFECT_NONE 0u
#define DROPEFFECT_COPY 1u
#define DROPEFFECT_MOVE 2u
#define DROPEFFECT_LINK 4u
#define DROPEFFECT_SCROLL 0x80000000u

// A format number in 0xC000..0xFFFF for a name; the same name (in any case) gives the same
// number for the life of the process. 0 for an empty name or when the range is used up.
UINT RegisterClipboardFormatW(LPCWSTR name);
// Copies the name of a registered format (cut to the buffer); 0 for other formats.
int GetClipboardFormatNameW(UINT format, LPWSTR name, int size);

namespace win32 {
// The name of a registered format, empty for other formats.
std::wstring ClipboardFormatName(UINT format);
}  // namespace win32
