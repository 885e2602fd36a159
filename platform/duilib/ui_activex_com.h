#pragma once
// The COM face of the web-browser control, for code that reaches the browser the ActiveX way:
// CActiveXUI::GetControl(IID_IWebBrowser2, ...) gives an IWebBrowser2 (Navigate,
// get_LocationURL, get_Document); the document answers IPersistStreamInit, whose Save writes
// the document's text (UTF-8) into a stream, such as one CreateStreamOnHGlobal makes.
// Every object is counted: the caller releases what it was given.

#include "msxml/comutil.h"
#include "win32/shellapi.h"

class IDispatch : public IUnknown {
 public:
  static const IID& Iid();
};

class IStream : public IUnknown {
 public:
  static const IID& Iid();
  virtual HRESULT Read(void* buffer, ULONG bytes, ULONG* read) = 0;
  virtual HRESULT Write(const void* buffer, ULONG bytes, ULONG* written) = 0;
};

class IPersistStreamInit : public IUnknown {
 public:
  static const IID& Iid();
  virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
};

class IWebBrowser2 : public IDispatch {
 public:
  static const IID& Iid();
  // flags, target frame, post data and headers are accepted and not used.
  virtual HRESULT Navigate(BSTR url, VARIANT* flags, VARIANT* targetFrameName, VARIANT* postData, VARIANT* headers) = 0;
  virtual HRESULT get_LocationURL(BSTR* url) = 0;  // the caller frees it with SysFreeString
  virtual HRESULT get_Document(IDispatch** document) = 0;
};

extern const IID IID_IDispatch;
extern const IID IID_IStream;
extern const IID IID_IPersistStreamInit;
extern const IID IID_IWebBrowser2;

// A stream over global memory: `global` null starts an empty one that grows as it is written;
// GetHGlobalFromStream gives a block holding what was written, followed by a zero byte.
HRESULT CreateStreamOnHGlobal(HGLOBAL global, BOOL deleteOnRelease, IStream** stream);
HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* global);
