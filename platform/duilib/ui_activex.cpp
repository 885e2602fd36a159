/*
 * Hosts a native browser view inside a skin control and creates it late. Navigate records the
 * address in m_sUrl; CreateView, reached from Navigate, SetPos or the timer started in DoPaint,
 * makes the view and loads that address. Once the view exists, position and visibility changes are
 * passed on to it. CWebBrowserUI adds a home page, loaded through OnViewCreated when no address
 * was set.
 */
#include "duilib/ui_activex.h"

#include <cwchar>

#include "duilib/ui_attributes.h"
#include "duilib/ui_manager.h"
#include "duilib/ui_render.h"

namespace DuiLib {

CActiveXUI::CActiveXUI() = default;

CActiveXUI::~CActiveXUI() { m_view.reset(); }

LPCTSTR CActiveXUI::GetClass() const { return L"ActiveXUI"; }

LPVOID CActiveXUI::GetInterface(LPCTSTR name) {
  if (name && std::wcscmp(name, DUI_CTR_ACTIVEX) == 0) return this;
  return CControlUI::GetInterface(name);
}

CDuiString CActiveXUI::NormalizeUrl(LPCTSTR url) {
  CDuiString u(url);
  u.Trim();
  if (u.IsEmpty()) return CDuiString();
  bool isPath = u[0] == L'/' || u[0] == L'\\';
  if (isPath) {
    u.Replace(L'\\', L'/');
    u = L"file://" + u;
  }
  return win32::IsBrowsableUrl(u.str()) ? u : CDuiString();
}

bool CActiveXUI::Navigate(LPCTSTR url) {
  CDuiString target = NormalizeUrl(url);
  if (target.IsEmpty()) {
    if (m_pManager) m_pManager->LogSkinProblem(L"address refused by the web browser", url, GetName());
    return false;
  }
  m_sUrl = target;
  if (m_view) m_view->Navigate(m_sUrl.str());
  else CreateView();  // loads the address once the view exists
  // True means the address was accepted, not loaded. If no view could be made yet, m_sUrl keeps it
  // for a later CreateView.
  return true;
}

CDuiString CActiveXUI::GetLocationURL() const {
  if (m_view) {
    std::wstring current = m_view->CurrentUrl();
    // Until the view reports a real page, the requested address is the better answer.
    if (!current.empty() && current != L"about:blank") return CDuiString(current);
  }
  return m_sUrl;
}

CDuiString CActiveXUI::GetDocumentText() const { return m_view ? CDuiString(m_view->DocumentText()) : CDuiString(); }

bool CActiveXUI::CreateView() {
  if (m_view) return true;
  win32::Graphics* g = win32::GetGraphics();
  if (!g || !m_pManager || !m_pManager->GetPaintWindow()) return false;
  m_view = g->CreateBrowserView(m_pManager->GetPaintWindow(), win32::BrowserView::Callbacks{});
  if (!m_view) return false;
  // Position and visibility may have been set before the view existed, so it has to catch up here.
  m_view->SetGeometry(m_rcItem);
  m_view->Show(IsVisible());
  if (!m_sUrl.IsEmpty()) m_view->Navigate(m_sUrl.str());
  m_pManager->SendNotify(this, DUI_MSGTYPE_SHOWACTIVEX, 0, 0, false);
  OnViewCreated();
  return true;
}

void CActiveXUI::SetPos(RECT rc, bool needInvalidate) {
  // Goes first because it updates m_rcItem, which the tests and the view's geometry below depend
  // on.
  CControlUI::SetPos(rc, needInvalidate);
  // A delayed view is made once the window has painted (see DoPaint), so starting the web
  // engine never holds up the window's first picture.
  if (!m_view && !m_bDelayCreate && IsVisible() && !IsRectEmpty(&m_rcItem)) CreateView();
  if (m_view) m_view->SetGeometry(m_rcItem);
}

void CActiveXUI::SetVisible(bool visible) {
  CControlUI::SetVisible(visible);
  if (m_view) m_view->Show(IsVisible());
}

void CActiveXUI::SetInternVisible(bool visible) {
  CControlUI::SetInternVisible(visible);
  if (m_view) m_view->Show(IsVisible());
}

void CActiveXUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  // Compared before the base call, which takes over the new manager and would hide the change.
  if (manager != m_pManager) m_view.reset();  // the view belongs to the old window
  CControlUI::SetManager(manager, parent, init);
}

void CActiveXUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
  CDuiString n(name);
  if (n == L"clsid") m_sClsid = value;
  else if (n == L"modulename") m_sModuleName = value;
  else if (n == L"delaycreate") SetDelayCreate(ParseBool(value));
  else CControlUI::SetAttribute(name, value);
}

void CActiveXUI::DoPaint(HDC hDC, const RECT& rcPaint) {
  if (m_view) return;  // the native view shows itself
  CControlUI::DoPaint(hDC, rcPaint);
  // Each paint without a view sets the timer again, so a failed or skipped creation gets another
  // chance at the next paint.
  if (m_bDelayCreate && m_pManager && !IsRectEmpty(&m_rcItem)) m_pManager->SetTimer(this, kCreateViewTimer, 10);
}

void CActiveXUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_TIMER && event.wParam == kCreateViewTimer) {
    // Stopped at once to make it a single shot; a control hidden at this moment gets no view.
    if (m_pManager) m_pManager->KillTimer(this, kCreateViewTimer);
    if (IsVisible()) CreateView();
    return;
  }
  CControlUI::DoEvent(event);
}

LPCTSTR CWebBrowserUI::GetClass() const { return L"WebBrowserUI"; }

LPVOID CWebBrowserUI::GetInterface(LPCTSTR name) {
  if (name && std::wcscmp(name, DUI_CTR_WEBBROWSER) == 0) return this;
  return CActiveXUI::GetInterface(name);
}

void CWebBrowserUI::NavigateHomePage() {
  if (!m_sHomePage.IsEmpty()) Navigate(m_sHomePage);
}

void CWebBrowserUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
  CDuiString n(name);
  if (n == L"homepage") SetHomePage(value);
  else if (n == L"autonavi") m_bAutoNavigate = ParseBool(value);
  else CActiveXUI::SetAttribute(name, value);
}

void CWebBrowserUI::OnViewCreated() {
  // An address set earlier takes precedence over the home page. m_view is already set here, so
  // Navigate loads directly and does not enter CreateView again.
  if (m_bAutoNavigate && m_sUrl.IsEmpty()) NavigateHomePage();
}

}  // namespace DuiLib
