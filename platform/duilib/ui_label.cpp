/*
 * Turns text attributes into DrawText style bits, colours and padding, and paints the text from
 * them through CRenderEngine. TextRect gives the area inside the padding, which painting here
 * shares with subclasses. CTextUI adds links: its PaintText records where they were drawn, and
 * DoEvent tests the mouse against those rectangles, so links react only after an html paint. Until
 * then, and after a plain paint, m_nLinks is 0.
 */
#include "duilib/ui_label.h"

#include <cwchar>

#include "duilib/ui_attributes.h"
#include "duilib/ui_manager.h"
#include "duilib/ui_render.h"

namespace DuiLib {

LPCTSTR CLabelUI::GetClass() const { return L"LabelUI"; }

LPVOID CLabelUI::GetInterface(LPCTSTR name) {
  if (name && std::wcscmp(name, DUI_CTR_LABEL) == 0) return this;
  return CControlUI::GetInterface(name);
}

void CLabelUI::SetTextStyle(UINT style) {
  m_uTextStyle = style;
  Invalidate();
}
// 0 stands for "not set": PaintText then asks the manager for its default colour. The disabled
// colour works the same way.
void CLabelUI::SetTextColor(DWORD color) {
  m_dwTextColor = color;
  Invalidate();
}
void CLabelUI::SetDisabledTextColor(DWORD color) {
  m_dwDisabledTextColor = color;
  Invalidate();
}
void CLabelUI::SetFont(int index) {
  m_iFont = index;
  Invalidate();
}
void CLabelUI::SetTextPadding(RECT rc) {
  m_rcTextPadding = rc;
  Invalidate();
}
void CLabelUI::SetShowHtml(bool show) {
  m_bShowHtml = show;
  Invalidate();
}

void CLabelUI::SetHotKeyColor(DWORD color) {
  m_dwHotKeyColor = color;
  Invalidate();
}
void CLabelUI::AddHotKey(LPCTSTR key) {
  // Null and empty keys are ignored, so the list never holds a key without characters.
  if (!key || !*key) return;
  m_hotKeys.emplace_back(key);
  Invalidate();
}
void CLabelUI::ClearHotKeys() {
  m_hotKeys.clear();
  Invalidate();
}

SIZE CLabelUI::EstimateSize(SIZE available) {
  // Only a label without a fixed width is measured. Text 60 wide with 4 of padding on either side
  // gives 68; the height stays the fixed one, even if that is 0.
  if (m_bAutoCalcWidth && m_pManager && m_cxyFixed.cx == 0) {
    SIZE s = CRenderEngine::GetTextSize(m_pManager, m_sText, m_iFont, m_uTextStyle);
    return SIZE{s.cx + m_rcTextPadding.left + m_rcTextPadding.right, m_cxyFixed.cy};
  }
  return CControlUI::EstimateSize(available);
}

void CLabelUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
  const AttributeText n(name);
  const AttributeText v(value);
  if (n == L"align") {
    // The horizontal bits are always replaced, while the vertical ones change only if the value
    // names a vertical position. "right bottom" thus clears all three horizontal bits, sets
    // DT_RIGHT and swaps DT_VCENTER for DT_BOTTOM. DT_LEFT and DT_TOP are zero in Win32, so they
    // take effect by the other bits being absent.
    m_uTextStyle &= ~static_cast<UINT>(DT_LEFT | DT_CENTER | DT_RIGHT);
    if (v.Contains(L"left")) m_uTextStyle |= DT_LEFT;
    if (v.Contains(L"center")) m_uTextStyle |= DT_CENTER;
    if (v.Contains(L"right")) m_uTextStyle |= DT_RIGHT;
    if (v.Contains(L"top")) m_uTextStyle = (m_uTextStyle & ~static_cast<UINT>(DT_VCENTER | DT_BOTTOM)) | DT_TOP;
    if (v.Contains(L"vcenter")) m_uTextStyle = (m_uTextStyle & ~static_cast<UINT>(DT_BOTTOM)) | DT_VCENTER;
    if (v.Contains(L"bottom")) m_uTextStyle = (m_uTextStyle & ~static_cast<UINT>(DT_VCENTER)) | DT_BOTTOM;
    Invalidate();
  } else if (n == L"valign") {
    // With both bits cleared and no match below, the text sits at the top.
    m_uTextStyle &= ~static_cast<UINT>(DT_VCENTER | DT_BOTTOM);
    if (v.Contains(L"vcenter") || v.Contains(L"center")) m_uTextStyle |= DT_VCENTER;
    else if (v.Contains(L"bottom")) m_uTextStyle |= DT_BOTTOM;
    Invalidate();
  } else if (n == L"endellipsis") {
    if (ParseBool(value)) m_uTextStyle |= DT_END_ELLIPSIS;
    else m_uTextStyle &= ~static_cast<UINT>(DT_END_ELLIPSIS);
  } else if (n == L"wordbreak" || n == L"multiline") {
    // Word break and single line exclude each other, so each setting removes the other's bit.
    if (ParseBool(value)) {
      m_uTextStyle &= ~static_cast<UINT>(DT_SINGLELINE);
      m_uTextStyle |= DT_WORDBREAK;
    } else {
      m_uTextStyle &= ~static_cast<UINT>(DT_WORDBREAK);
      m_uTextStyle |= DT_SINGLELINE;
    }
  } else if (n == L"font") SetFont(ParseInt(value));
  else if (n == L"textcolor") SetTextColor(ParseColor(value));
  else if (n == L"disabledtextcolor") SetDisabledTextColor(ParseColor(value));
  else if (n == L"textpadding") SetTextPadding(ParseRect(value));
  else if (n == L"showhtml") SetShowHtml(ParseBool(value));
  else if (n == L"autocalcwidth") SetAutoCalcWidth(ParseBool(value));
  else CControlUI::SetAttribute(name, value);
}

