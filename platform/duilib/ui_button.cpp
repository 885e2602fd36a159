/*
 * Gives push buttons, options and check boxes their input handling and painting on top of
 * CLabelUI. Mouse events set and clear bits in m_uButtonState, which the paint methods read to
 * choose images and text colours. A release inside after a press, or Space or Return, ends in
 * Activate, which notifies the manager. Options add a selected state, kept both in m_bSelected and
 * in a state bit, and use the manager's group lists to clear the others when one is selected.
 */
#include "duilib/ui_button.h"

#include <cwchar>

#include "duilib/ui_attributes.h"
#include "duilib/ui_manager.h"
#include "duilib/ui_render.h"

namespace DuiLib {

CButtonUI::CButtonUI() { m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER; }

LPCTSTR CButtonUI::GetClass() const { return L"ButtonUI"; }

LPVOID CButtonUI::GetInterface(LPCTSTR name) {
  // The pointer is a CButtonUI* turned into void*, so the caller must cast it back to exactly that
  // type.
  if (name && std::wcscmp(name, DUI_CTR_BUTTON) == 0) return this;
  return CLabelUI::GetInterface(name);
}

UINT CButtonUI::GetControlFlags() const {
  return (IsKeyboardEnabled() ? UIFLAG_TABSTOP : 0) | (IsEnabled() ? UIFLAG_SETCURSOR : 0);
}

bool CButtonUI::Activate() {
  if (!CControlUI::Activate()) return false;
  if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_CLICK);
  return true;
}

void CButtonUI::SetEnabled(bool enable) {
  CControlUI::SetEnabled(enable);
  // Dropping the captured bit too means that a press begun before disabling does not activate the
  // button on release.
  if (!IsEnabled()) m_uButtonState = 0;
}

void CButtonUI::DoEvent(TEventUI& event) {
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pParent) m_pParent->DoEvent(event);
    else CLabelUI::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS: CLabelUI::DoEvent(event); return;
    case UIEVENT_KEYDOWN:
      if (IsKeyboardEnabled() && (event.chKey == VK_SPACE || event.chKey == VK_RETURN)) {
        Activate();
        return;
      }
      break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      // A double click counts as a second press, so two quick clicks activate the button twice.
      if (PtInRect(&m_rcItem, event.ptMouse) && IsEnabled()) {
        m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      if (m_uButtonState & UISTATE_CAPTURED) {
        // Captured means the press began here, while pushed follows the pointer: dragging out
        // lifts the button, dragging back presses it again.
        if (PtInRect(&m_rcItem, event.ptMouse)) m_uButtonState |= UISTATE_PUSHED;
        else m_uButtonState &= ~static_cast<UINT>(UISTATE_PUSHED);
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      if (m_uButtonState & UISTATE_CAPTURED) {
        bool inside = PtInRect(&m_rcItem, event.ptMouse) != FALSE;
        m_uButtonState &= ~static_cast<UINT>(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
        if (inside) Activate();  // may delete this control: nothing of it is used after
      }
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        m_uButtonState |= UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      if (IsEnabled()) {
        m_uButtonState &= ~static_cast<UINT>(UISTATE_HOT);
        Invalidate();
      }
      return;
    default: break;
  }
  CLabelUI::DoEvent(event);
}

void CButtonUI::SetNormalImage(LPCTSTR image) {
  m_sNormalImage = image;
  Invalidate();
}
void CButtonUI::SetHotImage(LPCTSTR image) {
  m_sHotImage = image;
  Invalidate();
}
void CButtonUI::SetPushedImage(LPCTSTR image) {
  m_sPushedImage = image;
  Invalidate();
}
void CButtonUI::SetFocusedImage(LPCTSTR image) {
  m_sFocusedImage = image;
  Invalidate();
}
void CButtonUI::SetDisabledImage(LPCTSTR image) {
  m_sDisabledImage = image;
  Invalidate();
}

void CButtonUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
  const AttributeText n(name);
  if (n == L"normalimage") SetNormalImage(value);
  else if (n == L"hotimage") SetHotImage(value);
  else if (n == L"hotforeimage") m_sHotForeImage = value;
  else if (n == L"pushedimage") SetPushedImage(value);
  else if (n == L"pushedforeimage") m_sPushedForeImage = value;
  else if (n == L"focusedimage") SetFocusedImage(value);
  else if (n == L"disabledimage") SetDisabledImage(value);
  else if (n == L"hottextcolor") SetHotTextColor(ParseColor(value));
  else if (n == L"pushedtextcolor") SetPushedTextColor(ParseColor(value));
  else if (n == L"focusedtextcolor") m_dwFocusedTextColor = ParseColor(value);
  else if (n == L"hotbkcolor") SetHotBkColor(ParseColor(value));
  else CLabelUI::SetAttribute(name, value);
}

