#include "shell/menu_wnd.h"

#include <algorithm>

#include "duilib/ui_button_ex.h"
#include "duilib/ui_render.h"

namespace DuiLib {

namespace {

bool IsName(LPCTSTR a, LPCTSTR b) { return a && b && CDuiString(a) == b; }

bool IsMenuElement(CControlUI* control) { return control && control->GetInterface(L"MenuElement") != nullptr; }

// The menu windows that are open now, for the focus test.
std::vector<HWND>& OpenMenuWindows() {
  static std::vector<HWND> windows;
  return windows;
}

}  // namespace

ContextMenuObserver& GetContextMenuObserver() {
  static ContextMenuObserver observer;
  return observer;
}

// ---- CMenuUI ----

CMenuUI::CMenuUI() {
  if (GetHeader()) GetHeader()->SetVisible(false);
}

LPVOID CMenuUI::GetInterface(LPCTSTR name) {
  if (IsName(name, L"Menu")) return static_cast<CMenuUI*>(this);
  return CListUI::GetInterface(name);
}

bool CMenuUI::Add(CControlUI* control) {
  if (!IsMenuElement(control)) return false;
  // An element's own nested elements belong to its sub-menu, not to this list.
  auto* element = static_cast<CMenuElementUI*>(control);
  for (int i = 0; i < element->GetCount(); ++i)
    if (IsMenuElement(element->GetItemAt(i))) element->GetItemAt(i)->SetInternVisible(false);
  return CListUI::Add(control);
}

bool CMenuUI::AddAt(CControlUI* control, int index) {
  if (!IsMenuElement(control)) return false;
  return CListUI::AddAt(control, index);
}

SIZE CMenuUI::EstimateSize(SIZE available) {
  int width = 0;
  int height = 0;
  int shown = 0;
  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* item = GetItemAt(i);
    if (!item || !item->IsVisible()) continue;
    SIZE sz = item->EstimateSize(available);
    width = std::max<int>(width, sz.cx);
    height += sz.cy;
    ++shown;
  }
  RECT inset = GetInset();
  int padding = shown > 1 ? (shown - 1) * GetChildPadding() : 0;
  SIZE size{width + inset.left + inset.right + 2 * GetBorderSize(),
            height + padding + inset.top + inset.bottom + 2 * GetBorderSize()};
  if (GetFixedWidth() > 0) size.cx = GetFixedWidth();
  return size;
}

// ---- CMenuElementUI ----

CMenuElementUI::CMenuElementUI() {
  SetFixedHeight(25);
  SetMouseChildEnabled(false);
}

LPVOID CMenuElementUI::GetInterface(LPCTSTR name) {
  if (IsName(name, L"MenuElement")) return static_cast<CMenuElementUI*>(this);
  return CListContainerElementUI::GetInterface(name);
}

bool CMenuElementUI::Add(CControlUI* control) {
  if (control) control->SetMouseEnabled(false);
  return CListContainerElementUI::Add(control);
}

bool CMenuElementUI::AddAt(CControlUI* control, int index) {
  if (control) control->SetMouseEnabled(false);
  return CListContainerElementUI::AddAt(control, index);
}

bool CMenuElementUI::HasNestedItems() const {
  for (int i = 0; i < GetCount(); ++i)
    if (IsMenuElement(GetItemAt(i))) return true;
  return false;
}

SIZE CMenuElementUI::EstimateSize(SIZE available) {
  SIZE size{0, GetFixedHeight()};
  IListOwnerUI* owner = const_cast<CMenuElementUI*>(this)->GetOwner();
  RECT padding = owner ? owner->GetListInfo()->rcTextPadding : RECT{};
  int font = owner ? owner->GetListInfo()->nFont : -1;
  SIZE text = CRenderEngine::GetTextSize(m_pManager, GetText(), font, DT_SINGLELINE);
  size.cx = text.cx + padding.left + padding.right + 20;
  if (size.cy <= 0) size.cy = text.cy + padding.top + padding.bottom;
  if (GetFixedWidth() > 0) size.cx = GetFixedWidth();
  return size;
}