RECT CLabelUI::TextRect() const {
  RECT rc = m_rcItem;
  rc.left += m_rcTextPadding.left;
  rc.right -= m_rcTextPadding.right;
  rc.top += m_rcTextPadding.top;
  rc.bottom -= m_rcTextPadding.bottom;
  return rc;
}

void CLabelUI::PaintText(HDC hDC) {
  if (m_sText.IsEmpty() || !m_pManager) return;
  DWORD color = IsEnabled() ? (m_dwTextColor ? m_dwTextColor : m_pManager->GetDefaultFontColor())
                            : (m_dwDisabledTextColor ? m_dwDisabledTextColor : m_pManager->GetDefaultDisabledColor());
  RECT rc = TextRect();
  // Hot keys win over html: a label that has both draws its markup as plain text with the keys
  // coloured.
  if (!m_hotKeys.empty()) {
    CRenderEngine::DrawHotText(hDC, m_pManager, rc, m_sText, color, m_iFont, m_uTextStyle, m_hotKeys, m_dwHotKeyColor);
  } else if (m_bShowHtml) {
    // A label passes no arrays and a count of 0, as it keeps no links; CTextUI does.
    int links = 0;
    CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, m_sText, color, nullptr, nullptr, links, m_uTextStyle);
  } else {
    CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, color, m_iFont, m_uTextStyle);
  }
}

// Replaces the label's single, vertically centred line: the text wraps and starts at the top left.
CTextUI::CTextUI() { m_uTextStyle = DT_WORDBREAK; }

LPCTSTR CTextUI::GetClass() const { return L"TextUI"; }

LPVOID CTextUI::GetInterface(LPCTSTR name) {
  if (name && std::wcscmp(name, DUI_CTR_TEXT) == 0) return this;
  return CLabelUI::GetInterface(name);
}

// Depends on the last paint, as m_nLinks is set there.
UINT CTextUI::GetControlFlags() const { return IsEnabled() && m_nLinks > 0 ? UIFLAG_SETCURSOR : 0; }

CDuiString* CTextUI::GetLinkContent(int index) {
  // The pointer leads into m_links, which the next html paint fills again; copy the string to keep
  // it. The range check also covers a null m_links, since m_nLinks exceeds 0 only after m_links
  // was made.
  return index >= 0 && index < m_nLinks ? &m_links->targets[index] : nullptr;
}

void CTextUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_BUTTONUP && IsEnabled()) {
    for (int i = 0; i < m_nLinks; ++i) {
      if (PtInRect(&m_links->rects[i], event.ptMouse)) {
        // The notification carries the link's index, which GetLinkContent turns into its target. A
        // release outside the links goes on to the label.
        if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_LINK, static_cast<WPARAM>(i));
        return;
      }
    }
  }
  if (event.Type == UIEVENT_MOUSEMOVE && m_nLinks > 0) {
    // -1 means no link under the mouse. Comparing with the last value limits repaints to moves
    // that enter, leave or change a link.
    int hover = -1;
    for (int i = 0; i < m_nLinks; ++i)
      if (PtInRect(&m_links->rects[i], event.ptMouse)) hover = i;
    if (hover != m_nHoverLink) {
      m_nHoverLink = hover;
      Invalidate();
    }
    return;
  }
  CLabelUI::DoEvent(event);
}

void CTextUI::PaintText(HDC hDC) {
  if (m_sText.IsEmpty() || !m_pManager) {
    // Forgets the old links, so a click on emptied text cannot hit a rectangle from an earlier
    // paint.
    m_nLinks = 0;
    return;
  }
  DWORD color = IsEnabled() ? (m_dwTextColor ? m_dwTextColor : m_pManager->GetDefaultFontColor())
                            : (m_dwDisabledTextColor ? m_dwDisabledTextColor : m_pManager->GetDefaultDisabledColor());
  RECT rc = TextRect();
  if (m_bShowHtml) {
    if (!m_links) m_links = std::make_unique<Links>();
    // Goes in as the room in the arrays, 8, and is to come back as the number of links drawn; it
    // must be set again before each paint.
    m_nLinks = kMaxLinks;
    CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, m_sText, color, m_links->rects, m_links->targets, m_nLinks,
                                m_uTextStyle);
  } else {
    m_nLinks = 0;
    CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, color, m_iFont, m_uTextStyle);
  }
}

}  // namespace DuiLib
