// The IWebBrowser2 face of CActiveXUI and the document it gives.
#include <memory>

#include "duilib/ui_activex.h"
#include "win32/codepage.h"

namespace DuiLib {
namespace {

// The document as it stood when it was asked for: an IDispatch that also answers
// IPersistStreamInit, whose Save writes the text as UTF-8.
class Document final : public IDispatch, public IPersistStreamInit {
 public:
  explicit Document(const std::wstring& text) : utf8_(win32::WideToUtf8(text)) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Both bases bring their own IUnknown, so the cast decides which one the caller gets. IUnknown
    // goes through IDispatch each time, which keeps the object's identity the same however it is
    // asked.
    if (iid == IID_IUnknown || iid == IID_IDispatch) *out = static_cast<IDispatch*>(this);
    else if (iid == IID_IPersistStreamInit) *out = static_cast<IPersistStreamInit*>(this);
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT Save(IStream* stream, BOOL) override {
    if (!stream) return E_POINTER;
    ULONG written = 0;
    // The bytes go out without a terminating zero, and the stream's own result is the result of
    // Save.
    return stream->Write(utf8_.data(), static_cast<ULONG>(utf8_.size()), &written);
  }

 private:
  std::string utf8_;
  // Starts at one for whoever made the object; get_Document passes that reference on to its caller
  // without another AddRef.
  ULONG refs_ = 1;
};

class Browser : public ComRefCounted<IWebBrowser2> {
 public:
  explicit Browser(std::weak_ptr<CActiveXUI*> control) : control_(std::move(control)) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == IID_IDispatch) && !(iid == IID_IWebBrowser2)) return E_NOINTERFACE;
    *out = static_cast<IWebBrowser2*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT Navigate(BSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override {
    CActiveXUI* control = Control();
    if (!control) return E_FAIL;
    if (!url) return E_INVALIDARG;
    // An address the control refuses is reported as a bad argument, while E_FAIL above means the
    // control is gone.
    return control->Navigate(url) ? S_OK : E_INVALIDARG;
  }
  HRESULT get_LocationURL(BSTR* url) override {
    if (!url) return E_POINTER;
    CActiveXUI* control = Control();
    *url = control ? SysAllocString(control->GetLocationURL()) : nullptr;
    return control ? S_OK : E_FAIL;
  }
  HRESULT get_Document(IDispatch** document) override {
    if (!document) return E_POINTER;
    *document = nullptr;
    CActiveXUI* control = Control();
    if (!control) return E_FAIL;
    *document = static_cast<IDispatch*>(new Document(control->GetDocumentText().str()));
    return S_OK;
  }

 private:
  // The control holds the shared pointer as m_self, so the weak one expires with it and the
  // methods above then fail with E_FAIL.
  CActiveXUI* Control() const {
    auto alive = control_.lock();
    return alive ? *alive : nullptr;
  }
  std::weak_ptr<CActiveXUI*> control_;  // the face outlives the control harmlessly
};

}  // namespace

bool CActiveXUI::GetControl(const IID& iid, LPVOID* ppRet) {
  if (!ppRet) return false;
  *ppRet = nullptr;
  if (!(iid == IID_IWebBrowser2) && !(iid == IID_IDispatch) && !(iid == IID_IUnknown)) return false;
  auto* browser = new Browser(m_self);
  HRESULT hr = browser->QueryInterface(iid, ppRet);
  // Creation gave one reference and a successful QueryInterface a second; this drops the first, so
  // the caller holds the only one, and a failed query would free the object here.
  browser->Release();
  return SUCCEEDED(hr);
}

}  // namespace DuiLib
