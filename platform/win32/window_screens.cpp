// Screens, monitors and system metrics.
#include "win32/window.h"
#include "win32/window_state.h"

#include <cstdint>
#include <vector>

using namespace win32::window_state;

namespace win32::window_state {

// Maps points, windows and metrics onto the list of screens. The list comes from the backend, or
// is one built-in primary screen when the backend is absent or reports none, so it is never empty
// and its front may be taken. A monitor handle is a position in that list plus one, which leaves
// zero for no monitor. The list is fetched anew on every call, so a handle means whichever screen
// holds that position at the time.
std::vector<win32::Screen> Screens() {
  if (g_backend) {
    auto screens = g_backend->Screens();
    if (!screens.empty()) return screens;
  }
  win32::Screen s;
  s.monitor = RECT{0, 0, 1920, 1080};
  s.work = RECT{0, 0, 1920, 1040};
  s.primary = true;
  return {s};
}

}  // namespace win32::window_state

HWND GetDesktopWindow() { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x10)); }

HMONITOR MonitorFromPoint(POINT pt, DWORD flags) {
  auto screens = Screens();
  for (size_t i = 0; i < screens.size(); ++i)
    if (PtInRect(&screens[i].monitor, pt)) return reinterpret_cast<HMONITOR>(i + 1);
  if (flags == MONITOR_DEFAULTTONULL) return nullptr;
  for (size_t i = 0; i < screens.size(); ++i)
    if (screens[i].primary) return reinterpret_cast<HMONITOR>(i + 1);
  return reinterpret_cast<HMONITOR>(std::uintptr_t{1});
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  RECT r;
  // Without a rectangle, a point far off the screens makes the choice fall to the primary one.
  if (!GetWindowRect(hwnd, &r))
    return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorFromPoint(POINT{-100000, -100000}, flags);
  return MonitorFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
  auto screens = Screens();
  auto index = reinterpret_cast<std::uintptr_t>(monitor);
  // With two screens, 1 and 2 pass while 0 and 3 are refused.
  if (!info || index == 0 || index > screens.size()) return FALSE;
  const auto& s = screens[index - 1];
  info->rcMonitor = s.monitor;
  info->rcWork = s.work;
  info->dwFlags = s.primary ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

// The caption height the metrics report; windows of their own caption draw it themselves.
constexpr int kCaptionHeight = 26;

int GetSystemMetrics(int index) {
  auto screens = Screens();
  // The front screen serves when none is marked primary.
  const win32::Screen* primary = &screens.front();
  for (const auto& s : screens)
    if (s.primary) primary = &s;
  switch (index) {
    case SM_CXSCREEN: return Width(primary->monitor);
    case SM_CYSCREEN: return Height(primary->monitor);
    case SM_CXFULLSCREEN: return Width(primary->work);
    // On the built-in screen: 1040 - 26 = 1014.
    case SM_CYFULLSCREEN: return Height(primary->work) - kCaptionHeight;
    case SM_CYCAPTION: return kCaptionHeight;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    default: return 0;
  }
}

BOOL SystemParametersInfoW(UINT action, UINT, PVOID out, UINT) {
  if (action != SPI_GETWORKAREA || !out) return FALSE;
  MONITORINFO mi;
  GetMonitorInfoW(MonitorFromPoint(POINT{}, MONITOR_DEFAULTTOPRIMARY), &mi);
  *static_cast<RECT*>(out) = mi.rcWork;
  return TRUE;
}
