#include "duilib/ui_control.h"

#include "duilib/ui_attributes.h"
#include "duilib/ui_manager.h"
#include "duilib/ui_render.h"

namespace DuiLib {

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
  if (m_pManager) m_pManager->ReapObjects(this);
}

LPCTSTR CControlUI::GetClass() const { return L"ControlUI"; }

LPVOID CControlUI::GetInterface(LPCTSTR name) {
  if (name && std::wcscmp(name, DUI_CTR_CONTROL) == 0) return this;
  return nullptr;
}

bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  m_pManager = manager;
  m_pParent = parent;
  if (init && m_pParent) Init();
}

void CControlUI::SetText(LPCTSTR text) {
  if (m_sText == (text ? text : L"")) return;
  m_sText = text;
  Invalidate();
}

void CControlUI::SetBkColor(DWORD color) {
  if (m_dwBackColor == color) return;
  m_dwBackColor = color;
  Invalidate();
}
void CControlUI::SetBkColor2(DWORD color) {
  m_dwBackColor2 = color;
  Invalidate();
}
void CControlUI::SetBkImage(LPCTSTR image) {
  if (m_sBkImage == (image ? image : L"")) return;
  m_sBkImage = image;
  Invalidate();
}
void CControlUI::SetForeImage(LPCTSTR image) {
  m_sForeImage = image;
  Invalidate();
}
void CControlUI::SetBorderColor(DWORD color) {
  m_dwBorderColor = color;
  Invalidate();
}
void CControlUI::SetFocusBorderColor(DWORD color) {
  m_dwFocusBorderColor = color;
  Invalidate();
}
void CControlUI::SetBorderSize(int size) {
  m_nBorderSize = size;
  Invalidate();
}
void CControlUI::SetBorderRound(SIZE round) {
  m_cxyBorderRound = round;
  Invalidate();
}

void CControlUI::SetPos(RECT rc, bool needInvalidate) {
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  RECT old = m_rcItem;
  m_rcItem = rc;
  m_bUpdateNeeded = false;
  if (!m_pManager || !needInvalidate) return;
  RECT both;
  UnionRect(&both, &old, &m_rcItem);
  m_pManager->Invalidate(both);
}

void CControlUI::SetPadding(RECT padding) {
  m_rcPadding = padding;
  NeedParentUpdate();
}
void CControlUI::SetFixedXY(SIZE xy) {
  m_cXY = xy;
  if (!m_bFloat) NeedParentUpdate();
  else NeedUpdate();
}
void CControlUI::SetFixedWidth(int cx) {
  if (cx < 0) return;
  m_cxyFixed.cx = cx;
  if (!m_bFloat) NeedParentUpdate();
  else NeedUpdate();
}
void CControlUI::SetFixedHeight(int cy) {
  if (cy < 0) return;
  m_cxyFixed.cy = cy;
  if (!m_bFloat) NeedParentUpdate();
  else NeedUpdate();
}
void CControlUI::SetMinWidth(int cx) {
  if (cx < 0) return;
  m_cxyMin.cx = cx;
  NeedParentUpdate();
}
void CControlUI::SetMaxWidth(int cx) {
  if (cx < 0) return;
  m_cxyMax.cx = cx;
  NeedParentUpdate();
}
void CControlUI::SetMinHeight(int cy) {
  if (cy < 0) return;
  m_cxyMin.cy = cy;
  NeedParentUpdate();
}
void CControlUI::SetMaxHeight(int cy) {
  if (cy < 0) return;
  m_cxyMax.cy = cy;
  NeedParentUpdate();
}

void CControlUI::SetVisible(bool visible) {
  if (m_bVisible == visible) return;
  bool wasVisible = IsVisible();
  m_bVisible = visible;
  if (m_bFocused && !visible) m_bFocused = false;
  if (!visible && m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
  if (IsVisible() != wasVisible) NeedParentUpdate();
}

void CControlUI::SetInternVisible(bool visible) {
  m_bInternVisible = visible;
  if (!visible && m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
}

void CControlUI::SetEnabled(bool enable) {
  if (m_bEnabled == enable) return;
  m_bEnabled = enable;
  Invalidate();
}

void CControlUI::SetFocus() {
  if (m_pManager) m_pManager->SetFocus(this);
}

void CControlUI::SetFloat(bool isFloat) {
  if (m_bFloat == isFloat) return;
  m_bFloat = isFloat;
  NeedParentUpdate();
}

CControlUI* CControlUI::FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) {
  if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  if ((flags & UIFIND_HITTEST) && (!m_bMouseEnabled || !PtInRect(&m_rcItem, *static_cast<LPPOINT>(data))))
    return nullptr;
  return proc(this, data);
}

void CControlUI::Invalidate() {
  if (!IsVisible() || !m_pManager) return;
  RECT invalid = m_rcItem;
  // A control shows only inside its parents.
  for (CControlUI* p = m_pParent; p; p = p->GetParent()) {
    RECT parentRect = p->GetPos();
    if (!IntersectRect(&invalid, &invalid, &parentRect)) return;
  }
  m_pManager->Invalidate(invalid);
}

void CControlUI::NeedUpdate() {
  if (!IsVisible()) return;
  m_bUpdateNeeded = true;
  Invalidate();
  if (m_pManager) m_pManager->NeedUpdate();
}

void CControlUI::NeedParentUpdate() {
  if (m_pParent) {
    m_pParent->NeedUpdate();
    m_pParent->Invalidate();
  } else {
    NeedUpdate();
  }
  if (m_pManager) m_pManager->NeedUpdate();
}

void CControlUI::Init() {
  DoInit();
  if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_WINDOWINIT, 0, 0, false);
}

