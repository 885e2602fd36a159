#include "duilib/ui_list_element.h"

#include <cwchar>

#include "duilib/ui_manager.h"
#include "duilib/ui_render.h"

namespace DuiLib {
namespace {

bool IsName(LPCTSTR a, LPCTSTR b) { return a && b && std::wcscmp(a, b) == 0; }

IListOwnerUI* OwnerInterface(CControlUI* owner) {
  return owner ? static_cast<IListOwnerUI*>(owner->GetInterface(DUI_CTR_ILISTOWNER)) : nullptr;
}

// Selection as both element kinds do it: the owner keeps the one selected index.
bool SelectThrough(CControlUI* self, IListOwnerUI* owner, int index, bool& selected, bool select) {
  if (!self->IsEnabled()) return false;
  if (select == selected) return true;
  selected = select;
  if (owner) {
    if (select) owner->SelectItem(index);
    else if (owner->GetCurSel() == index) owner->SelectItem(-1);
  }
  self->Invalidate();
  return true;
}

// The background of an element from the owner's item attributes and the element's state.
void PaintItemBk(HDC hDC, CPaintManagerUI* manager, IListOwnerUI* owner, const RECT& rcItem, const RECT& rcPaint,
                 int index, bool selected, bool enabled, UINT state) {
  if (!owner) return;
  const TListInfoUI* info = owner->GetListInfo();
  DWORD color = 0;
  const CDuiString* image = nullptr;
  if (!enabled) {
    color = info->dwDisabledBkColor;
    image = &info->sDisabledImage;
  } else if (selected) {
    color = info->dwSelectedBkColor;
    image = &info->sSelectedImage;
  } else if (state & UISTATE_HOT) {
    color = info->dwHotBkColor;
    image = &info->sHotImage;
  }
  if (color == 0 && (!image || image->IsEmpty())) {
    color = info->dwBkColor;
    if (info->bAlternateBk && index % 2 == 1) color = 0;  // every other row shows what lies below
    image = &info->sBkImage;
  }
  if (color) CRenderEngine::DrawColor(hDC, rcPaint, color);
  if (image && !image->IsEmpty()) CRenderEngine::DrawImageString(hDC, manager, rcItem, rcPaint, *image);
  if (info->dwLineColor) {
    RECT line{rcItem.left, rcItem.bottom - 1, rcItem.right, rcItem.bottom - 1};
    CRenderEngine::DrawLine(hDC, line, 1, info->dwLineColor);
  }
}

// The events both element kinds answer alike. True when the event was handled.
bool HandleItemEvent(TEventUI& event, CControlUI* self, IListItemUI* item, UINT& state) {
  CPaintManagerUI* manager = self->GetManager();
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
      if (self->IsEnabled()) {
        if (manager) manager->SendNotify(self, DUI_MSGTYPE_ITEMCLICK);
        // The notifier may have taken the element out of its list: it then selects nothing.
        if (item->GetOwner()) item->Select();
        self->Invalidate();
      }
      return true;
    case UIEVENT_DBLCLICK:
      if (self->IsEnabled()) {
        if (manager) manager->SendNotify(self, DUI_MSGTYPE_ITEMDBCLICK);
        if (item->GetOwner()) self->Activate();
        self->Invalidate();
      }
      return true;
    case UIEVENT_KEYDOWN:
      if (self->IsEnabled() && event.chKey == VK_RETURN) {
        self->Activate();
        self->Invalidate();
        return true;
      }
      return false;
    case UIEVENT_BUTTONUP:
    case UIEVENT_MOUSEMOVE: return true;
    case UIEVENT_MOUSEENTER:
      if (self->IsEnabled()) {
        state |= UISTATE_HOT;
        self->Invalidate();
      }
      return true;
    case UIEVENT_MOUSELEAVE:
      if (state & UISTATE_HOT) {
        state &= ~static_cast<UINT>(UISTATE_HOT);
        self->Invalidate();
      }
      return true;
    default: return false;
  }
}

bool IsOwnEvent(int type) {
  return type == UIEVENT_SETFOCUS || type == UIEVENT_KILLFOCUS || type == UIEVENT_TIMER || type == UIEVENT_CONTEXTMENU;
}

bool IsMouseEvent(int type) { return type > UIEVENT__MOUSEBEGIN && type < UIEVENT__MOUSEEND; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// CListItemBaseUI

template <class Base>
UINT CListItemBaseUI<Base>::GetControlFlags() const {
  return UIFLAG_WANTRETURN;
}

template <class Base>
bool CListItemBaseUI<Base>::Activate() {
  if (!CControlUI::Activate()) return false;
  if (this->m_pManager) this->m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMACTIVATE);
  return true;
}

template <class Base>
void CListItemBaseUI<Base>::SetVisible(bool visible) {
  Base::SetVisible(visible);
  if (!this->IsVisible() && m_bSelected) Select(false);
}

template <class Base>
void CListItemBaseUI<Base>::SetEnabled(bool enable) {
  Base::SetEnabled(enable);
  if (!this->IsEnabled()) m_uButtonState = 0;
}

template <class Base>
void CListItemBaseUI<Base>::SetOwner(CControlUI* owner) {
  m_pOwner = OwnerInterface(owner);
}

template <class Base>
bool CListItemBaseUI<Base>::Select(bool select) {
  return SelectThrough(this, m_pOwner, m_iIndex, m_bSelected, select);
}

template <class Base>
void CListItemBaseUI<Base>::DrawItemBk(HDC hDC, const RECT& rcItem) {
  PaintItemBk(hDC, this->m_pManager, m_pOwner, rcItem, this->m_rcPaint, m_iIndex, m_bSelected, this->IsEnabled(),
              m_uButtonState);
}

template class CListItemBaseUI<CControlUI>;
template class CListItemBaseUI<CHorizontalLayoutUI>;

// ---------------------------------------------------------------------------------------------
// CListElementUI

LPCTSTR CListElementUI::GetClass() const { return L"ListElementUI"; }

LPVOID CListElementUI::GetInterface(LPCTSTR name) {
  if (IsName(name, DUI_CTR_LISTITEM)) return static_cast<IListItemUI*>(this);
  if (IsName(name, DUI_CTR_LISTELEMENT)) return static_cast<CListElementUI*>(this);
  return CControlUI::GetInterface(name);
}

void CListElementUI::DoEvent(TEventUI& event) {
  if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
    if (m_pOwner) m_pOwner->DoEvent(event);
    else CControlUI::DoEvent(event);
    return;
  }
  if (IsOwnEvent(event.Type)) {
    CControlUI::DoEvent(event);
    return;
  }
  if (HandleItemEvent(event, this, this, m_uButtonState)) return;
  if (m_pOwner) m_pOwner->DoEvent(event);
  else CControlUI::DoEvent(event);
}