void CButtonUI::PaintText(HDC hDC) {
  if (m_sText.IsEmpty() || !m_pManager) return;
  DWORD saved = m_dwTextColor;
  // Pushed goes before hot and hot before focused, and a colour of 0 counts as unset: a pushed,
  // hot button with only a hot colour uses that. The colour is swapped into m_dwTextColor because
  // the label's painting takes it from there, then put back.
  if ((m_uButtonState & UISTATE_PUSHED) && m_dwPushedTextColor) m_dwTextColor = m_dwPushedTextColor;
  else if ((m_uButtonState & UISTATE_HOT) && m_dwHotTextColor) m_dwTextColor = m_dwHotTextColor;
  else if (IsFocused() && m_dwFocusedTextColor) m_dwTextColor = m_dwFocusedTextColor;
  CLabelUI::PaintText(hDC);
  m_dwTextColor = saved;
}

// Draws the image of the current state and falls back to the normal one when that is unset or
// fails to draw. The branch follows the state alone: a pushed button without a pushed image gets
// the normal image even when a hot one is set and the pointer is over it.
void CButtonUI::PaintStatusImage(HDC hDC) {
  if (!IsEnabled()) {
    if (!m_sDisabledImage.IsEmpty() && DrawImage(hDC, m_sDisabledImage)) return;
  } else if (m_uButtonState & UISTATE_PUSHED) {
    if (!m_sPushedImage.IsEmpty() && DrawImage(hDC, m_sPushedImage)) {
      if (!m_sPushedForeImage.IsEmpty()) DrawImage(hDC, m_sPushedForeImage);
      return;
    }
  } else if (m_uButtonState & UISTATE_HOT) {
    // Filled before the images, so the colour also lies under the normal image when no hot image
    // is drawn.
    if (m_dwHotBkColor) CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwHotBkColor);
    if (!m_sHotImage.IsEmpty() && DrawImage(hDC, m_sHotImage)) {
      if (!m_sHotForeImage.IsEmpty()) DrawImage(hDC, m_sHotForeImage);
      return;
    }
  } else if (IsFocused()) {
    if (!m_sFocusedImage.IsEmpty() && DrawImage(hDC, m_sFocusedImage)) return;
  }
  if (!m_sNormalImage.IsEmpty()) DrawImage(hDC, m_sNormalImage);
}

// ---------------------------------------------------------------------------------------------

COptionUI::~COptionUI() {
  // The group list holds plain pointers, so an option has to leave it before it is gone.
  if (!m_sGroupName.IsEmpty() && m_pManager) m_pManager->RemoveOptionGroup(m_sGroupName, this);
}

LPCTSTR COptionUI::GetClass() const { return L"OptionUI"; }

LPVOID COptionUI::GetInterface(LPCTSTR name) {
  if (name && std::wcscmp(name, DUI_CTR_OPTION) == 0) return this;
  return CButtonUI::GetInterface(name);
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  CButtonUI::SetManager(manager, parent, init);
  // Registers a group that was named before there was a manager. The builder passes init as false
  // and sets the manager first, so there SetGroup does the joining.
  if (init && !m_sGroupName.IsEmpty() && m_pManager) m_pManager->AddOptionGroup(m_sGroupName, this);
}

void COptionUI::SetGroup(LPCTSTR group) {
  CDuiString g(group);
  if (g == m_sGroupName) return;
  if (!m_sGroupName.IsEmpty() && m_pManager) m_pManager->RemoveOptionGroup(m_sGroupName, this);
  m_sGroupName = g;
  if (!m_sGroupName.IsEmpty() && m_pManager) m_pManager->AddOptionGroup(m_sGroupName, this);
  Selected(m_bSelected, false);
}

