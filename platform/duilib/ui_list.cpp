/*
 * Builds a list from two children of a vertical layout: a header with the columns and a scrolling
 * body with the rows. The item methods are redirected to the body, so an index means a row and
 * never the header. m_iCurSel and the index stored in each row must follow every insert, move and
 * removal, which AddAt, SetItemIndex and Remove see to with Renumber. SetPos copies the column
 * rectangles into m_ListInfo, where the shared row looks are kept too. Keys and wheel go through
 * FindSelectable to SelectItem, which reports the change.
 */
#include "duilib/ui_list.h"

#include <algorithm>
#include <cwchar>

#include "duilib/ui_attributes.h"
#include "duilib/ui_manager.h"
#include "duilib/ui_render.h"

namespace DuiLib {
namespace {

// Null on either side counts as no match, so callers may pass names unchecked.
bool IsName(LPCTSTR a, LPCTSTR b) { return a && b && std::wcscmp(a, b) == 0; }

// Gives null for a control that is not a row. The body accepts such controls too, so each use has
// to test the result.
IListItemUI* ListItemOf(CControlUI* c) {
  return c ? static_cast<IListItemUI*>(c->GetInterface(DUI_CTR_LISTITEM)) : nullptr;
}

// Used if the header has no columns, or none of them asks for a height.
constexpr int kDefaultHeaderHeight = 24;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Body and header

LPCTSTR CListBodyUI::GetClass() const { return L"ListBodyUI"; }

LPCTSTR CListHeaderUI::GetClass() const { return L"ListHeaderUI"; }

LPVOID CListHeaderUI::GetInterface(LPCTSTR name) {
  if (IsName(name, DUI_CTR_LISTHEADER)) return this;
  return CHorizontalLayoutUI::GetInterface(name);
}

SIZE CListHeaderUI::EstimateSize(SIZE available) {
  // A fixed height wins; otherwise the tallest column decides, so columns of 26 and 30 make a
  // header of 30.
  if (m_cxyFixed.cy > 0) return m_cxyFixed;
  int height = 0;
  for (CControlUI* c : m_items) height = std::max<int>(height, c->EstimateSize(available).cy);
  return SIZE{m_cxyFixed.cx, height > 0 ? height : kDefaultHeaderHeight};
}

CListHeaderItemUI::CListHeaderItemUI() { m_uTextStyle = DT_VCENTER | DT_CENTER | DT_SINGLELINE; }

LPCTSTR CListHeaderItemUI::GetClass() const { return L"ListHeaderItemUI"; }

LPVOID CListHeaderItemUI::GetInterface(LPCTSTR name) {
  if (IsName(name, DUI_CTR_LISTHEADERITEM)) return this;
  return CLabelUI::GetInterface(name);
}

UINT CListHeaderItemUI::GetControlFlags() const { return IsEnabled() ? UIFLAG_SETCURSOR : 0; }

void CListHeaderItemUI::SetEnabled(bool enable) {
  CLabelUI::SetEnabled(enable);
  // Also drops a press in progress: without UISTATE_CAPTURED the later button release sends no
  // click.
  if (!IsEnabled()) m_uButtonState = 0;
}

SIZE CListHeaderItemUI::EstimateSize(SIZE available) {
  if (m_cxyFixed.cy > 0 || !m_pManager) return m_cxyFixed;
  // Room for one line of text: a font size of 12 gives a height of 26. Without a manager there is
  // no font to ask, and the fixed size is returned.
  return SIZE{m_cxyFixed.cx, m_pManager->GetFontSpec(m_iFont).size + 14};
}

void CListHeaderItemUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    // The second press of a double click counts as a press too, so quick clicking on a column
    // reports each click.
    case UIEVENT_DBLCLICK:
      if (IsEnabled()) {
        m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      if (m_uButtonState & UISTATE_CAPTURED) {
        // Releasing outside the column ends the press without a click. The state is cleared before
        // the notification, so its receiver finds the column already released.
        bool inside = PtInRect(&m_rcItem, event.ptMouse) != FALSE;
        m_uButtonState &= ~static_cast<UINT>(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
        if (inside && m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_HEADERCLICK);
      }
      return;
    case UIEVENT_MOUSEMOVE: return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        m_uButtonState |= UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      // Tests the state and not IsEnabled(), so a hot mark is taken off in either case.
      if (m_uButtonState & UISTATE_HOT) {
        m_uButtonState &= ~static_cast<UINT>(UISTATE_HOT);
        Invalidate();
      }
      return;
    default: CLabelUI::DoEvent(event);
  }
}

void CListHeaderItemUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
  CDuiString n(name);
  if (n == L"normalimage") m_sNormalImage = value;
  else if (n == L"hotimage") m_sHotImage = value;
  else if (n == L"pushedimage") m_sPushedImage = value;
  else if (n == L"focusedimage") m_sFocusedImage = value;
  else if (n == L"sepimage") m_sSepImage = value;
  else if (n == L"sepwidth") m_iSepWidth = ParseInt(value);
  else if (n == L"dragable") m_bDragable = ParseBool(value);  // columns keep their skin widths
  else {
    // Names unknown here go to the label and skip the Invalidate below.
    CLabelUI::SetAttribute(name, value);
    return;
  }
  Invalidate();
}

void CListHeaderItemUI::PaintStatusImage(HDC hDC) {
  // Pushed comes before hot and hot before focused; a state whose picture is not set passes to the
  // next, and at last to the normal one.
  const CDuiString* image = &m_sNormalImage;
  if ((m_uButtonState & UISTATE_PUSHED) && !m_sPushedImage.IsEmpty()) image = &m_sPushedImage;
  else if ((m_uButtonState & UISTATE_HOT) && !m_sHotImage.IsEmpty()) image = &m_sHotImage;
  else if (IsFocused() && !m_sFocusedImage.IsEmpty()) image = &m_sFocusedImage;
  if (!image->IsEmpty()) DrawImage(hDC, *image);
  if (!m_sSepImage.IsEmpty() && m_iSepWidth > 0) {
    CDuiString dest;
    // A strip at the right edge, in coordinates relative to the column: width 100, height 24 and
    // separator width 4 give dest='96,0,100,24'. It is drawn last and so lies over the state
    // picture.
    dest.Format(L"dest='%d,0,%d,%d'", GetWidth() - m_iSepWidth, GetWidth(), GetHeight());
    DrawImage(hDC, m_sSepImage, dest);
  }
}

// ---------------------------------------------------------------------------------------------
// CListUI

CListUI::CListUI() {
  m_pHeader = new CListHeaderUI;
  m_pList = new CListBodyUI;
  // The base class is named on purpose: the list's own AddAt puts ordinary controls into the body,
  // not beside it.
  CVerticalLayoutUI::AddAt(m_pHeader, 0);
  CVerticalLayoutUI::AddAt(m_pList, 1);
}

LPCTSTR CListUI::GetClass() const { return L"ListUI"; }

LPVOID CListUI::GetInterface(LPCTSTR name) {
  // The result travels as an untyped pointer, so it must first be cast to the very type that the
  // caller will cast it back to; with several bases their addresses can differ.
  if (IsName(name, DUI_CTR_LIST)) return static_cast<CListUI*>(this);
  if (IsName(name, DUI_CTR_ILISTOWNER)) return static_cast<IListOwnerUI*>(this);
  return CVerticalLayoutUI::GetInterface(name);
}

UINT CListUI::GetControlFlags() const { return UIFLAG_TABSTOP; }

CControlUI* CListUI::GetItemAt(int index) const { return m_pList->GetItemAt(index); }
int CListUI::GetItemIndex(CControlUI* control) const { return m_pList->GetItemIndex(control); }
int CListUI::GetCount() const { return m_pList->GetCount(); }

bool CListUI::SetItemIndex(CControlUI* control, int index) {
  // The old position is needed after the move, to work out where the selected row has gone.
  int from = m_pList->GetItemIndex(control);
  if (from < 0 || !m_pList->SetItemIndex(control, index)) return false;
  // The selection stays with its row, not its number. With row 3 selected, moving row 1 to 5 makes
  // it 2, and moving row 5 to 1 makes it 4.
  if (m_iCurSel == from) m_iCurSel = index;
  else if (from < m_iCurSel && index >= m_iCurSel) --m_iCurSel;
  else if (from > m_iCurSel && index <= m_iCurSel && m_iCurSel >= 0) ++m_iCurSel;
  // Rows before the smaller of the two positions keep their index.
  Renumber(std::min(from, index));
  return true;
}

bool CListUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CListUI::AddAt(CControlUI* control, int index) {
  if (!control) return false;
  // Sorts by kind: a header replaces the current one, a header item becomes a column, and anything
  // else goes into the body. The index matters only for the last kind.
  if (control->GetInterface(DUI_CTR_LISTHEADER)) {
    // A header of the skin takes the place of the empty one.
    if (m_pHeader) CVerticalLayoutUI::Remove(m_pHeader);
    m_pHeader = static_cast<CListHeaderUI*>(control);
    return CVerticalLayoutUI::AddAt(m_pHeader, 0);
  }
  if (control->GetInterface(DUI_CTR_LISTHEADERITEM)) return m_pHeader->Add(control);
  if (index < 0 || index > GetCount()) return false;
  if (!m_pList->AddAt(control, index)) return false;
  if (IListItemUI* item = ListItemOf(control)) item->SetOwner(this);
  // Inserting at or before the selected row pushes it down: with row 2 selected, an insert at 2
  // makes it 3. Without a selection, -1 is below any valid index and stays.
  if (m_iCurSel >= index) ++m_iCurSel;
  Renumber(index);
  return true;
}

bool CListUI::Remove(CControlUI* control) {
  if (control && control == m_pHeader) return false;  // the header stays; hide it instead
  // Only a column of this list's own header is taken out here; any other control is looked up
  // among the rows.
  if (control && control->GetInterface(DUI_CTR_LISTHEADERITEM) && m_pHeader->GetItemIndex(control) >= 0)
    return m_pHeader->Remove(control);
  int index = m_pList->GetItemIndex(control);
  if (index < 0) return false;
  // Done before the removal, because the row may no longer exist after it.
  if (IListItemUI* item = ListItemOf(control)) item->SetOwner(nullptr);  // a removed row selects nothing
  m_pList->Remove(control);
  // Removing the selected row clears the selection without an "itemselect" notification; removing
  // one above it shifts the number down by one.
  if (index == m_iCurSel) m_iCurSel = -1;
  else if (index < m_iCurSel) --m_iCurSel;
  Renumber(index);
  return true;
}

bool CListUI::RemoveAt(int index) {
  CControlUI* control = GetItemAt(index);
  return control && Remove(control);
}

// Empties the body only: the header and its columns stay. Rows lose their owner before they go, as
// in Remove.
void CListUI::RemoveAll() {
  m_iCurSel = -1;
  for (int i = 0; i < m_pList->GetCount(); ++i)
    if (IListItemUI* item = ListItemOf(m_pList->GetItemAt(i))) item->SetOwner(nullptr);
  m_pList->RemoveAll();
}

void CListUI::Renumber(int from) {
  // Controls that are not rows still take up an index, but are not told it.
  for (int i = std::max(0, from); i < m_pList->GetCount(); ++i)
    if (IListItemUI* item = ListItemOf(m_pList->GetItemAt(i))) item->SetIndex(i);
}

// Starts with index itself and skips hidden, disabled and non-row controls: going down from 3 with
// row 3 hidden gives 4. A start outside the list gives -1, so callers may pass the selection plus
// or minus one unchecked.
int CListUI::FindSelectable(int index, bool forward) const {
  int count = GetCount();
  for (int i = index; i >= 0 && i < count; i += forward ? 1 : -1) {
    CControlUI* c = GetItemAt(i);
    if (ListItemOf(c) && c->IsVisible() && c->IsEnabled()) return i;
  }
  return -1;
}

bool CListUI::SelectItem(int index, bool takeFocus) {
  // Selecting the current row again succeeds without a notification.
  if (index == m_iCurSel) return true;
  int old = m_iCurSel;
  if (old >= 0) {
    // Cleared before the row is told, so a row that asks its list meanwhile no longer finds itself
    // selected.
    m_iCurSel = -1;
    if (IListItemUI* item = ListItemOf(GetItemAt(old))) item->Select(false);
  }
  // From here on the old selection is gone. A negative index is thus the way to clear it, and a
  // row that cannot be selected also leaves the list with none; both return false and send
  // nothing.
  if (index < 0) return false;
  CControlUI* control = GetItemAt(index);
  IListItemUI* item = ListItemOf(control);
  if (!item || !control->IsVisible() || !control->IsEnabled()) return false;
  // Set before Select(true) so the list already agrees with the row; a row that refuses has it
  // undone.
  m_iCurSel = index;
  if (!item->Select(true)) {
    m_iCurSel = -1;
    return false;
  }
  EnsureVisible(index);
  if (takeFocus) control->SetFocus();
  // Carries the new index and the previous one, which is -1 if nothing was selected.
  if (m_pManager)
    m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(index), static_cast<LPARAM>(old));
  return true;
}

