/*
 * Holds an edit's text in m_sText and, between ShowNativeEdit and CloseNativeEdit, in a native
 * field whose text then counts as the current one. Gaining the focus or a mouse press opens the
 * field; losing the focus, hiding or disabling the control copies the text back and destroys it.
 * SetText, SetMaxChar, SetReadOnly and SetPasswordMode store their value first and pass it to an
 * open field, so a field opened later starts from the same state. The field's callbacks turn
 * typing and keys into notifications.
 */
#include "duilib/ui_edit.h"

#include <cwchar>

#include "duilib/ui_attributes.h"
#include "duilib/ui_manager.h"
#include "duilib/ui_render.h"

namespace DuiLib {

CEditUI::CEditUI() {
  m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
  // Left, top, right, bottom: a control of 100 by 24 leaves the text, and the native field, 92 by
  // 18.
  m_rcTextPadding = RECT{4, 3, 4, 3};
  m_dwBackColor = 0xFFFFFFFF;
}

// The callbacks capture a bare this, so the field goes while the other members still exist; by
// declaration order it would outlive the image strings.
CEditUI::~CEditUI() { m_field.reset(); }

LPCTSTR CEditUI::GetClass() const { return L"EditUI"; }

LPVOID CEditUI::GetInterface(LPCTSTR name) {
  if (name && std::wcscmp(name, DUI_CTR_EDIT) == 0) return this;
  return CLabelUI::GetInterface(name);
}

UINT CEditUI::GetControlFlags() const { return IsEnabled() ? UIFLAG_TABSTOP | UIFLAG_SETCURSOR : 0; }

void CEditUI::SetText(LPCTSTR text) {
  m_sText = text;
  if (m_field) m_field->SetText(m_sText.str());  // text set by code: no "textchanged"
  Invalidate();
}

CDuiString CEditUI::GetText() const {
  if (m_field) return CDuiString(m_field->Text());
  return m_sText;
}

void CEditUI::SetMaxChar(UINT max) {
  m_uMaxChar = max;
  if (m_field) m_field->SetMaxLength(static_cast<int>(max));
}

void CEditUI::SetReadOnly(bool readOnly) {
  m_bReadOnly = readOnly;
  if (m_field) m_field->SetReadOnly(readOnly);
  Invalidate();
}

void CEditUI::SetPasswordMode(bool password) {
  m_bPasswordMode = password;
  if (m_field) m_field->SetPassword(password, m_cPasswordChar);
  Invalidate();
}

// Without an open field the range is dropped; only SetSelAll is remembered for the next opening.
void CEditUI::SetSel(long start, long end) {
  if (m_field) m_field->SetSelection(static_cast<int>(start), static_cast<int>(end));
}

void CEditUI::SetSelAll() {
  if (m_field) m_field->SelectAll();
  else m_bSelAllOnShow = true;
}

void CEditUI::SetReplaceSel(LPCTSTR replace) { SetText(GetText() + replace); }

void CEditUI::ShowNativeEdit() {
  // Focus and mouse press can both arrive here, so an open field is left alone.
  if (m_field || !m_pManager || !IsEnabled() || !IsVisible()) return;
  win32::Graphics* g = win32::GetGraphics();
  if (!g) return;
  win32::TextField::Callbacks callbacks;
  callbacks.changed = [this] {
    // m_field stays null until CreateTextField has returned; a change reported before that keeps
    // the stored text.
    m_sText = m_field ? CDuiString(m_field->Text()) : m_sText;
    if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
  };
  callbacks.key = [this](UINT vk) {
    if (!m_pManager) return;
    if (vk == VK_RETURN) {
      m_sText = GetText();
      m_pManager->SendNotify(this, DUI_MSGTYPE_RETURN);
    } else if (vk == VK_TAB) {
      m_pManager->SetNextTabControl(true);
    } else if (vk == VK_ESCAPE) {
      // Posted, not sent, so the window handles Escape as its own key press after this callback
      // has returned.
      PostMessageW(m_pManager->GetPaintWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
    }
  };
  callbacks.focusLost = [this] {
    // If the manager has already given the focus to another control, that control must keep it.
    if (m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
  };
  m_field = g->CreateTextField(m_pManager->GetPaintWindow(), std::move(callbacks));
  if (!m_field) return;
  m_field->SetFont(m_pManager->GetFontSpec(m_iFont));
  // A text colour of 0 means "not set" and takes the manager's default.
  m_field->SetColors(m_dwTextColor ? m_dwTextColor : m_pManager->GetDefaultFontColor(), m_dwEditbkColor);
  m_field->SetAlignment(m_uTextStyle);
  m_field->SetMaxLength(static_cast<int>(m_uMaxChar));
  m_field->SetPassword(m_bPasswordMode, m_cPasswordChar);
  m_field->SetReadOnly(m_bReadOnly);
  // The text goes in after the password mode, so a password never enters an unmasked field.
  m_field->SetText(m_sText.str());
  m_field->SetGeometry(TextRect());
  m_field->Focus();
  // A SetSelAll made while the field was closed is honoured once, then forgotten.
  if (m_bSelAllOnShow) {
    m_field->SelectAll();
    m_bSelAllOnShow = false;
  } else {
    m_field->SetSelection(-1, -1);  // caret at the end
  }
}

void CEditUI::CloseNativeEdit() {
  if (!m_field) return;
  // The text has to be read before reset() destroys the field, or the user's typing would be lost.
  m_sText = CDuiString(m_field->Text());
  m_field.reset();
  Invalidate();
}

void CEditUI::SetPos(RECT rc, bool needInvalidate) {
  CLabelUI::SetPos(rc, needInvalidate);
  // The native field does not move with the control by itself; each new position must be handed
  // on.
  if (m_field) m_field->SetGeometry(TextRect());
}

void CEditUI::SetVisible(bool visible) {
  CLabelUI::SetVisible(visible);
  if (!IsVisible()) CloseNativeEdit();
}

void CEditUI::SetInternVisible(bool visible) {
  CLabelUI::SetInternVisible(visible);
  if (!IsVisible()) CloseNativeEdit();
}

void CEditUI::SetEnabled(bool enable) {
  CLabelUI::SetEnabled(enable);
  if (!IsEnabled()) {
    CloseNativeEdit();
    // A disabled edit ignores UIEVENT_MOUSELEAVE, so a hot state left here would still show after
    // enabling it again.
    m_uButtonState = 0;
  }
}

void CEditUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
      CLabelUI::DoEvent(event);
      ShowNativeEdit();
      return;
    case UIEVENT_KILLFOCUS:
      // Closed before the base class sees the event, so m_sText already has the typed text by
      // then.
      CloseNativeEdit();
      CLabelUI::DoEvent(event);
      return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      // Reopens the field on a click if it was closed or could not be created earlier.
      if (IsEnabled() && !m_field) ShowNativeEdit();
      return;
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_BUTTONUP: return;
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
    case UIEVENT_WINDOWSIZE:
      if (m_field) m_field->SetGeometry(TextRect());
      return;
    default: break;
  }
  CLabelUI::DoEvent(event);
}

void CEditUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
  CDuiString n(name);
  if (n == L"readonly") SetReadOnly(ParseBool(value));
  else if (n == L"password") SetPasswordMode(ParseBool(value));
  else if (n == L"maxchar") SetMaxChar(static_cast<UINT>(ParseInt(value)));
  else if (n == L"normalimage") m_sNormalImage = value;
  else if (n == L"hotimage") m_sHotImage = value;
  else if (n == L"focusedimage") m_sFocusedImage = value;
  else if (n == L"disabledimage") m_sDisabledImage = value;
  else if (n == L"nativebkcolor") SetNativeEditBkColor(ParseColor(value));
  else if (n == L"passwordchar" && value && *value) SetPasswordChar(value[0]);
  else CLabelUI::SetAttribute(name, value);
}