void COptionUI::Selected(bool selected, bool sendNotify) {
  if (m_bSelected == selected) return;
  if (selected && !m_sGroupName.IsEmpty() && m_pManager) {
    if (auto* group = m_pManager->GetOptionGroup(m_sGroupName)) {
      // A copy, because a notification handler may change the group while it is walked.
      std::vector<CControlUI*> members = *group;
      for (CControlUI* c : members) {
        auto* other = static_cast<COptionUI*>(c->GetInterface(DUI_CTR_OPTION));
        // The others are cleared before this one is set, so their notifications with 0 come before
        // this one's with 1.
        if (other && other != this && other->IsSelected()) other->Selected(false, sendNotify);
      }
    }
  }
  m_bSelected = selected;
  if (m_bSelected) m_uButtonState |= UISTATE_SELECTED;
  else m_uButtonState &= ~static_cast<UINT>(UISTATE_SELECTED);
  if (sendNotify && m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_SELECTCHANGED, m_bSelected ? 1 : 0);
  Invalidate();
}

bool COptionUI::Activate() {
  // Skips CButtonUI::Activate, which would send the click before the selection has changed.
  if (!CControlUI::Activate()) return false;
  // In a group a click can select but not clear, and clicking the selected option sends only the
  // click; outside one it toggles.
  if (!m_sGroupName.IsEmpty()) Selected(true);
  else Selected(!m_bSelected);
  if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_CLICK);
  return true;
}

void COptionUI::SetEnabled(bool enable) {
  CControlUI::SetEnabled(enable);
  // The selected bit survives disabling, unlike in CButtonUI, so that it keeps matching
  // m_bSelected.
  if (!IsEnabled()) m_uButtonState = m_bSelected ? UISTATE_SELECTED : 0;
}

void COptionUI::SetSelectedImage(LPCTSTR image) {
  m_sSelectedImage = image;
  Invalidate();
}

void COptionUI::SetSelectedHotImage(LPCTSTR image) {
  m_sSelectedHotImage = image;
  Invalidate();
}

SIZE COptionUI::EstimateSize(SIZE available) { return CButtonUI::EstimateSize(available); }

void COptionUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
  const AttributeText n(name);
  if (n == L"group") SetGroup(value);
  else if (n == L"selected") Selected(ParseBool(value), false);
  else if (n == L"selectedimage") SetSelectedImage(value);
  else if (n == L"selectedhotimage") SetSelectedHotImage(value);
  else if (n == L"selectedbkcolor") m_dwSelectedBkColor = ParseColor(value);
  else if (n == L"selectedtextcolor") SetSelectedTextColor(ParseColor(value));
  else if (n == L"foreimageselected" || n == L"selectedforeimage") m_sForeImageSelected = value;
  else CButtonUI::SetAttribute(name, value);
}

// The selected look has its own order: the colour first, then the hot image, or else the selected
// image with its fore image. If neither image is drawn, the button's images go over the colour.
void COptionUI::PaintStatusImage(HDC hDC) {
  if (m_bSelected) {
    if (m_dwSelectedBkColor) CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwSelectedBkColor);
    if ((m_uButtonState & UISTATE_HOT) && !m_sSelectedHotImage.IsEmpty() && DrawImage(hDC, m_sSelectedHotImage)) return;
    if (!m_sSelectedImage.IsEmpty() && DrawImage(hDC, m_sSelectedImage)) {
      if (!m_sForeImageSelected.IsEmpty()) DrawImage(hDC, m_sForeImageSelected);
      return;
    }
  }
  CButtonUI::PaintStatusImage(hDC);
}

void COptionUI::PaintText(HDC hDC) {
  if (m_bSelected && m_dwSelectedTextColor) {
    DWORD saved = m_dwTextColor;
    m_dwTextColor = m_dwSelectedTextColor;
    // Goes straight to the label, past CButtonUI, whose hot, pushed and focused colours would
    // replace the selected one.
    CLabelUI::PaintText(hDC);
    m_dwTextColor = saved;
    return;
  }
  CButtonUI::PaintText(hDC);
}

LPCTSTR CCheckBoxUI::GetClass() const { return L"CheckBoxUI"; }

LPVOID CCheckBoxUI::GetInterface(LPCTSTR name) {
  // Other names go to COptionUI, so a check box also answers as an option and takes part in
  // groups.
  if (name && std::wcscmp(name, DUI_CTR_CHECKBOX) == 0) return this;
  return COptionUI::GetInterface(name);
}

}  // namespace DuiLib
