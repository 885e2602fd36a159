// Window position, size, show state and coordinate mapping.
#include "win32/window.h"
#include "win32/window_state.h"

#include <algorithm>
#include <mutex>

using namespace win32::window_state;

namespace win32::window_state {

// Screen position of a window's client origin.
POINT ScreenOrigin(HWND hwnd) {
  POINT origin;
  std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
  for (auto w = Find(hwnd); w; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr) {
    origin.x += w->rect.left;
    origin.y += w->rect.top;
    if (!(w->style & WS_CHILD)) break;
  }
  return origin;
}

void NotifyGeometry(HWND hwnd) {
  if (g_backend) g_backend->GeometryChanged(hwnd);
}

// Applies a new rectangle (in the window's own coordinate space) and sends the messages that
// tell the window about it.
void ApplyPosition(HWND hwnd, int x, int y, int cx, int cy, UINT flags) {
  auto w = Find(hwnd);
  if (!w) return;
  WINDOWPOS pos;
  {
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    pos.hwnd = hwnd;
    pos.x = (flags & SWP_NOMOVE) ? w->rect.left : x;
    pos.y = (flags & SWP_NOMOVE) ? w->rect.top : y;
    pos.cx = (flags & SWP_NOSIZE) ? Width(w->rect) : cx;
    pos.cy = (flags & SWP_NOSIZE) ? Height(w->rect) : cy;
    pos.flags = flags;
  }
  CallProc(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  bool moved = false;
  bool sized = false;
  {
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    if (!Find(hwnd)) return;
    moved = pos.x != w->rect.left || pos.y != w->rect.top;
    sized = pos.cx != Width(w->rect) || pos.cy != Height(w->rect);
    w->rect = RECT{pos.x, pos.y, pos.x + std::max(0, pos.cx), pos.y + std::max(0, pos.cy)};
    if (!w->minimized && !w->maximized) w->restoreRect = w->rect;
  }
  pos.flags = flags | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE);
  if (moved || sized) NotifyGeometry(hwnd);
  if (moved || sized || (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED)))
    CallProc(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

}  // namespace win32::window_state

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  if (!(flags & SWP_NOZORDER)) {
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
  }
  if (!(flags & SWP_NOZORDER) && g_backend) g_backend->StyleChanged(hwnd);
  ApplyPosition(hwnd, x, y, cx, cy, flags & ~(SWP_SHOWWINDOW | SWP_HIDEWINDOW));
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL ShowWindow(HWND hwnd, int cmdShow) {
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  bool wasVisible = w->visible;
  bool show = cmdShow != SW_HIDE;
  bool minimize = cmdShow == SW_MINIMIZE || cmdShow == SW_SHOWMINIMIZED || cmdShow == SW_SHOWMINNOACTIVE;
  bool maximize = cmdShow == SW_MAXIMIZE;
  bool restore = cmdShow == SW_RESTORE || cmdShow == SW_SHOWNORMAL;

  if (show != wasVisible) CallProc(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  bool stateChanged = false;
  RECT target;
  {
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    if (!Find(hwnd)) return wasVisible;
    w->visible = show;
    if (minimize && !w->minimized) {
      w->minimized = true;
      stateChanged = true;
    } else if (maximize && !w->maximized) {
      if (!w->minimized) w->restoreRect = w->rect;
      w->minimized = false;
      w->maximized = true;
      stateChanged = true;
    } else if (restore && (w->minimized || w->maximized)) {
      bool wasMax = w->maximized && !w->minimized;
      w->minimized = false;
      if (wasMax) w->maximized = false;
      stateChanged = true;
    }
    target = w->maximized ? w->rect : w->restoreRect;
  }
  if (g_backend && (show != wasVisible || stateChanged)) g_backend->VisibilityChanged(hwnd);
  if (!stateChanged) return wasVisible;
  if (IsIconic(hwnd)) {
    RECT r = w->rect;
    CallProc(hwnd, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(Width(r), Height(r)));
  } else if (IsZoomed(hwnd)) {
    MONITORINFO mi;
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &mi);
    MINMAXINFO mmi;
    mmi.ptMaxPosition = POINT{mi.rcWork.left, mi.rcWork.top};
    mmi.ptMaxSize = POINT{Width(mi.rcWork), Height(mi.rcWork)};
    mmi.ptMaxTrackSize = mmi.ptMaxSize;
    CallProc(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    ApplyPosition(hwnd, mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x, mmi.ptMaxSize.y, SWP_NOZORDER);
  } else {
    ApplyPosition(hwnd, target.left, target.top, Width(target), Height(target), SWP_NOZORDER);
    RECT r;
    GetClientRect(hwnd, &r);
    CallProc(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
  }
  return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
  for (auto w = Find(hwnd); w; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr) {
    if (!w->visible) return FALSE;
    if (!(w->style & WS_CHILD)) return TRUE;
  }
  return FALSE;
}

BOOL IsIconic(HWND hwnd) {
  auto w = Find(hwnd);
  return w && w->minimized ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  auto w = Find(hwnd);
  return w && w->maximized && !w->minimized ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  bool wasDisabled = !w->enabled;
  if (w->enabled != (enable != FALSE)) {
    w->enabled = enable != FALSE;
    CallProc(hwnd, WM_ENABLE, enable, 0);
    if (g_backend) g_backend->StyleChanged(hwnd);
  }
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  auto w = Find(hwnd);
  return w && w->enabled ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  auto w = FindOrFail(hwnd);
  if (!w || !rect) return FALSE;
  std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
  RECT r = w->rect;
  if (w->style & WS_CHILD) {
    POINT o = ScreenOrigin(w->parent);
    OffsetRect(&r, o.x, o.y);
  }
  *rect = r;
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  auto w = FindOrFail(hwnd);
  if (!w || !rect) return FALSE;
  std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
  *rect = RECT{0, 0, Width(w->rect), Height(w->rect)};
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt) {
  if (!pt || !IsWindow(hwnd)) return FALSE;
  POINT o = ScreenOrigin(hwnd);
  pt->x -= o.x;
  pt->y -= o.y;
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt) {
  if (!pt || !IsWindow(hwnd)) return FALSE;
  POINT o = ScreenOrigin(hwnd);
  pt->x += o.x;
  pt->y += o.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a = from ? ScreenOrigin(from) : POINT{};
  POINT b = to ? ScreenOrigin(to) : POINT{};
  LONG dx = a.x - b.x;
  LONG dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(dx, dy);
}

BOOL GetCursorPos(LPPOINT pt) {
  if (!pt) return FALSE;
  *pt = g_backend ? g_backend->CursorPos() : POINT{};
  return TRUE;
}

HWND WindowFromPoint(POINT pt) {
  std::vector<HWND> order;
  {
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    order = TopLevelOrder();
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    RECT r;
    if (IsWindowVisible(*it) && GetWindowRect(*it, &r) && PtInRect(&r, pt)) {
      HWND hit = *it;
      // Descend into the deepest visible child under the point.
      for (bool descended = true; descended;) {
        descended = false;
        std::vector<HWND> children;
        {
          std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
          if (auto w = Find(hit)) children = w->children;
        }
        for (auto c = children.rbegin(); c != children.rend(); ++c) {
          RECT cr;
          if (IsWindowVisible(*c) && GetWindowRect(*c, &cr) && PtInRect(&cr, pt)) {
            hit = *c;
            descended = true;
            break;
          }
        }
      }
      return hit;
    }
  }
  return nullptr;
}
