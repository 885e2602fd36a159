// Creating and destroying windows.
#include "win32/window.h"
#include "win32/window_state.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

using namespace win32::window_state;

namespace {
std::uintptr_t g_nextHandle = 0x1000;
}  // namespace

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  std::shared_ptr<WindowClass> cls;
  {
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    auto it = className ? Classes().find(Folded(className)) : Classes().end();
    if (it == Classes().end()) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    cls = it->second;
  }
  if ((style & WS_CHILD) && !IsWindow(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  CurrentQueue();  // the creating thread owns the window and gets a queue
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) width = height = 0;

  auto w = std::make_shared<Window>();
  {
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    g_nextHandle += 4;
    w->handle = reinterpret_cast<HWND>(g_nextHandle);
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    w->restoreRect = w->rect;
    w->text = windowName ? windowName : L"";
    w->instance = instance;
    w->threadId = GetCurrentThreadId();
    if (style & WS_CHILD) {
      w->parent = parent;
      w->id = reinterpret_cast<LONG_PTR>(menu);
      if (auto p = Find(parent)) p->children.push_back(w->handle);
    } else {
      w->owner = parent ? RootOf(parent) : nullptr;
      TopLevelOrder().push_back(w->handle);
    }
    Windows()[w->handle] = w;
  }
  HWND hwnd = w->handle;
  if (g_backend) g_backend->Created(hwnd);

  CREATESTRUCTW cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = w->text.c_str();
  cs.lpszClass = cls->name.c_str();
  cs.dwExStyle = exStyle;
  if (!CallProc(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (CallProc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  RECT r = w->rect;
  CallProc(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Width(r), Height(r)));
  CallProc(hwnd, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL IsWindow(HWND hwnd) { return hwnd && Find(hwnd) ? TRUE : FALSE; }

BOOL DestroyWindow(HWND hwnd) {
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  if (!OnOwningThread(*w)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  {
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    if (w->destroying) return TRUE;
    w->destroying = true;
  }
  // Owned windows go first, as on Windows.
  std::vector<HWND> owned;
  {
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    for (HWND top : TopLevelOrder())
      if (auto o = Find(top); o && o->owner == hwnd) owned.push_back(top);
  }
  for (HWND o : owned) DestroyWindow(o);

  if (w->visible) {
    w->visible = false;
    if (g_backend) g_backend->VisibilityChanged(hwnd);
  }
  std::vector<HWND> subtree;
  CollectSubtree(hwnd, subtree);
  for (HWND h : subtree) {
    if (auto sw = Find(h)) sw->destroying = true;
    CallProc(h, WM_DESTROY, 0, 0);
  }
  auto& q = CurrentQueue();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    for (HWND h : subtree) {
      q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(), [h](const Timer& t) { return t.hwnd == h; }),
                     q.timers.end());
      if (q.focus == h) q.focus = nullptr;
      if (q.active == h) q.active = nullptr;
      if (q.capture == h) q.capture = nullptr;
    }
  }
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    CallProc(*it, WM_NCDESTROY, 0, 0);
    if (g_backend) g_backend->Destroyed(*it);
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    auto dead = Find(*it);
    if (!dead) continue;
    if (auto p = Find(dead->parent)) {
      auto& c = p->children;
      c.erase(std::remove(c.begin(), c.end(), *it), c.end());
    }
    auto& order = TopLevelOrder();
    order.erase(std::remove(order.begin(), order.end(), *it), order.end());
    if (dead->region) DeleteObject(dead->region);
    Windows().erase(*it);
  }
  // Senders waiting on messages for these windows get 0.
  std::vector<std::shared_ptr<SentMessage>> dropped;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    for (auto it = q.sent.begin(); it != q.sent.end();) {
      if (std::find(subtree.begin(), subtree.end(), (*it)->hwnd) != subtree.end()) {
        dropped.push_back(*it);
        it = q.sent.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& sm : dropped) CompleteSent(sm, 0);
  return TRUE;
}