void CMenuElementUI::DoEvent(TEventUI& event) {
  if (HasNestedItems()) {  // the program's own menus have none; their sub-menus are not offered
    CListContainerElementUI::DoEvent(event);
    return;
  }
  HWND menuWindow = m_pManager ? m_pManager->GetPaintWindow() : nullptr;
  auto announceChoice = [&] {
    ContextMenuParam param;
    param.wParam = kMenuItemChosen;
    param.nCommandId = static_cast<UINT>(GetTag());
    param.hWnd = menuWindow;
    GetContextMenuObserver().Broadcast(param);
  };
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
      if (IsEnabled()) announceChoice();
      return;
    case UIEVENT_MOUSEENTER: {
      ContextMenuParam param;
      param.wParam = kMenuCloseBelow;
      param.hWnd = menuWindow;
      GetContextMenuObserver().Broadcast(param);
      if (IsEnabled()) Select();
      CListContainerElementUI::DoEvent(event);
      return;
    }
    case UIEVENT_KEYDOWN:
      if (event.chKey == VK_RETURN && IsEnabled()) {
        // Keyboard activation chooses the item, as a click does.
        announceChoice();
        return;
      }
      break;
    default: break;
  }
  CListContainerElementUI::DoEvent(event);
}

void CMenuElementUI::DoPaint(HDC hDC, const RECT& rcPaint) {
  if (!IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem)) return;
  DrawItemBk(hDC, m_rcItem);
  DrawItemText(hDC, m_rcItem);
  for (CControlUI* child : m_items) {
    if (!child->IsVisible() || IsMenuElement(child)) continue;
    child->DoPaint(hDC, rcPaint);
  }
}

void CMenuElementUI::DrawItemText(HDC hDC, const RECT& rcItem) {
  if (GetText().IsEmpty()) return;
  IListOwnerUI* owner = GetOwner();
  if (!owner) return;
  const TListInfoUI* info = owner->GetListInfo();
  DWORD color = info->dwTextColor;
  if (!IsEnabled()) color = info->dwDisabledTextColor;
  else if (IsSelected() && info->dwSelectedTextColor) color = info->dwSelectedTextColor;
  else if ((m_uButtonState & UISTATE_HOT) && info->dwHotTextColor) color = info->dwHotTextColor;
  RECT rc = rcItem;
  rc.left += info->rcTextPadding.left;
  rc.right -= info->rcTextPadding.right;
  rc.top += info->rcTextPadding.top;
  rc.bottom -= info->rcTextPadding.bottom;
  CRenderEngine::DrawText(hDC, m_pManager, rc, GetText(), color, info->nFont,
                          DT_SINGLELINE | DT_VCENTER | info->uTextStyle);
}

// ---- CMenuBuilderCallback ----

CControlUI* CMenuBuilderCallback::CreateControl(LPCTSTR pstrClass) {
  if (IsName(pstrClass, L"Menu")) return new CMenuUI;
  if (IsName(pstrClass, L"MenuElement")) return new CMenuElementUI;
  if (IsName(pstrClass, L"ButtonEx")) return new CButtonExUI;
  return nullptr;
}

// ---- CMenuWnd ----

CMenuWnd::CMenuWnd(HWND hParent) : m_hParent(hParent) {}

void CMenuWnd::AddMenuItem(UINT commandId, const CDuiString& text, const CDuiString& iconPicture) {
  m_arrCommandIds.Add(commandId);
  m_arrTexts.Add(text);
  m_arrIcons.Add(iconPicture);
}

void CMenuWnd::Init(CMenuElementUI* pOwner, LPCTSTR xml, LPCTSTR pSkinType, POINT point, CWindowWnd* pOwnerWnd) {
  m_BasedPoint = point;
  m_pOwner = pOwner;
  m_xml = xml;
  m_sType = pSkinType;
  m_pOwnerWnd = pOwnerWnd;
  m_bCommandSent = 0;
  AddObserver(&GetContextMenuObserver());
  HWND parent = m_hParent;
  if (pOwner && pOwner->GetManager()) parent = pOwner->GetManager()->GetPaintWindow();
  Create(parent, L"", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, RECT{0, 0, 0, 0});
  if (!m_hWnd) {
    // The window could not be made: nothing is shown and nothing will delete this object.
    RemoveObserver();
    delete this;
    return;
  }
  HWND top = parent;
  while (top && GetParent(top)) top = GetParent(top);
  ::ShowWindow(m_hWnd, SW_SHOW);
  if (top) ::SendMessageW(top, WM_NCACTIVATE, TRUE, 0);
}

bool CMenuWnd::IsOpenMenuWindow(HWND hwnd) const {
  auto& open = OpenMenuWindows();
  return hwnd && std::find(open.begin(), open.end(), hwnd) != open.end();
}

bool CMenuWnd::HasAncestor(HWND candidate) const {
  for (HWND h = GetParent(m_hWnd); h; h = GetParent(h))
    if (h == candidate) return true;
  return false;
}

bool CMenuWnd::IsChoiceOfThisMenu(HWND chosenIn) const {
  for (HWND h = chosenIn; h; h = GetParent(h))
    if (h == m_hWnd) return true;
  return false;
}