void CListUI::EnsureVisible(int index) {
  CControlUI* control = GetItemAt(index);
  // Without a scroll range there is nowhere to scroll to.
  if (!control || m_pList->GetScrollRange().cy <= 0) return;
  RECT item = control->GetPos();
  RECT inset = m_pList->GetInset();
  RECT body = m_pList->GetPos();
  body.top += inset.top;
  body.bottom -= inset.bottom;
  // The smallest shift that brings the row to the nearer edge: with a body from 100 to 300, a row
  // from 290 to 320 gives 20 and one from 80 to 110 gives -20. A row fully inside gives 0 and the
  // list stays put.
  int dy = 0;
  if (item.top < body.top) dy = item.top - body.top;
  else if (item.bottom > body.bottom) dy = item.bottom - body.bottom;
  if (dy == 0) return;
  SIZE pos = m_pList->GetScrollPos();
  m_pList->SetScrollPos(SIZE{pos.cx, pos.cy + dy});
}

SIZE CListUI::GetScrollPos() const { return m_pList->GetScrollPos(); }
void CListUI::SetScrollPos(SIZE pos) { m_pList->SetScrollPos(pos); }
SIZE CListUI::GetScrollRange() const { return m_pList->GetScrollRange(); }
void CListUI::LineUp() { m_pList->LineUp(); }
void CListUI::LineDown() { m_pList->LineDown(); }

