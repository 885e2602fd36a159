#include "duilib/ui_container.h"

#include <algorithm>
#include <cwchar>

#include "duilib/ui_attributes.h"
#include "duilib/ui_builder.h"
#include "duilib/ui_manager.h"
#include "duilib/ui_render.h"

namespace DuiLib {
namespace {

constexpr int kScrollLine = 30;
constexpr int kScrollBarWidth = 6;

bool IsName(LPCTSTR a, LPCTSTR b) { return a && b && std::wcscmp(a, b) == 0; }

int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

// A container's teardown asks the processor for the controls it deletes a little ahead of their
// deletion, so that deleting many children does not wait for memory one control at a time. The
// stock controls take up to 880 bytes; fetching past a smaller one is harmless.
constexpr size_t kControlFetchBytes = 1024;
constexpr size_t kFetchAhead = 2;

void FetchAhead(const CControlUI* control) {
  const char* bytes = reinterpret_cast<const char*>(control);
  for (size_t at = 0; at < kControlFetchBytes; at += 64) __builtin_prefetch(bytes + at);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CContainerUI

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
  m_bDelayedDestroy = false;
  RemoveAll();
}

LPCTSTR CContainerUI::GetClass() const { return L"ContainerUI"; }

LPVOID CContainerUI::GetInterface(LPCTSTR name) {
  if (IsName(name, DUI_CTR_ICONTAINER)) return static_cast<IContainerUI*>(this);
  if (IsName(name, DUI_CTR_CONTAINER)) return static_cast<CContainerUI*>(this);
  return CControlUI::GetInterface(name);
}

CControlUI* CContainerUI::GetItemAt(int index) const {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return nullptr;
  return m_items[static_cast<size_t>(index)];
}

int CContainerUI::GetItemIndex(CControlUI* control) const { return OwnIndexOf(control); }

int CContainerUI::OwnIndexOf(CControlUI* control) const {
  // From the end: removing an item shifts those after it anyway, so a removal costs what lies
  // behind the item, and emptying a container from its last item stays linear.
  auto it = std::find(m_items.rbegin(), m_items.rend(), control);
  return it == m_items.rend() ? -1 : static_cast<int>(m_items.rend() - it) - 1;
}

bool CContainerUI::SetItemIndex(CControlUI* control, int index) {
  int from = GetItemIndex(control);
  if (from < 0 || index < 0 || index >= GetCount()) return false;
  m_items.erase(m_items.begin() + from);
  m_items.insert(m_items.begin() + index, control);
  NeedUpdate();
  return true;
}

int CContainerUI::GetCount() const { return static_cast<int>(m_items.size()); }

bool CContainerUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CContainerUI::AddAt(CControlUI* control, int index) {
  if (!control || index < 0 || index > static_cast<int>(m_items.size())) return false;
  if (m_pManager) m_pManager->InitControls(control, this);
  else control->SetManager(nullptr, this, false);
  if (IsVisible()) NeedUpdate();
  else control->SetInternVisible(false);
  m_items.insert(m_items.begin() + index, control);
  return true;
}

bool CContainerUI::Remove(CControlUI* control) {
  int index = OwnIndexOf(control);
  if (index < 0) return false;
  m_items.erase(m_items.begin() + index);
  NeedUpdate();
  if (m_bAutoDestroy) {
    if (m_bDelayedDestroy && m_pManager) m_pManager->AddDelayedCleanup(control);
    else delete control;
  }
  return true;
}

bool CContainerUI::RemoveAt(int index) {
  CControlUI* control = GetItemAt(index);
  return control && Remove(control);
}

void CContainerUI::RemoveAll() {
  std::vector<CControlUI*> items;
  items.swap(m_items);
  if (m_bAutoDestroy && m_bDelayedDestroy && m_pManager) {
    for (CControlUI* c : items) m_pManager->AddDelayedCleanup(c);
  } else if (m_bAutoDestroy) {
    for (size_t i = 0; i < items.size(); ++i) {
      if (i + kFetchAhead < items.size()) FetchAhead(items[i + kFetchAhead]);
      delete items[i];
    }
  }
  m_szScrollPos = SIZE{};
  NeedUpdate();
}

void CContainerUI::DoEvent(TEventUI& event) {
  if (HandleScrollBarMouse(event)) return;
  if (event.Type == UIEVENT_SCROLLWHEEL && m_bVScroll && m_szScrollRange.cy > 0) {
    if (LOWORD(event.wParam) == SB_LINEUP) LineUp();
    else LineDown();
    return;
  }
  CControlUI::DoEvent(event);
}

void CContainerUI::SetVisible(bool visible) {
  if (m_bVisible == visible) return;
  CControlUI::SetVisible(visible);
  for (CControlUI* c : m_items) c->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool visible) {
  CControlUI::SetInternVisible(visible);
  for (CControlUI* c : m_items) c->SetInternVisible(IsVisible());
}

void CContainerUI::SetMouseEnabled(bool enable) { CControlUI::SetMouseEnabled(enable); }

void CContainerUI::SetInset(RECT inset) {
  m_rcInset = inset;
  NeedUpdate();
}

void CContainerUI::SetChildPadding(int padding) {
  m_iChildPadding = padding;
  NeedUpdate();
}

void CContainerUI::SetScrollPos(SIZE pos) {
  pos.cy = Clamp(pos.cy, 0, m_szScrollRange.cy);
  pos.cx = Clamp(pos.cx, 0, m_szScrollRange.cx);
  if (pos.cy == m_szScrollPos.cy && pos.cx == m_szScrollPos.cx) return;
  m_szScrollPos = pos;
  SetPos(m_rcItem);
  Invalidate();
  if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_SCROLL);
}

void CContainerUI::LineUp() { SetScrollPos(SIZE{m_szScrollPos.cx, m_szScrollPos.cy - kScrollLine}); }
void CContainerUI::LineDown() { SetScrollPos(SIZE{m_szScrollPos.cx, m_szScrollPos.cy + kScrollLine}); }

RECT CContainerUI::ContentRect() const {
  RECT rc = m_rcItem;
  rc.left += m_rcInset.left;
  rc.top += m_rcInset.top;
  rc.right -= m_rcInset.right;
  rc.bottom -= m_rcInset.bottom;
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  return rc;
}

void CContainerUI::SetContentHeight(int height) {
  RECT rc = ContentRect();
  int range = m_bVScroll ? std::max(0, height - static_cast<int>(rc.bottom - rc.top)) : 0;
  m_szScrollRange.cy = range;
  if (m_szScrollPos.cy > range) m_szScrollPos.cy = range;
}

void CContainerUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  if (m_items.empty()) return;
  RECT content = ContentRect();
  PlaceChildren([&](CControlUI* c) {
    RECT padding = c->GetPadding();
    RECT r{content.left + padding.left, content.top + padding.top, content.right - padding.right,
           content.bottom - padding.bottom};
    c->SetPos(r, false);
  });
}

