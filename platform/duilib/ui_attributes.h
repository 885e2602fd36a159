#pragma once
// Parsing of attribute values in the skin vocabulary.

#include <cwchar>

#include "duilib/ui_defs.h"

namespace DuiLib {

// An attribute's name or value as the SetAttribute chains compare it: in place, without a copy
// at every level of the chain.
class AttributeText {
 public:
  explicit AttributeText(LPCTSTR text) : m_text(text ? text : L"") {}
  // Most names of a chain differ in their first two letters, which are compared here in line.
  bool operator==(LPCTSTR other) const {
    if (m_text[0] != other[0]) return false;
    if (m_text[0] == L'\0') return true;
    if (m_text[1] != other[1]) return false;
    return m_text[1] == L'\0' || std::wcscmp(m_text + 2, other + 2) == 0;
  }
  bool Contains(LPCTSTR part) const { return std::wcsstr(m_text, part) != nullptr; }

 private:
  LPCTSTR m_text;
};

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
