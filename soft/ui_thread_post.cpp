#include "soft/ui_thread_post.h"

#include <deque>
#include <mutex>

#include "win32/window.h"

namespace {

constexpr UINT kRunPostedWork = WM_APP + 0x1A0;
constexpr wchar_t kClassName[] = L"QXUiThreadChannel";

std::mutex g_lock;
HWND g_window = nullptr;
std::deque<std::function<void()>> g_work;

void RunPostedWork() {
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard<std::mutex> lock(g_lock);
      if (g_work.empty()) return;
      work = std::move(g_work.front());
      g_work.pop_front();
    }
    work();
  }
}

LRESULT CALLBACK ChannelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunPostedWork) {
    RunPostedWork();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void OpenUiThreadChannel() {
  std::lock_guard<std::mutex> lock(g_lock);
  if (g_window && IsWindow(g_window)) return;
  WNDCLASSW wc;
  wc.lpfnWndProc = ChannelProc;
  wc.lpszClassName = kClassName;
  RegisterClassW(&wc);  // fails harmlessly when registered before
  g_window = CreateWindowExW(0, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

void CloseUiThreadChannel() {
  HWND window = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    window = g_window;
    g_window = nullptr;
    g_work.clear();
  }
  if (window) DestroyWindow(window);
}

void PostToUiThread(std::function<void()> work) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (!g_window) return;
  g_work.push_back(std::move(work));
  PostMessageW(g_window, kRunPostedWork, 0, 0);
}
