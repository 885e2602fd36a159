// Painting and window regions.
#include "win32/window.h"
#include "win32/window_state.h"

#include <mutex>

using namespace win32::window_state;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL) {
  if (!IsWindow(hwnd)) return FALSE;
  if (g_backend) g_backend->Invalidate(hwnd, rect);
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  if (g_backend) g_backend->Update(hwnd);
  return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  if (!ps || !IsWindow(hwnd)) return nullptr;
  *ps = PAINTSTRUCT{};
  GetClientRect(hwnd, &ps->rcPaint);
  if (g_backend) ps->hdc = g_backend->BeginPaint(hwnd, &ps->rcPaint);
  return ps->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT*) {
  if (g_backend && IsWindow(hwnd)) g_backend->EndPaint(hwnd);
  return TRUE;
}

int SetWindowRgn(HWND hwnd, HRGN region, BOOL) {
  auto w = FindOrFail(hwnd);
  if (!w) {
    if (region) DeleteObject(region);
    return 0;
  }
  HRGN old;
  {
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    old = w->region;
    w->region = region;
  }
  if (old && old != region) DeleteObject(old);
  if (g_backend) g_backend->RegionChanged(hwnd);
  return 1;
}
