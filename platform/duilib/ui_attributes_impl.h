/*
 * Splits a list of name and quoted value pairs in one pass, handing each pair to the visitor as
 * soon as its closing quote is found.
 */
#pragma once
#include <cwctype>

namespace DuiLib {

template <class Visit>
bool ForEachAttribute(LPCTSTR list, Visit visit) {
  if (!list) return true;
  const wchar_t* p = list;
  for (;;) {
    while (*p && std::iswspace(*p)) ++p;
    if (!*p) return true;
    const wchar_t* nameStart = p;
    while (*p && *p != L'=' && !std::iswspace(*p)) ++p;
    CDuiString name(nameStart, static_cast<int>(p - nameStart));
    while (*p && std::iswspace(*p)) ++p;
    if (*p != L'=') return false;
    ++p;
    while (*p && std::iswspace(*p)) ++p;
    // The quote that opens a value also ends it, so the other kind can stand inside.
    wchar_t quote = *p;
    if (quote != L'\'' && quote != L'"') return false;
    ++p;
    const wchar_t* valueStart = p;
    while (*p && *p != quote) ++p;
    if (!*p) return false;
    CDuiString value(valueStart, static_cast<int>(p - valueStart));
    ++p;
    visit(name, value);
  }
}

}  // namespace DuiLib