void CContainerUI::PlaceChildren(const std::function<void(CControlUI*)>& place) {
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
    CControlUI* c = m_items[static_cast<size_t>(i)];
    if (!c->IsVisible()) continue;
    if (c->IsFloat()) SetFloatPos(i);
    else place(c);
  }
}

void CContainerUI::SetFloatPos(int index) {
  CControlUI* c =
      index >= 0 && index < static_cast<int>(m_items.size()) ? m_items[static_cast<size_t>(index)] : nullptr;
  if (!c || !c->IsVisible() || !c->IsFloat()) return;
  SIZE xy = c->GetFixedXY();
  SIZE size{c->GetFixedWidth(), c->GetFixedHeight()};
  if (size.cx == 0 || size.cy == 0) {
    SIZE est = c->EstimateSize(SIZE{m_rcItem.right - m_rcItem.left, m_rcItem.bottom - m_rcItem.top});
    if (size.cx == 0) size.cx = est.cx;
    if (size.cy == 0) size.cy = est.cy;
  }
  RECT r;
  r.left = xy.cx >= 0 ? m_rcItem.left + xy.cx : m_rcItem.right + xy.cx;
  r.top = xy.cy >= 0 ? m_rcItem.top + xy.cy : m_rcItem.bottom + xy.cy;
  r.right = r.left + size.cx;
  r.bottom = r.top + size.cy;
  c->SetPos(r, false);
}

void CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint) {
  RECT rcTemp;
  if (!IntersectRect(&rcTemp, &rcPaint, &m_rcItem)) return;
  CControlUI::DoPaint(hDC, rcPaint);
  if (m_items.empty()) return;
  win32::Canvas* canvas = win32::CanvasFromHdc(hDC);
  RECT content = ContentRect();
  RECT clip;
  if (!IntersectRect(&clip, &rcTemp, &content)) clip = RECT{};
  if (canvas) canvas->PushClip(m_rcItem, 0, 0);
  for (CControlUI* c : m_items) {
    if (!c->IsVisible()) continue;
    const RECT& pos = c->GetPos();
    RECT hit;
    if (c->IsFloat()) {
      if (IntersectRect(&hit, &rcTemp, &pos)) c->DoPaint(hDC, rcTemp);
    } else if (IntersectRect(&hit, &clip, &pos)) {
      if (canvas) canvas->PushClip(content, 0, 0);
      c->DoPaint(hDC, clip);
      if (canvas) canvas->PopClip();
    }
  }
  if (m_bVScroll && m_szScrollRange.cy > 0) PaintScrollBar(hDC);
  if (canvas) canvas->PopClip();
}

RECT CContainerUI::ScrollTrackRect() const {
  if (!m_bVScroll || m_szScrollRange.cy <= 0) return RECT{};
  RECT content = ContentRect();
  return RECT{content.right - kScrollBarWidth, content.top, content.right, content.bottom};
}

RECT CContainerUI::ScrollThumbRect() const {
  RECT track = ScrollTrackRect();
  int viewH = track.bottom - track.top;
  int total = viewH + m_szScrollRange.cy;
  if (viewH <= 0 || total <= 0) return RECT{};
  int thumbH = std::min(viewH, std::max(20, viewH * viewH / total));
  int thumbTop = track.top + (viewH - thumbH) * m_szScrollPos.cy / std::max(1, m_szScrollRange.cy);
  return RECT{track.left, thumbTop, track.right - 1, thumbTop + thumbH};
}

bool CContainerUI::HandleScrollBarMouse(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN: {
      RECT track = ScrollTrackRect();
      if (event.pSender != this || !PtInRect(&track, event.ptMouse)) return false;
      RECT thumb = ScrollThumbRect();
      int page = std::max(kScrollLine, static_cast<int>(track.bottom - track.top) - kScrollLine);
      if (event.ptMouse.y < thumb.top) SetScrollPos(SIZE{m_szScrollPos.cx, m_szScrollPos.cy - page});
      else if (event.ptMouse.y >= thumb.bottom) SetScrollPos(SIZE{m_szScrollPos.cx, m_szScrollPos.cy + page});
      else {
        m_bThumbDragging = true;
        m_nThumbDragFromY = event.ptMouse.y;
        m_nThumbDragFromPos = m_szScrollPos.cy;
      }
      return true;
    }
    case UIEVENT_MOUSEMOVE: {
      if (!m_bThumbDragging) return false;
      RECT track = ScrollTrackRect();
      RECT thumb = ScrollThumbRect();
      int free = (track.bottom - track.top) - (thumb.bottom - thumb.top);
      if (free > 0) {
        long long moved = static_cast<long long>(event.ptMouse.y - m_nThumbDragFromY) * m_szScrollRange.cy / free;
        SetScrollPos(SIZE{m_szScrollPos.cx, m_nThumbDragFromPos + static_cast<int>(moved)});
      }
      return true;
    }
    case UIEVENT_BUTTONUP:
      if (!m_bThumbDragging) return false;
      m_bThumbDragging = false;
      return true;
    default: return false;
  }
}

void CContainerUI::PaintScrollBar(HDC hDC) {
  RECT thumb = ScrollThumbRect();
  if (IsRectEmpty(&thumb)) return;
  CRenderEngine::DrawRoundColor(hDC, thumb, kScrollBarWidth, kScrollBarWidth,
                                m_bThumbDragging ? 0xC0606060 : 0x80808080);
}

void CContainerUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
  const AttributeText n(name);
  if (n == L"inset") SetInset(ParseRect(value));
  else if (n == L"childpadding") SetChildPadding(ParseInt(value));
  else if (n == L"mousechild") SetMouseChildEnabled(ParseBool(value));
  else if (n == L"vscrollbar") EnableVScroll(ParseBool(value));
  else if (n == L"hscrollbar" || n == L"vscrollbarstyle" || n == L"hscrollbarstyle") {
  }  // horizontal scrolling is not offered; the bar style is fixed
  else if (n == L"autodestroy")
    SetAutoDestroy(ParseBool(value));
  else if (n == L"delayeddestroy") SetDelayedDestroy(ParseBool(value));
  else CControlUI::SetAttribute(name, value);
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  for (CControlUI* c : m_items) c->SetManager(manager, this, init);
  CControlUI::SetManager(manager, parent, init);
}

CControlUI* CContainerUI::FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) {
  if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  if ((flags & UIFIND_HITTEST) && !PtInRect(&m_rcItem, *static_cast<LPPOINT>(data))) return nullptr;
  if ((flags & UIFIND_HITTEST) && !m_bMouseChildEnabled) {
    return m_bMouseEnabled ? proc(this, data) : nullptr;
  }
  if (flags & UIFIND_ME_FIRST) {
    if (CControlUI* me = CControlUI::FindControl(proc, data, flags)) return me;
  }
  const bool hitTest = (flags & UIFIND_HITTEST) != 0;
  const RECT content = hitTest ? ContentRect() : RECT{};  // only a hit test needs it
  auto visit = [&](CControlUI* c) -> CControlUI* {
    if (hitTest && !c->IsFloat() && !PtInRect(&content, *static_cast<LPPOINT>(data))) return nullptr;
    return c->FindControl(proc, data, flags);
  };
  if (flags & UIFIND_TOP_FIRST) {
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
      if (CControlUI* found = visit(*it)) return found;
  } else {
    for (CControlUI* c : m_items)
      if (CControlUI* found = visit(c)) return found;
  }
  if (flags & UIFIND_ME_FIRST) return nullptr;
  return CControlUI::FindControl(proc, data, flags);
}

CControlUI* CContainerUI::FindSubControl(LPCTSTR name) {
  if (!name) return nullptr;
  auto byName = [](CControlUI* c, LPVOID data) -> CControlUI* {
    return c->GetName() == static_cast<LPCTSTR>(data) ? c : nullptr;
  };
  for (CControlUI* c : m_items)
    if (CControlUI* found = c->FindControl(byName, const_cast<wchar_t*>(name), UIFIND_ALL)) return found;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Linear layouts

namespace {

struct Extent {
  int fixed = 0;  // along the main axis, 0 = share the rest
  int min = 0;
  int max = 9999;
  int padBefore = 0;
  int padAfter = 0;
};

// Lays `items` along one axis of length `available`; returns each item's main-axis length.
std::vector<int> Distribute(const std::vector<Extent>& items, int available, int childPadding) {
  std::vector<int> sizes(items.size(), 0);
  int fixedTotal = 0;
  int shared = 0;
  for (const auto& e : items) {
    fixedTotal += e.padBefore + e.padAfter;
    if (e.fixed > 0) fixedTotal += Clamp(e.fixed, e.min, e.max);
    else ++shared;
  }
  if (!items.empty()) fixedTotal += childPadding * static_cast<int>(items.size() - 1);
  int rest = std::max(0, available - fixedTotal);
  int each = shared ? rest / shared : 0;
  int given = 0;
  int seen = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& e = items[i];
    if (e.fixed > 0) {
      sizes[i] = Clamp(e.fixed, e.min, e.max);
      continue;
    }
    ++seen;
    int s = seen == shared ? rest - given : each;  // the last shared item takes the remainder
    s = Clamp(s, e.min, e.max);
    sizes[i] = std::max(0, s);
    given += sizes[i];
  }
  return sizes;
}

}  // namespace

LPCTSTR CVerticalLayoutUI::GetClass() const { return L"VerticalLayoutUI"; }
LPVOID CVerticalLayoutUI::GetInterface(LPCTSTR name) {
  if (IsName(name, DUI_CTR_VERTICALLAYOUT)) return this;
  return CContainerUI::GetInterface(name);
}

void CVerticalLayoutUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  RECT content = ContentRect();
  SIZE available{content.right - content.left, content.bottom - content.top};
  if (m_bVScroll && m_szScrollRange.cy > 0) available.cx -= kScrollBarWidth;
  std::vector<CControlUI*> flow;
  std::vector<Extent> extents;
  PlaceChildren([&](CControlUI* c) {
    SIZE est = c->EstimateSize(available);
    RECT pad = c->GetPadding();
    flow.push_back(c);
    extents.push_back(Extent{est.cy, c->GetMinHeight(), c->GetMaxHeight(), pad.top, pad.bottom});
  });
  std::vector<int> heights = Distribute(extents, available.cy, m_iChildPadding);
  int y = content.top - m_szScrollPos.cy;
  int total = 0;
  for (size_t i = 0; i < flow.size(); ++i) {
    CControlUI* c = flow[i];
    RECT pad = c->GetPadding();
    SIZE est = c->EstimateSize(available);
    int w = est.cx > 0 ? est.cx : available.cx - pad.left - pad.right;
    w = Clamp(w, c->GetMinWidth(), c->GetMaxWidth());
    RECT r{content.left + pad.left, y + pad.top, content.left + pad.left + std::max(0, w), y + pad.top + heights[i]};
    c->SetPos(r, false);
    int step = heights[i] + pad.top + pad.bottom + (i + 1 < flow.size() ? m_iChildPadding : 0);
    y += step;
    total += step;
  }
  int oldRange = m_szScrollRange.cy;
  SetContentHeight(total);
  if (oldRange != m_szScrollRange.cy) SetPos(rc, false);  // the bar appeared or went
}

LPCTSTR CHorizontalLayoutUI::GetClass() const { return L"HorizontalLayoutUI"; }
LPVOID CHorizontalLayoutUI::GetInterface(LPCTSTR name) {
  if (IsName(name, DUI_CTR_HORIZONTALLAYOUT)) return this;
  return CContainerUI::GetInterface(name);
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  RECT content = ContentRect();
  SIZE available{content.right - content.left, content.bottom - content.top};
  std::vector<CControlUI*> flow;
  std::vector<Extent> extents;
  PlaceChildren([&](CControlUI* c) {
    SIZE est = c->EstimateSize(available);
    RECT pad = c->GetPadding();
    flow.push_back(c);
    extents.push_back(Extent{est.cx, c->GetMinWidth(), c->GetMaxWidth(), pad.left, pad.right});
  });
  std::vector<int> widths = Distribute(extents, available.cx, m_iChildPadding);
  int x = content.left;
  for (size_t i = 0; i < flow.size(); ++i) {
    CControlUI* c = flow[i];
    RECT pad = c->GetPadding();
    SIZE est = c->EstimateSize(available);
    int h = est.cy > 0 ? est.cy : available.cy - pad.top - pad.bottom;
    h = Clamp(h, c->GetMinHeight(), c->GetMaxHeight());
    RECT r{x + pad.left, content.top + pad.top, x + pad.left + widths[i], content.top + pad.top + std::max(0, h)};
    c->SetPos(r, false);
    x += widths[i] + pad.left + pad.right + m_iChildPadding;
  }
}

// ---------------------------------------------------------------------------------------------
// Tile layout

LPCTSTR CTileLayoutUI::GetClass() const { return L"TileLayoutUI"; }
LPVOID CTileLayoutUI::GetInterface(LPCTSTR name) {
  if (IsName(name, DUI_CTR_TILELAYOUT)) return this;
  return CContainerUI::GetInterface(name);
}

void CTileLayoutUI::SetColumns(int columns) {
  if (columns <= 0) return;
  m_nColumns = columns;
  NeedUpdate();
}

void CTileLayoutUI::SetItemSize(SIZE size) {
  m_szItem = size;
  NeedUpdate();
}

void CTileLayoutUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
  const AttributeText n(name);
  if (n == L"columns") SetColumns(ParseInt(value));
  else if (n == L"itemsize") SetItemSize(ParseSize(value));
  else CContainerUI::SetAttribute(name, value);
}

void CTileLayoutUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  RECT content = ContentRect();
  int width = content.right - content.left;
  int columns = m_nColumns;
  if (m_szItem.cx > 0) columns = std::max(1, width / m_szItem.cx);
  int cellW = m_szItem.cx > 0 ? m_szItem.cx : width / std::max(1, columns);
  int x = content.left;
  int y = content.top - m_szScrollPos.cy;
  int col = 0;
  int rowH = 0;
  PlaceChildren([&](CControlUI* c) {
    RECT pad = c->GetPadding();
    SIZE est = c->EstimateSize(SIZE{cellW, content.bottom - content.top});
    int h = m_szItem.cy > 0 ? m_szItem.cy : (est.cy > 0 ? est.cy : cellW);
    RECT cell{x, y, x + cellW, y + h};
    RECT r{cell.left + pad.left, cell.top + pad.top, cell.right - pad.right, cell.bottom - pad.bottom};
    if (est.cx > 0 && m_szItem.cx == 0) r.right = r.left + est.cx;
    c->SetPos(r, false);
    rowH = std::max(rowH, h);
    if (++col >= columns) {
      col = 0;
      x = content.left;
      y += rowH + m_iChildPadding;
      rowH = 0;
    } else {
      x += cellW + m_iChildPadding;
    }
  });
  SetContentHeight(y + rowH + m_szScrollPos.cy - content.top);
}

// ---------------------------------------------------------------------------------------------
// Tab layout

LPCTSTR CTabLayoutUI::GetClass() const { return L"TabLayoutUI"; }
LPVOID CTabLayoutUI::GetInterface(LPCTSTR name) {
  if (IsName(name, DUI_CTR_TABLAYOUT)) return this;
  return CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
  if (!CContainerUI::AddAt(control, index)) return false;
  if (m_iCurSel == -1 && control->IsVisible()) {
    m_iCurSel = GetItemIndex(control);
  } else {
    if (index <= m_iCurSel && m_iCurSel >= 0 && GetCount() > 1) ++m_iCurSel;
    control->SetVisible(GetItemIndex(control) == m_iCurSel);
  }
  return true;
}

bool CTabLayoutUI::Remove(CControlUI* control) {
  int index = GetItemIndex(control);
  if (!CContainerUI::Remove(control)) return false;
  if (m_iCurSel == index) {
    m_iCurSel = -1;
    if (GetCount() > 0) SelectItem(0);
  } else if (m_iCurSel > index) {
    --m_iCurSel;
  }
  return true;
}

void CTabLayoutUI::RemoveAll() {
  m_iCurSel = -1;
  CContainerUI::RemoveAll();
}

bool CTabLayoutUI::SelectItem(int index) {
  if (index < 0 || index >= GetCount()) return false;
  if (index == m_iCurSel) return true;
  int old = m_iCurSel;
  m_iCurSel = index;
  for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetVisible(i == index);
  NeedParentUpdate();
  if (m_pManager) {
    m_pManager->SetNextTabControl();
    m_pManager->SendNotify(this, L"tabselect", static_cast<WPARAM>(m_iCurSel), static_cast<LPARAM>(old));
  }
  return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* control) { return SelectItem(GetItemIndex(control)); }

void CTabLayoutUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
  if (CDuiString(name) == L"selectedid") SelectItem(ParseInt(value));
  else CContainerUI::SetAttribute(name, value);
}

// ---------------------------------------------------------------------------------------------
// Child layout

LPCTSTR CChildLayoutUI::GetClass() const { return L"ChildLayoutUI"; }

void CChildLayoutUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
  if (CDuiString(name) == L"xmlfile") m_xmlFile = value;
  else CContainerUI::SetAttribute(name, value);
}

void CChildLayoutUI::Init() {
  if (!m_xmlFile.IsEmpty() && GetCount() == 0) {
    CDialogBuilder builder;
    if (CControlUI* content = builder.Create(m_xmlFile.GetString(), nullptr, nullptr, m_pManager, nullptr))
      Add(content);
  }
  CContainerUI::Init();
}

}  // namespace DuiLib