BOOL CMenuWnd::Receive(ContextMenuParam param) {
  switch (param.wParam) {
    case kMenuCloseAll: Close(); break;
    case kMenuCloseBelow:
      if (HasAncestor(param.hWnd)) Close();
      break;
    case kMenuItemChosen:
      // Only the menu the item was chosen in (or the menu that opened it as a sub-menu) answers,
      // so one choice is posted once however many menus are open.
      if (!m_bCommandSent && IsChoiceOfThisMenu(param.hWnd)) {
        m_bCommandSent = 1;
        if (!m_pOwner && m_pOwnerWnd && m_pOwnerWnd->GetHWND())
          ::PostMessageW(m_pOwnerWnd->GetHWND(), WM_COMMAND, param.nCommandId, 0);
      }
      Close();
      break;
    default: break;
  }
  return TRUE;
}

LRESULT CMenuWnd::OnCreate() {
  OpenMenuWindows().push_back(m_hWnd);
  m_pm.Init(m_hWnd);
  CMenuBuilderCallback callback;
  CDialogBuilder builder;
  CControlUI* root = builder.Create(m_xml, m_sType, &callback, &m_pm);
  if (!root) root = new CMenuUI;  // a missing skin shows an empty menu, which the next click closes
  m_pm.AttachDialog(root);
  m_pMenuList = static_cast<CMenuUI*>(
      m_pm.FindControl(L"PopupMenu") ? m_pm.FindControl(L"PopupMenu")->GetInterface(L"Menu") : nullptr);
  if (!m_pOwner && m_pMenuList) {
    for (int i = 0; i < m_arrCommandIds.GetSize(); ++i) {
      CDialogBuilder itemBuilder;
      CControlUI* built = itemBuilder.Create(L"PopupMenu_Item.xml", m_sType, &callback, &m_pm);
      auto* element = built ? static_cast<CMenuElementUI*>(built->GetInterface(L"MenuElement")) : nullptr;
      if (!element) {
        delete built;
        continue;
      }
      element->SetText(m_arrTexts[i]);
      element->SetTag(m_arrCommandIds[i]);
      if (element->GetCount() > 0) {
        if (auto* icon = static_cast<CButtonExUI*>(element->GetItemAt(0)->GetInterface(DUI_CTR_BUTTONEX)))
          icon->SetIconImage(m_arrIcons[i]);
      }
      m_pMenuList->Add(element);
    }
  }
  // Size: what the items need, inside the work area of the anchor's monitor.
  MONITORINFO mi;
  GetMonitorInfoW(MonitorFromPoint(m_BasedPoint, MONITOR_DEFAULTTONEAREST), &mi);
  SIZE available{mi.rcWork.right - mi.rcWork.left, mi.rcWork.bottom - mi.rcWork.top};
  SIZE size = root->EstimateSize(available);
  size.cx = std::min<LONG>(std::max<LONG>(size.cx, 1), available.cx);
  size.cy = std::min<LONG>(std::max<LONG>(size.cy, 1), available.cy);
  int x = std::max<int>(mi.rcWork.left, std::min<int>(m_BasedPoint.x, mi.rcWork.right - size.cx));
  int y = std::max<int>(mi.rcWork.top, std::min<int>(m_BasedPoint.y, mi.rcWork.bottom - size.cy));
  SetForegroundWindow(m_hWnd);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, size.cx, size.cy, SWP_SHOWWINDOW);
  return 0;
}

LRESULT CMenuWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE: return OnCreate();
    case WM_KILLFOCUS:
      if (!IsOpenMenuWindow(reinterpret_cast<HWND>(wParam))) {
        ContextMenuParam param;
        param.wParam = kMenuCloseAll;
        param.hWnd = m_hWnd;
        GetContextMenuObserver().Broadcast(param);
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE && !IsOpenMenuWindow(reinterpret_cast<HWND>(lParam))) {
        ContextMenuParam param;
        param.wParam = kMenuCloseAll;
        param.hWnd = m_hWnd;
        GetContextMenuObserver().Broadcast(param);
      }
      break;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        Close();
        return 0;
      }
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_CONTEXTMENU: return 0;
    default: break;
  }
  LRESULT result = 0;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CMenuWnd::OnFinalMessage(HWND hWnd) {
  auto& open = OpenMenuWindows();
  open.erase(std::remove(open.begin(), open.end(), hWnd), open.end());
  RemoveObserver();
  if (m_pOwner) m_pOwner->Select(false);
  delete this;
}

}  // namespace DuiLib
