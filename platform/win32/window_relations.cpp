// Parents, owners, siblings and the window enumerations.
#include "win32/window.h"
#include "win32/window_state.h"

#include <algorithm>
#include <mutex>
#include <unistd.h>

using namespace win32::window_state;

// Answers how windows are linked and hands them to callbacks. A window with WS_CHILD hangs in its
// parent's children list; one without it sits in the top-level order and may have an owner. The
// style bit decides which link is read, so SetParent changes style, parent field and both lists
// together under g_windowsLock. The enumerations first copy the handles and check each with
// IsWindow just before its call, since an earlier callback may have destroyed it.
HWND GetParent(HWND hwnd) {
  auto w = FindOrFail(hwnd);
  if (!w) return nullptr;
  return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND SetParent(HWND child, HWND newParent) {
  auto w = FindOrFail(child);
  if (!w) return nullptr;
  HWND old;
  {
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    old = w->parent;
    if (auto p = Find(old)) {
      auto& c = p->children;
      c.erase(std::remove(c.begin(), c.end(), child), c.end());
    }
    // Taken out even if it goes back below, so a top-level window given no parent is listed once,
    // at the end.
    auto& order = TopLevelOrder();
    order.erase(std::remove(order.begin(), order.end(), child), order.end());
    if (newParent && Find(newParent)) {
      w->parent = newParent;
      w->style |= WS_CHILD;
      w->style &= ~static_cast<DWORD>(WS_POPUP);
      Find(newParent)->children.push_back(child);
    } else {
      w->parent = nullptr;
      w->style &= ~static_cast<DWORD>(WS_CHILD);
      order.push_back(child);
    }
  }
  // The lock's scope has ended, and lists and style already agree.
  if (g_backend) g_backend->StyleChanged(child);
  return old;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  auto w = FindOrFail(hwnd);
  if (!w) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
  switch (cmd) {
    case GW_OWNER: return (w->style & WS_CHILD) ? nullptr : w->owner;
    case GW_CHILD: return w->children.empty() ? nullptr : w->children.front();
    case GW_HWNDNEXT: {
      const std::vector<HWND>* siblings = &TopLevelOrder();
      if (w->style & WS_CHILD) {
        auto p = Find(w->parent);
        if (!p) return nullptr;
        siblings = &p->children;
      }
      auto it = std::find(siblings->begin(), siblings->end(), hwnd);
      // The increment runs only if the handle was found; the last sibling has no next.
      if (it == siblings->end() || ++it == siblings->end()) return nullptr;
      return *it;
    }
    default: return nullptr;
  }
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  if (!IsWindow(hwnd)) return nullptr;
  switch (flags) {
    case GA_PARENT: {
      auto w = Find(hwnd);
      return (w->style & WS_CHILD) ? w->parent : GetDesktopWindow();
    }
    case GA_ROOT: return RootOf(hwnd);
    case GA_ROOTOWNER: {
      // Owners are followed upwards until a window has none.
      HWND h = RootOf(hwnd);
      while (HWND o = GetWindow(h, GW_OWNER)) h = o;
      return h;
    }
    default: return nullptr;
  }
}

BOOL IsChild(HWND parent, HWND hwnd) {
  if (!parent || !hwnd) return FALSE;
  std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
  // Climbs parent by parent, so grandchildren count too, but a window is not its own child.
  for (auto w = Find(hwnd); w && (w->style & WS_CHILD); w = Find(w->parent))
    if (w->parent == parent) return TRUE;
  return FALSE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  auto w = FindOrFail(hwnd);
  if (!w) return 0;
  if (processId) *processId = static_cast<DWORD>(getpid());
  return w->threadId;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  std::vector<HWND> order;
  {
    // Only the copy needs the lock; the callbacks run without it.
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    order = TopLevelOrder();
  }
  for (HWND h : order)
    if (IsWindow(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  std::vector<HWND> subtree;
  CollectSubtree(parent, subtree);
  // Index 0 is the parent itself, which is not enumerated.
  for (size_t i = 1; i < subtree.size(); ++i)
    if (IsWindow(subtree[i]) && !proc(subtree[i], lParam)) return FALSE;
  return TRUE;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
  for (HWND h : TopLevelOrder()) {
    auto w = Find(h);
    if (!w) continue;
    // A null argument matches everything; class names compare folded, titles exactly.
    if (className && Folded(className) != Folded(w->cls->name)) continue;
    if (windowName && w->text != windowName) continue;
    return h;
  }
  return nullptr;
}
