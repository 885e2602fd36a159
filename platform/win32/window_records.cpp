// The window records and classes, and the data each window carries.
#include "win32/window.h"
#include "win32/window_state.h"

#include <algorithm>
#include <cwctype>
#include <mutex>

using namespace win32::window_state;

namespace win32::window_state {

std::recursive_mutex g_windowsLock;
std::unordered_map<HWND, std::shared_ptr<Window>>& Windows() {
  static auto* table = new std::unordered_map<HWND, std::shared_ptr<Window>>;
  return *table;
}
std::vector<HWND>& TopLevelOrder() {
  static auto* order = new std::vector<HWND>;
  return *order;
}
std::map<std::wstring, std::shared_ptr<WindowClass>>& Classes() {
  static auto* classes = new std::map<std::wstring, std::shared_ptr<WindowClass>>;
  return *classes;
}
win32::WindowBackend* g_backend = nullptr;

std::wstring Folded(std::wstring_view s) {
  std::wstring out(s);
  for (auto& c : out) c = static_cast<wchar_t>(std::towlower(c));
  return out;
}

std::shared_ptr<Window> Find(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
  auto it = Windows().find(hwnd);
  return it == Windows().end() ? nullptr : it->second;
}

std::shared_ptr<Window> FindOrFail(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = Find(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, message, wParam, lParam);
}

bool OnOwningThread(const Window& w) { return w.threadId == GetCurrentThreadId(); }

void CollectSubtree(HWND hwnd, std::vector<HWND>& preorder) {
  preorder.push_back(hwnd);
  std::vector<HWND> children;
  {
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    if (auto w = Find(hwnd)) children = w->children;
  }
  for (HWND c : children) CollectSubtree(c, preorder);
}

HWND RootOf(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
  auto w = Find(hwnd);
  while (w && (w->style & WS_CHILD)) {
    auto p = Find(w->parent);
    if (!p) break;
    w = p;
  }
  return w ? w->handle : nullptr;
}

}  // namespace win32::window_state

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
  auto key = Folded(wc->lpszClassName);
  if (Classes().count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto cls = std::make_shared<WindowClass>();
  cls->wc = *wc;
  cls->name = wc->lpszClassName;
  cls->wc.lpszClassName = cls->name.c_str();
  Classes()[key] = cls;
  return static_cast<ATOM>(0xC000 + Classes().size());
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXW ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  if (!className) return FALSE;
  std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
  return Classes().erase(Folded(className)) ? TRUE : FALSE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* out) {
  if (!className || !out) return FALSE;
  std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
  auto it = Classes().find(Folded(className));
  if (it == Classes().end()) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  *out = it->second->wc;
  return TRUE;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int size) {
  auto w = FindOrFail(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  std::wstring name = w->cls->name.substr(0, static_cast<size_t>(size - 1));
  std::copy(name.begin(), name.end(), buffer);
  buffer[name.size()] = L'\0';
  return static_cast<int>(name.size());
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  auto w = FindOrFail(hwnd);
  if (!w) return 0;
  std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
  switch (index) {
    case GWL_STYLE:
      return static_cast<LONG_PTR>(w->style | (w->visible ? WS_VISIBLE : 0) | (w->minimized ? WS_MINIMIZE : 0) |
                                   (w->maximized ? WS_MAXIMIZE : 0) | (w->enabled ? 0 : WS_DISABLED));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_USERDATA: return w->userData;
    case GWLP_ID: return w->id;
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  auto w = FindOrFail(hwnd);
  if (!w) return 0;
  LONG_PTR old = GetWindowLongPtrW(hwnd, index);
  bool styleChanged = false;
  {
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    switch (index) {
      case GWL_STYLE:
        w->style = static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_DISABLED);
        styleChanged = true;
        break;
      case GWL_EXSTYLE:
        w->exStyle = static_cast<DWORD>(value);
        styleChanged = true;
        break;
      case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
      case GWLP_USERDATA: w->userData = value; break;
      case GWLP_ID: w->id = value; break;
      case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
      default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
  }
  if (styleChanged && g_backend) g_backend->StyleChanged(hwnd);
  return old;
}

LONG GetWindowLongW(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrW(hwnd, index)); }
LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrW(
      hwnd, index,
      index == GWL_STYLE || index == GWL_EXSTYLE ? static_cast<LONG_PTR>(static_cast<DWORD>(value)) : value));
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size) {
  auto w = FindOrFail(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
  std::wstring t = w->text.substr(0, static_cast<size_t>(size - 1));
  std::copy(t.begin(), t.end(), buffer);
  buffer[t.size()] = L'\0';
  return static_cast<int>(t.size());
}

int GetWindowTextLengthW(HWND hwnd) {
  auto w = FindOrFail(hwnd);
  if (!w) return 0;
  std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
  return static_cast<int>(w->text.size());
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  {
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    w->text = text ? text : L"";
  }
  if (g_backend) g_backend->TextChanged(hwnd);
  return TRUE;
}
