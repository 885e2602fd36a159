#pragma once
// The ActiveX host control and the web browser it carries (tags "ActiveX" and "WebBrowser").
// Every ActiveX control of the skins is a web browser: a native web view of the window system
// lies over the control's rectangle and is shown and hidden with the control. It loads http(s)
// and file addresses only; a local path (with '/' or '\\' separators) is loaded as a file
// address. Without a window system the control keeps the address it was asked to show.
//
// Skin attributes: clsid, modulename, delaycreate (kept for the skin's sake), and for
// WebBrowser homepage (loaded when the view is created) and autonavi. GetControl gives the
// IWebBrowser2 face of ui_activex_com.h.

#include <memory>

#include "duilib/ui_activex_com.h"
#include "duilib/ui_control.h"
#include "win32/canvas.h"

namespace DuiLib {

class CActiveXUI : public CControlUI {
 public:
  CActiveXUI();
  ~CActiveXUI() override;
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR name) override;

  // Starts showing `url`; false (and nothing changes) when it is not an address the view loads.
  bool Navigate(LPCTSTR url);
  // The address shown now (the one asked for while it loads, or before the view exists).
  CDuiString GetLocationURL() const;
  // The current document's text as it stood when its last load finished.
  CDuiString GetDocumentText() const;
  bool HasNativeView() const { return m_view != nullptr; }
  // The browser as COM sees it (IID_IWebBrowser2, IID_IDispatch or IID_IUnknown); the caller
  // releases it. It fails harmlessly once the control is gone.
  bool GetControl(const IID& iid, LPVOID* ppRet);

  LPCTSTR GetClsid() const { return m_sClsid; }
  LPCTSTR GetModuleName() const { return m_sModuleName; }
  bool IsDelayCreate() const { return m_bDelayCreate; }
  void SetDelayCreate(bool delay) { m_bDelayCreate = delay; }

  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;
  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  void SetAttribute(LPCTSTR name, LPCTSTR value) override;
  void DoPaint(HDC hDC, const RECT& rcPaint) override;
  void DoEvent(TEventUI& event) override;

 protected:
  // The address `url` stands for (a path becomes a file address), or empty when refused.
  static CDuiString NormalizeUrl(LPCTSTR url);
  bool CreateView();
  virtual void OnViewCreated() {}

  std::unique_ptr<win32::BrowserView> m_view;
  std::shared_ptr<CActiveXUI*> m_self = std::make_shared<CActiveXUI*>(this);  // for the COM faces
  CDuiString m_sUrl;                                                          // the last address asked for
  CDuiString m_sClsid;
  CDuiString m_sModuleName;
  bool m_bDelayCreate = true;
  static constexpr UINT kCreateViewTimer = 0x7A11;  // private: makes a delayed view after the first paint
};

class CWebBrowserUI : public CActiveXUI {
 public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR name) override;
  LPCTSTR GetHomePage() const { return m_sHomePage; }
  void SetHomePage(LPCTSTR url) { m_sHomePage = url; }
  void NavigateHomePage();
  void SetAttribute(LPCTSTR name, LPCTSTR value) override;

 protected:
  void OnViewCreated() override;

 private:
  CDuiString m_sHomePage;
  bool m_bAutoNavigate = true;
};

}  // namespace DuiLib
