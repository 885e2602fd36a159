// Keyboard focus, activation and mouse capture, kept per thread.
#include "win32/window.h"
#include "win32/window_state.h"

#include <mutex>

using namespace win32::window_state;

// Keeps focus, active window and capture in the calling thread's queue, so a query does not see
// another thread's state. Setters swap the value under the queue mutex and release it before
// calling window procedures or the backend, because a handler may call back into these functions
// and std::mutex is not recursive. Handlers therefore already see the new state.
HWND SetFocus(HWND hwnd) {
  if (hwnd && !IsWindow(hwnd)) return nullptr;
  auto& q = CurrentQueue();
  HWND old;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    old = q.focus;
    if (old == hwnd) return old;
    q.focus = hwnd;
  }
  if (old && IsWindow(old)) CallProc(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd) CallProc(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  if (g_backend) g_backend->FocusChanged(hwnd);
  return old;
}

HWND GetFocus() {
  auto& q = CurrentQueue();
  std::lock_guard<std::mutex> lock(q.mutex);
  return q.focus;
}

HWND GetActiveWindow() {
  auto& q = CurrentQueue();
  std::lock_guard<std::mutex> lock(q.mutex);
  return q.active;
}

HWND SetActiveWindow(HWND hwnd) {
  // Activation applies to the top-level window, so a child is replaced by its root.
  hwnd = RootOf(hwnd);
  if (!hwnd) return nullptr;
  auto& q = CurrentQueue();
  HWND old;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    old = q.active;
    q.active = hwnd;
  }
  // Activating the already active window sends no messages.
  if (old != hwnd) {
    if (old && IsWindow(old)) CallProc(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
    CallProc(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  }
  return old;
}

BOOL SetForegroundWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  SetActiveWindow(hwnd);
  // The backend is called even when the active window did not change.
  if (g_backend) g_backend->Activate(RootOf(hwnd));
  return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

BOOL BringWindowToTop(HWND hwnd) { return SetForegroundWindow(hwnd); }
BOOL FlashWindow(HWND hwnd, BOOL) { return IsWindow(hwnd); }

HWND SetCapture(HWND hwnd) {
  auto& q = CurrentQueue();
  HWND old;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    old = q.capture;
    q.capture = hwnd;
  }
  if (g_backend) g_backend->CaptureChanged(hwnd);
  return old;
}

BOOL ReleaseCapture() {
  auto& q = CurrentQueue();
  HWND old;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    old = q.capture;
    q.capture = nullptr;
  }
  // The capture is already cleared, so GetCapture returns null inside this handler unless it
  // captures again.
  if (old && IsWindow(old)) CallProc(old, WM_CAPTURECHANGED, 0, 0);
  if (g_backend) g_backend->CaptureChanged(nullptr);
  return TRUE;
}

HWND GetCapture() {
  auto& q = CurrentQueue();
  std::lock_guard<std::mutex> lock(q.mutex);
  return q.capture;
}