void CListElementUI::DoPaint(HDC hDC, const RECT& rcPaint) {
  if (!IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem)) return;
  DrawItemBk(hDC, m_rcItem);
  DrawItemText(hDC, m_rcItem);
}

// ---------------------------------------------------------------------------------------------
// CListLabelElementUI

LPCTSTR CListLabelElementUI::GetClass() const { return L"ListLabelElementUI"; }

LPVOID CListLabelElementUI::GetInterface(LPCTSTR name) {
  if (IsName(name, DUI_CTR_LISTLABELELEMENT)) return static_cast<CListLabelElementUI*>(this);
  return CListElementUI::GetInterface(name);
}

void CListLabelElementUI::DoEvent(TEventUI& event) { CListElementUI::DoEvent(event); }

SIZE CListLabelElementUI::EstimateSize(SIZE available) {
  if (m_cxyFixed.cy > 0 || !m_pOwner || !m_pManager) return m_cxyFixed;
  const TListInfoUI* info = m_pOwner->GetListInfo();
  int fontHeight = m_pManager->GetFontSpec(info->nFont).size;
  SIZE text = CRenderEngine::GetTextSize(m_pManager, L"Ag", info->nFont, DT_SINGLELINE);
  if (text.cy > fontHeight) fontHeight = text.cy;
  return SIZE{m_cxyFixed.cx, fontHeight + 8 + info->rcTextPadding.top + info->rcTextPadding.bottom};
}

