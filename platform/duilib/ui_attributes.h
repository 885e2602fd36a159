#pragma once
// Parsing of attribute values in the skin vocabulary.

#include "duilib/ui_defs.h"

namespace DuiLib {

// "l,t,r,b" (missing parts are 0)
RECT ParseRect(LPCTSTR value);
// "cx,cy"
SIZE ParseSize(LPCTSTR value);
// "#AARRGGBB", "#RRGGBB" (opaque), "0xAARRGGBB"; 0 when unreadable
DWORD ParseColor(LPCTSTR value);
bool ParseBool(LPCTSTR value);
int ParseInt(LPCTSTR value);

// Walks an attribute list such as  file='a.png' source='0,0,10,10' hole="true"  pair by pair.
// Values may be quoted with ' or ". Returns false on a malformed list (what was read stays).
template <class Visit>
bool ForEachAttribute(LPCTSTR list, Visit visit);

}  // namespace DuiLib

#include "duilib/ui_attributes_impl.h"
