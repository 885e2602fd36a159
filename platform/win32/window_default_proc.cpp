// Default message processing.
#include "win32/window.h"
#include "win32/window_state.h"

using namespace win32::window_state;

// Handles what a window procedure passes on, mostly by turning a message into a call or into more
// specific messages. WM_WINDOWPOSCHANGED is the source of WM_MOVE and WM_SIZE here, so a procedure
// that keeps it to itself gets neither from this path. Unlisted messages return 0.
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_NCHITTEST: return HTCLIENT;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEACTIVATE: return 1;  // MA_ACTIVATE
    case WM_SYSCOMMAND:
      // The low four bits are masked off because Win32 uses them internally: 0xF012 becomes
      // 0xF010, which is SC_MOVE.
      switch (wParam & 0xFFF0) {
        // Sent as a message, so the window procedure can refuse before the default WM_CLOSE
        // destroys the window.
        case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        case SC_MOVE:
          if (g_backend) g_backend->StartSystemMove(hwnd);
          return 0;
        default: return 0;
      }
    case WM_NCLBUTTONDOWN:
      if (wParam == HTCAPTION && g_backend) g_backend->StartSystemMove(hwnd);
      return 0;
    case WM_RBUTTONUP: {
      // The mouse message carries client coordinates, while WM_CONTEXTMENU expects screen
      // coordinates.
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hwnd, &pt);
      SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(pt.x, pt.y));
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!pos) return 0;
      if (!(pos->flags & SWP_NOMOVE)) CallProc(hwnd, WM_MOVE, 0, MAKELPARAM(pos->x, pos->y));
      if (!(pos->flags & SWP_NOSIZE)) {
        // Minimized is tested first, so it wins if the window is also marked maximized.
        WPARAM kind = IsIconic(hwnd) ? SIZE_MINIMIZED : IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        CallProc(hwnd, WM_SIZE, kind, MAKELPARAM(pos->cx, pos->cy));
      }
      return 0;
    }
    case WM_GETTEXTLENGTH: return GetWindowTextLengthW(hwnd);
    case WM_GETTEXT: return GetWindowTextW(hwnd, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_SETTEXT: return SetWindowTextW(hwnd, reinterpret_cast<LPCWSTR>(lParam));
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default: return 0;
  }
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}