// Order of preference is disabled, focused, hot, normal. A picture that is not set, or for which
// DrawImage returns false, gives way to the next one that applies.
void CEditUI::PaintStatusImage(HDC hDC) {
  if (!IsEnabled() && !m_sDisabledImage.IsEmpty() && DrawImage(hDC, m_sDisabledImage)) return;
  if (IsFocused() && !m_sFocusedImage.IsEmpty() && DrawImage(hDC, m_sFocusedImage)) return;
  if ((m_uButtonState & UISTATE_HOT) && !m_sHotImage.IsEmpty() && DrawImage(hDC, m_sHotImage)) return;
  if (!m_sNormalImage.IsEmpty()) DrawImage(hDC, m_sNormalImage);
}

void CEditUI::PaintText(HDC hDC) {
  if (m_field || m_sText.IsEmpty()) return;  // the native field shows the text while it is open
  if (!m_bPasswordMode) {
    CLabelUI::PaintText(hDC);
    return;
  }
  // The label paints whatever m_sText holds, so a mask of equal length stands in for the time of
  // the call: "abc" is painted as "***" with the default character. The real text must be put back
  // afterwards, as GetText returns it while no field is open.
  CDuiString saved = m_sText;
  m_sText = CDuiString(m_cPasswordChar, saved.GetLength());
  CLabelUI::PaintText(hDC);
  m_sText = saved;
}

}  // namespace DuiLib
