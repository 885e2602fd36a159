#pragma once
// The COM pieces the XML DOM is used through: interfaces with reference counts, class ids made
// from a program id, BSTR texts, the _bstr_t/_variant_t wrappers, _com_error and _com_ptr_t.

#include <atomic>
#include <cstring>
#include <string>
#include <utility>

#include "win32/guid.h"
#include "win32/types.h"

using CLSID = GUID;
using IID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_ALL 0x17
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define CO_E_CLASSSTRING ((HRESULT)0x800401F3)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154)
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005)

using BSTR = wchar_t*;
using VARIANT_BOOL = short;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

BSTR SysAllocString(const wchar_t* text);
BSTR SysAllocStringLen(const wchar_t* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

class IUnknown {
 public:
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};
extern const IID IID_IUnknown;

// An object answering one COM interface that frees itself when its last reference is
// released. It starts with one reference, the creator's; the count may be moved from any thread.
template <class Interface>
class ComRefCounted : public Interface {
 public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
HRESULT CLSIDFromProgID(LPCWSTR progId, CLSID* out);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);
HRESULT OleRun(IUnknown* object);

// An owned wide text.
class _bstr_t {
 public:
  _bstr_t() = default;
  _bstr_t(const wchar_t* text) : s_(text ? text : L"") {}  // NOLINT
  _bstr_t(const char* ansi);                               // NOLINT
  _bstr_t(const std::wstring& text) : s_(text) {}          // NOLINT
  _bstr_t(BSTR text, bool copy) : s_(text ? text : L"") {  // takes or copies a BSTR
    if (!copy) SysFreeString(text);
  }
  operator const wchar_t*() const { return s_.c_str(); }  // NOLINT
  const wchar_t* GetBSTR() const { return s_.c_str(); }
  unsigned int length() const { return static_cast<unsigned int>(s_.size()); }
  const std::wstring& str() const { return s_; }
  bool operator==(const _bstr_t& o) const { return s_ == o.s_; }
  bool operator!=(const _bstr_t& o) const { return s_ != o.s_; }

 private:
  std::wstring s_;
};

#define VT_EMPTY 0
#define VT_I4 3
#define VT_BSTR 8
#define VT_BOOL 11
using VARTYPE = unsigned short;

struct VARIANT {
  VARTYPE vt = VT_EMPTY;
  LONG lVal = 0;
  VARIANT_BOOL boolVal = VARIANT_FALSE;
  std::wstring bstrText;  // the text of a VT_BSTR
};

// The value of a VARIANT as text (numbers and truth values as the DOM writes them).
std::wstring VariantText(const VARIANT& value);

// A value of one of the kinds the DOM takes: empty, a number, a truth value or a text.
class _variant_t : public VARIANT {
 public:
  _variant_t() = default;
  _variant_t(const wchar_t* text) { SetText(text ? text : L""); }  // NOLINT
  _variant_t(const _bstr_t& text) { SetText(text.str()); }         // NOLINT
  _variant_t(const std::wstring& text) { SetText(text); }          // NOLINT
  _variant_t(long value) {
    vt = VT_I4;
    lVal = static_cast<LONG>(value);
  }  // NOLINT
  _variant_t(int value) {
    vt = VT_I4;
    lVal = value;
  }  // NOLINT
  _variant_t(bool value) {
    vt = VT_BOOL;
    boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  }  // NOLINT
  std::wstring AsText() const { return VariantText(*this); }

 private:
  void SetText(std::wstring text) {
    vt = VT_BSTR;
    bstrText = std::move(text);
  }
};

// The error a DOM call raises when it fails.
class _com_error {
 public:
  explicit _com_error(HRESULT hr, std::wstring description = L"") : hr_(hr), description_(std::move(description)) {}
  HRESULT Error() const { return hr_; }
  _bstr_t Description() const { return _bstr_t(description_); }
  const wchar_t* ErrorMessage() const { return description_.c_str(); }

 private:
  HRESULT hr_;
  std::wstring description_;
};

[[noreturn]] void _com_issue_error(HRESULT hr);
[[noreturn]] void _com_issue_errorex(HRESULT hr, const wchar_t* description);

// A counted reference to an interface.
template <class I>
class _com_ptr_t {
 public:
  _com_ptr_t() = default;
  _com_ptr_t(std::nullptr_t) {}  // NOLINT
  explicit _com_ptr_t(I* p, bool addRef = true) : p_(p) {
    if (p_ && addRef) p_->AddRef();
  }
  _com_ptr_t(const _com_ptr_t& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  _com_ptr_t(_com_ptr_t&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class J>
  _com_ptr_t(const _com_ptr_t<J>& o) {  // NOLINT: a query for this interface, as #import does
    if (o) o->QueryInterface(I::Iid(), reinterpret_cast<void**>(&p_));
  }
  _com_ptr_t& operator=(_com_ptr_t o) {
    std::swap(p_, o.p_);
    return *this;
  }
  ~_com_ptr_t() {
    if (p_) p_->Release();
  }
  HRESULT CreateInstance(LPCWSTR progId, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) {
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(progId, &clsid);
    if (FAILED(hr)) return hr;
    Release();
    return CoCreateInstance(clsid, outer, context, I::Iid(), reinterpret_cast<void**>(&p_));
  }
  void Attach(I* p) {
    Release();
    p_ = p;
  }
  I* Detach() { return std::exchange(p_, nullptr); }
  void Release() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  I* operator->() const {
    if (!p_) _com_issue_error(E_POINTER);
    return p_;
  }
  I* GetInterfacePtr() const { return p_; }
  operator I*() const { return p_; }  // NOLINT
  explicit operator bool() const { return p_ != nullptr; }
  I** operator&() {  // NOLINT: for out parameters, as in COM
    Release();
    return &p_;
  }

 private:
  I* p_ = nullptr;
};
