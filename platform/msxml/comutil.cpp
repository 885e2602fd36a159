#include "msxml/comutil.h"

#include <cwchar>
#include <mutex>
#include <set>

#include "win32/codepage.h"

namespace {
// BSTRs handed out, so that freeing a foreign pointer does nothing.
std::mutex& BstrLock() {
  static auto* m = new std::mutex;
  return *m;
}
std::set<wchar_t*>& LiveBstrs() {
  static auto* s = new std::set<wchar_t*>;
  return *s;
}
}  // namespace

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

BSTR SysAllocString(const wchar_t* text) {
  return SysAllocStringLen(text, text ? static_cast<UINT>(std::wcslen(text)) : 0);
}

BSTR SysAllocStringLen(const wchar_t* text, UINT length) {
  auto* s = new wchar_t[length + 1];
  if (text) std::wmemcpy(s, text, length);
  else std::wmemset(s, L'\0', length);
  s[length] = L'\0';
  std::lock_guard<std::mutex> lock(BstrLock());
  LiveBstrs().insert(s);
  return s;
}

void SysFreeString(BSTR text) {
  if (!text) return;
  {
    std::lock_guard<std::mutex> lock(BstrLock());
    if (!LiveBstrs().erase(text)) return;
  }
  delete[] text;
}

UINT SysStringLen(BSTR text) { return text ? static_cast<UINT>(std::wcslen(text)) : 0; }

HRESULT CoInitialize(LPVOID) { return S_OK; }
void CoUninitialize() {}
HRESULT OleRun(IUnknown* object) { return object ? S_OK : E_POINTER; }

_bstr_t::_bstr_t(const char* ansi) : s_(ansi ? win32::AnsiToWide(ansi) : std::wstring()) {}

std::wstring VariantText(const VARIANT& v) {
  switch (v.vt) {
    case VT_BSTR: return v.bstrText;
    case VT_I4: return std::to_wstring(v.lVal);
    case VT_BOOL: return v.boolVal ? L"true" : L"false";
    default: return L"";
  }
}

void _com_issue_error(HRESULT hr) { throw _com_error(hr); }
void _com_issue_errorex(HRESULT hr, const wchar_t* description) {
  throw _com_error(hr, description ? description : L"");
}
