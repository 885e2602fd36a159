// The seams between the window records and the window system backend.
#include "win32/window.h"
#include "win32/window_state.h"

#include <mutex>

using namespace win32::window_state;

namespace win32 {

// Links the window records and the native window system in both directions. A backend reads a
// record through GetWindowInfo and reports native changes through the NotifyNative functions,
// which turn them into window messages. Loop hooks are stored in the calling thread's queue, so
// the thread that runs the native loop must set them itself. The snapshot and the geometry update
// run under g_windowsLock, which is released before a window procedure is called.
void SetWindowBackend(WindowBackend* backend) { g_backend = backend; }
WindowBackend* GetWindowBackend() { return g_backend; }

void SetThreadLoopHooks(ThreadLoopHooks hooks) {
  auto& q = CurrentQueue();
  std::lock_guard<std::mutex> lock(q.mutex);
  q.wake = std::move(hooks.wake);
  q.idle = std::move(hooks.idle);
}

bool GetWindowInfo(HWND hwnd, WindowInfo* out) {
  auto w = Find(hwnd);
  if (!w || !out) return false;
  std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
  out->parent = (w->style & WS_CHILD) ? w->parent : nullptr;
  out->owner = w->owner;
  out->style = w->style;
  out->exStyle = w->exStyle;
  out->rect = w->rect;
  out->visible = w->visible;
  out->minimized = w->minimized;
  out->maximized = w->maximized;
  out->text = w->text;
  out->className = w->cls->name;
  out->hasRegion = w->region != nullptr;
  // Without a region these fields keep the caller's values, so test hasRegion first.
  if (w->region) {
    out->regionRect = w->region->rect;
    out->regionEllipseWidth = w->region->ellipseWidth;
    out->regionEllipseHeight = w->region->ellipseHeight;
  }
  return true;
}

void NotifyNativeMoving(HWND hwnd, RECT* proposedScreenRect) {
  if (IsWindow(hwnd) && proposedScreenRect) CallProc(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(proposedScreenRect));
}

void NotifyNativeGeometry(HWND hwnd, const RECT& screenRect) {
  auto w = Find(hwnd);
  if (!w) return;
  RECT r = screenRect;
  if (w->style & WS_CHILD) {
    // With a parent origin of (100, 50), a child at screen (130, 90) is recorded at (30, 40).
    POINT o = ScreenOrigin(w->parent);
    OffsetRect(&r, -o.x, -o.y);
  }
  // The native window already has this geometry; record it and tell the window procedure.
  WINDOWPOS pos;
  pos.hwnd = hwnd;
  pos.x = r.left;
  pos.y = r.top;
  pos.cx = Width(r);
  pos.cy = Height(r);
  bool moved, sized;
  {
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    // Compare before overwriting the old rect. A drag that keeps the size sets SWP_NOSIZE, so
    // default processing sends WM_MOVE but no WM_SIZE.
    moved = r.left != w->rect.left || r.top != w->rect.top;
    sized = Width(r) != Width(w->rect) || Height(r) != Height(w->rect);
    w->rect = r;
    // restoreRect follows only the normal state, so it keeps the normal geometry while the window
    // is minimized or maximized.
    if (!w->minimized && !w->maximized) w->restoreRect = r;
  }
  pos.flags = SWP_NOZORDER | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE);
  if (moved || sized) CallProc(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

void NotifyNativeMinimized(HWND hwnd, bool minimized) {
  // A report that matches the recorded state stops here, so it cannot start another round of
  // ShowWindow.
  if (!IsWindow(hwnd) || (IsIconic(hwnd) != FALSE) == minimized) return;
  SendMessageW(hwnd, WM_SYSCOMMAND, minimized ? SC_MINIMIZE : SC_RESTORE, 0);
}

void NotifyNativeActivated(HWND hwnd, bool active) {
  if (!IsWindow(hwnd)) return;
  if (active) {
    SetActiveWindow(hwnd);
  } else {
    CallProc(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
  }
}

}  // namespace win32