void CListLabelElementUI::DrawTextIn(HDC hDC, const RECT& area, LPCTSTR text) {
  if (!m_pOwner || !m_pManager || !text || !*text) return;
  const TListInfoUI* info = m_pOwner->GetListInfo();
  DWORD color = info->dwTextColor;
  if (!IsEnabled())
    color = info->dwDisabledTextColor ? info->dwDisabledTextColor : m_pManager->GetDefaultDisabledColor();
  else if (m_bSelected && info->dwSelectedTextColor) color = info->dwSelectedTextColor;
  else if ((m_uButtonState & UISTATE_HOT) && info->dwHotTextColor) color = info->dwHotTextColor;
  if (color == 0) color = m_pManager->GetDefaultFontColor();
  RECT rc{area.left + info->rcTextPadding.left, area.top + info->rcTextPadding.top,
          area.right - info->rcTextPadding.right, area.bottom - info->rcTextPadding.bottom};
  if (info->bShowHtml) {
    int links = 0;
    CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, text, color, nullptr, nullptr, links, info->uTextStyle);
  } else {
    CRenderEngine::DrawText(hDC, m_pManager, rc, text, color, info->nFont, info->uTextStyle);
  }
}

void CListLabelElementUI::DrawItemText(HDC hDC, const RECT& rcItem) { DrawTextIn(hDC, rcItem, m_sText); }

// ---------------------------------------------------------------------------------------------
// CListTextElementUI

LPCTSTR CListTextElementUI::GetClass() const { return L"ListTextElementUI"; }

LPVOID CListTextElementUI::GetInterface(LPCTSTR name) {
  if (IsName(name, DUI_CTR_LISTTEXTELEMENT)) return static_cast<CListTextElementUI*>(this);
  return CListLabelElementUI::GetInterface(name);
}

CDuiString CListTextElementUI::GetText(int column) const {
  if (column == 0) return m_sText;
  if (column < 0 || column >= static_cast<int>(m_columns.size())) return CDuiString();
  return m_columns[static_cast<size_t>(column)];
}

void CListTextElementUI::SetText(int column, LPCTSTR text) {
  if (column < 0 || column >= UILIST_MAX_COLUMNS) return;
  if (column == 0) {
    CListLabelElementUI::SetText(text);
    return;
  }
  if (column >= static_cast<int>(m_columns.size())) m_columns.resize(static_cast<size_t>(column) + 1);
  m_columns[static_cast<size_t>(column)] = text;
  Invalidate();
}

void CListTextElementUI::DrawItemText(HDC hDC, const RECT& rcItem) {
  if (!m_pOwner) return;
  const TListInfoUI* info = m_pOwner->GetListInfo();
  if (info->nColumns <= 0) {
    DrawTextIn(hDC, rcItem, m_sText);
    return;
  }
  for (int i = 0; i < info->nColumns; ++i) {
    RECT cell{info->rcColumn[i].left, rcItem.top, info->rcColumn[i].right, rcItem.bottom};
    DrawTextIn(hDC, cell, GetText(i));
  }
}

// ---------------------------------------------------------------------------------------------
// CListContainerElementUI

LPCTSTR CListContainerElementUI::GetClass() const { return L"ListContainerElementUI"; }

LPVOID CListContainerElementUI::GetInterface(LPCTSTR name) {
  if (IsName(name, DUI_CTR_LISTITEM)) return static_cast<IListItemUI*>(this);
  if (IsName(name, DUI_CTR_LISTCONTAINERELEMENT)) return static_cast<CListContainerElementUI*>(this);
  return CHorizontalLayoutUI::GetInterface(name);
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
  if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
    if (m_pOwner) m_pOwner->DoEvent(event);
    else CHorizontalLayoutUI::DoEvent(event);
    return;
  }
  if (IsOwnEvent(event.Type)) {
    CControlUI::DoEvent(event);
    return;
  }
  if (event.Type == UIEVENT_SCROLLWHEEL) {  // the list's body scrolls, not the row
    if (m_pOwner) m_pOwner->DoEvent(event);
    else CHorizontalLayoutUI::DoEvent(event);
    return;
  }
  if (HandleItemEvent(event, this, this, m_uButtonState)) return;
  if (m_pOwner) m_pOwner->DoEvent(event);
  else CHorizontalLayoutUI::DoEvent(event);
}

void CListContainerElementUI::DoPaint(HDC hDC, const RECT& rcPaint) {
  if (!IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem)) return;
  DrawItemBk(hDC, m_rcItem);
  CHorizontalLayoutUI::DoPaint(hDC, rcPaint);
}

}  // namespace DuiLib