void CListUI::SetPos(RECT rc, bool needInvalidate) {
  // Has to run first: the column rectangles read below come from this layout.
  CVerticalLayoutUI::SetPos(rc, needInvalidate);
  // Columns beyond UILIST_MAX_COLUMNS still stand in the header, but are not passed to the rows.
  m_ListInfo.nColumns = std::min(m_pHeader->GetCount(), UILIST_MAX_COLUMNS);
  if (m_ListInfo.nColumns == 0) return;
  if (!m_pHeader->IsVisible()) {
    // A hidden header still gives the columns: lay it out at no height.
    for (int i = 0; i < m_pHeader->GetCount(); ++i) m_pHeader->GetItemAt(i)->SetInternVisible(true);
    RECT content = ContentRect();
    m_pHeader->SetPos(RECT{content.left, content.top, content.right, content.top}, false);
  }
  for (int i = 0; i < m_ListInfo.nColumns; ++i) {
    CControlUI* column = m_pHeader->GetItemAt(i);
    // A hidden column keeps its place with an empty rectangle, so the numbers of the columns after
    // it do not shift.
    m_ListInfo.rcColumn[i] = column->IsVisible() ? column->GetPos() : RECT{};
  }
}

void CListUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS: CVerticalLayoutUI::DoEvent(event); return;
    case UIEVENT_KEYDOWN: {
      // -2 means the key is not one of the list's and goes on to the layout. -1 means it is, but
      // no row was found: the key is used up and the selection stays.
      int next = -2;
      switch (event.chKey) {
        case VK_UP: next = FindSelectable(m_iCurSel - 1, false); break;
        // Without a selection m_iCurSel is -1, so Down starts at row 0, while Up starts at -2 and
        // finds nothing.
        case VK_DOWN: next = FindSelectable(m_iCurSel + 1, true); break;
        case VK_HOME: next = FindSelectable(0, true); break;
        case VK_END: next = FindSelectable(GetCount() - 1, false); break;
        case VK_RETURN:
          if (CControlUI* current = GetItemAt(m_iCurSel)) current->Activate();
          return;
        default: break;
      }
      if (next == -2) break;
      if (next >= 0) SelectItem(next, true);
      return;
    }
    case UIEVENT_SCROLLWHEEL: {
      bool up = LOWORD(event.wParam) == SB_LINEUP;
      // In this mode the wheel moves the selection and never reaches the layout, not even at
      // either end of the list.
      if (m_bScrollSelect) {
        int next = up ? FindSelectable(m_iCurSel - 1, false) : FindSelectable(m_iCurSel + 1, true);
        if (next >= 0) SelectItem(next, true);
        return;
      }
      // A body that cannot scroll leaves the wheel to the base class.
      if (m_pList->IsVScrollEnabled() && m_pList->GetScrollRange().cy > 0) {
        if (up) m_pList->LineUp();
        else m_pList->LineDown();
        return;
      }
      break;
    }
    default: break;
  }
  CVerticalLayoutUI::DoEvent(event);
}