void CControlUI::Event(TEventUI& event) { DoEvent(event); }

void CControlUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
      m_bFocused = true;
      Invalidate();
      return;
    case UIEVENT_KILLFOCUS:
      m_bFocused = false;
      Invalidate();
      return;
    case UIEVENT_TIMER:
      if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_TIMER, event.wParam, event.lParam);
      return;
    case UIEVENT_CONTEXTMENU:
      if (m_bMenuUsed) {
        if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_MENU, event.wParam, event.lParam);
        return;
      }
      break;
    default: break;
  }
  if (m_pParent) m_pParent->DoEvent(event);
}

void CControlUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
  const AttributeText n(name);
  if (n == L"pos") {
    RECT r = ParseRect(value);
    m_rcFloat = r;
    SetFixedXY(SIZE{r.left, r.top});
    SetFixedWidth(r.right - r.left);
    SetFixedHeight(r.bottom - r.top);
  } else if (n == L"padding") SetPadding(ParseRect(value));
  else if (n == L"bkcolor" || n == L"bkcolor1") SetBkColor(ParseColor(value));
  else if (n == L"bkcolor2") SetBkColor2(ParseColor(value));
  else if (n == L"bordercolor") SetBorderColor(ParseColor(value));
  else if (n == L"focusbordercolor") SetFocusBorderColor(ParseColor(value));
  else if (n == L"bordersize") SetBorderSize(ParseInt(value));
  else if (n == L"borderround") SetBorderRound(ParseSize(value));
  else if (n == L"bkimage") SetBkImage(value);
  else if (n == L"foreimage") SetForeImage(value);
  else if (n == L"width") SetFixedWidth(ParseInt(value));
  else if (n == L"height") SetFixedHeight(ParseInt(value));
  else if (n == L"minwidth") SetMinWidth(ParseInt(value));
  else if (n == L"minheight") SetMinHeight(ParseInt(value));
  else if (n == L"maxwidth") SetMaxWidth(ParseInt(value));
  else if (n == L"maxheight") SetMaxHeight(ParseInt(value));
  else if (n == L"name") SetName(value);
  else if (n == L"text") SetText(value);
  else if (n == L"tooltip") SetToolTip(value);
  else if (n == L"userdata") SetUserData(value);
  else if (n == L"enabled") SetEnabled(ParseBool(value));
  else if (n == L"mouse") SetMouseEnabled(ParseBool(value));
  else if (n == L"keyboard") SetKeyboardEnabled(ParseBool(value));
  else if (n == L"visible") SetVisible(ParseBool(value));
  else if (n == L"float") SetFloat(ParseBool(value));
  else if (n == L"menu") m_bMenuUsed = ParseBool(value);
  else if (n == L"tag") SetTag(static_cast<UINT_PTR>(ParseInt(value)));
  else {
    AddCustomAttribute(name, value);
    if (m_pManager) m_pManager->LogSkinProblem(L"unknown attribute", name, GetClass());
  }
}

CControlUI* CControlUI::ApplyAttributeList(LPCTSTR list) {
  ForEachAttribute(list, [this](const CDuiString& name, const CDuiString& value) { SetAttribute(name, value); });
  return this;
}

SIZE CControlUI::EstimateSize(SIZE) { return m_cxyFixed; }

void CControlUI::DoPaint(HDC hDC, const RECT& rcPaint) {
  if (!IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem)) return;
  win32::Canvas* canvas = win32::CanvasFromHdc(hDC);
  bool rounded = m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0;
  if (rounded && canvas) canvas->PushClip(m_rcItem, m_cxyBorderRound.cx, m_cxyBorderRound.cy);
  PaintBkColor(hDC);
  PaintBkImage(hDC);
  PaintStatusImage(hDC);
  PaintText(hDC);
  PaintBorder(hDC);
  if (rounded && canvas) canvas->PopClip();
}

void CControlUI::PaintBkColor(HDC hDC) {
  if (m_dwBackColor == 0) return;
  if (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0)
    CRenderEngine::DrawRoundColor(hDC, m_rcItem, m_cxyBorderRound.cx, m_cxyBorderRound.cy, m_dwBackColor);
  else CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwBackColor);
}

void CControlUI::PaintBkImage(HDC hDC) {
  if (m_sBkImage.IsEmpty()) return;
  if (!DrawImage(hDC, m_sBkImage)) m_sBkImage.Empty();
}

void CControlUI::PaintBorder(HDC hDC) {
  DWORD color = (m_bFocused && m_dwFocusBorderColor) ? m_dwFocusBorderColor : m_dwBorderColor;
  if (m_nBorderSize <= 0 || color == 0) return;
  if (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0)
    CRenderEngine::DrawRoundRect(hDC, m_rcItem, m_cxyBorderRound.cx, m_cxyBorderRound.cy, m_nBorderSize, color);
  else CRenderEngine::DrawRect(hDC, m_rcItem, m_nBorderSize, color);
}

bool CControlUI::DrawImage(HDC hDC, LPCTSTR image, LPCTSTR modify) {
  return CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, image, modify);
}

CDuiString CControlUI::GetCustomAttribute(LPCTSTR name) const {
  auto it = m_customAttributes.find(name ? name : L"");
  return it == m_customAttributes.end() ? CDuiString() : CDuiString(it->second.c_str());
}

void CControlUI::AddCustomAttribute(LPCTSTR name, LPCTSTR value) {
  if (name) m_customAttributes[name] = value ? value : L"";
}

}  // namespace DuiLib