// Font, style and padding can change how much room a row needs, so these setters ask for a new
// layout; the colours and pictures below only need a repaint.
void CListUI::SetItemFont(int index) {
  m_ListInfo.nFont = index;
  NeedUpdate();
}
void CListUI::SetItemTextStyle(UINT style) {
  m_ListInfo.uTextStyle = style;
  NeedUpdate();
}
void CListUI::SetItemTextPadding(RECT padding) {
  m_ListInfo.rcTextPadding = padding;
  NeedUpdate();
}
void CListUI::SetItemTextColor(DWORD color) {
  m_ListInfo.dwTextColor = color;
  Invalidate();
}
void CListUI::SetItemBkColor(DWORD color) {
  m_ListInfo.dwBkColor = color;
  Invalidate();
}
void CListUI::SetItemBkImage(LPCTSTR image) {
  m_ListInfo.sBkImage = image;
  Invalidate();
}
void CListUI::SetAlternateBk(bool alternate) {
  m_ListInfo.bAlternateBk = alternate;
  Invalidate();
}
void CListUI::SetSelectedItemTextColor(DWORD color) {
  m_ListInfo.dwSelectedTextColor = color;
  Invalidate();
}
void CListUI::SetSelectedItemBkColor(DWORD color) {
  m_ListInfo.dwSelectedBkColor = color;
  Invalidate();
}
void CListUI::SetSelectedItemImage(LPCTSTR image) {
  m_ListInfo.sSelectedImage = image;
  Invalidate();
}
void CListUI::SetHotItemTextColor(DWORD color) {
  m_ListInfo.dwHotTextColor = color;
  Invalidate();
}
void CListUI::SetHotItemBkColor(DWORD color) {
  m_ListInfo.dwHotBkColor = color;
  Invalidate();
}
void CListUI::SetHotItemImage(LPCTSTR image) {
  m_ListInfo.sHotImage = image;
  Invalidate();
}
void CListUI::SetDisabledItemTextColor(DWORD color) {
  m_ListInfo.dwDisabledTextColor = color;
  Invalidate();
}
void CListUI::SetDisabledItemBkColor(DWORD color) {
  m_ListInfo.dwDisabledBkColor = color;
  Invalidate();
}
void CListUI::SetDisabledItemImage(LPCTSTR image) {
  m_ListInfo.sDisabledImage = image;
  Invalidate();
}
void CListUI::SetItemLineColor(DWORD color) {
  m_ListInfo.dwLineColor = color;
  Invalidate();
}
void CListUI::SetItemShowHtml(bool showHtml) {
  m_ListInfo.bShowHtml = showHtml;
  Invalidate();
}

void CListUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
  CDuiString n(name);
  CDuiString v(value);
  // Any value but "hidden" shows the header. A hidden one still supplies the column widths, see
  // SetPos.
  if (n == L"header") m_pHeader->SetVisible(v != L"hidden");
  else if (n == L"headerbkimage") m_pHeader->SetBkImage(value);
  else if (n == L"vscrollbar") m_pList->EnableVScroll(ParseBool(value));
  else if (n == L"childpadding") m_pList->SetChildPadding(ParseInt(value));
  else if (n == L"scrollselect") SetScrollSelect(ParseBool(value));
  else if (n == L"multiexpanding") SetMultiExpanding(ParseBool(value));
  else if (n == L"itemfont") SetItemFont(ParseInt(value));
  else if (n == L"itemalign") {
    // Only the horizontal bits change. DT_LEFT is zero, so "left" needs no branch, and an unknown
    // value ends up left as well.
    UINT style = m_ListInfo.uTextStyle & ~static_cast<UINT>(DT_LEFT | DT_CENTER | DT_RIGHT);
    if (v.Find(L"center") >= 0) style |= DT_CENTER;
    else if (v.Find(L"right") >= 0) style |= DT_RIGHT;
    SetItemTextStyle(style);
  } else if (n == L"itemendellipsis") {
    UINT style = m_ListInfo.uTextStyle;
    if (ParseBool(value)) style |= DT_END_ELLIPSIS;
    else style &= ~static_cast<UINT>(DT_END_ELLIPSIS);
    SetItemTextStyle(style);
  } else if (n == L"itemtextpadding") SetItemTextPadding(ParseRect(value));
  else if (n == L"itemtextcolor") SetItemTextColor(ParseColor(value));
  else if (n == L"itembkcolor") SetItemBkColor(ParseColor(value));
  else if (n == L"itembkimage") SetItemBkImage(value);
  else if (n == L"itemaltbk") SetAlternateBk(ParseBool(value));
  else if (n == L"itemselectedtextcolor") SetSelectedItemTextColor(ParseColor(value));
  else if (n == L"itemselectedbkcolor") SetSelectedItemBkColor(ParseColor(value));
  else if (n == L"itemselectedimage") SetSelectedItemImage(value);
  else if (n == L"itemhottextcolor") SetHotItemTextColor(ParseColor(value));
  else if (n == L"itemhotbkcolor") SetHotItemBkColor(ParseColor(value));
  else if (n == L"itemhotimage") SetHotItemImage(value);
  else if (n == L"itemdisabledtextcolor") SetDisabledItemTextColor(ParseColor(value));
  else if (n == L"itemdisabledbkcolor") SetDisabledItemBkColor(ParseColor(value));
  else if (n == L"itemdisabledimage") SetDisabledItemImage(value);
  else if (n == L"itemlinecolor") SetItemLineColor(ParseColor(value));
  else if (n == L"itemshowhtml") SetItemShowHtml(ParseBool(value));
  else CVerticalLayoutUI::SetAttribute(name, value);
}

}  // namespace DuiLib
