#pragma once
// Windows, messages and timers. Every HWND belongs to the thread that created it; its window
// procedure runs only on that thread. PostMessage is safe from any thread; SendMessage from
// another thread waits until the owning thread has handled the message, and a thread that waits
// (in SendMessage, GetMessage or WaitForSingleObject) keeps handling messages sent to it.
//
// The window system itself (native windows, painting, input, screens) is a WindowBackend; without
// one, windows exist only as records, which is what non-graphical code and tests need.

#include <chrono>
#include <functional>
#include <vector>

#include "win32/gdi.h"
#include "win32/types.h"
#include "win32/winuser.h"

#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_WINDOW_OF_OTHER_THREAD 1408L

ATOM RegisterClassExW(const WNDCLASSEXW* wc);
ATOM RegisterClassW(const WNDCLASSW* wc);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* out);

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
LONG GetWindowLongW(HWND hwnd, int index);
LONG SetWindowLongW(HWND hwnd, int index, LONG value);
int GetClassNameW(HWND hwnd, LPWSTR buffer, int size);

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
BOOL WaitMessage();
BOOL InSendMessage();

#define USER_TIMER_MINIMUM 0x0000000A
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

HWND GetParent(HWND hwnd);
HWND SetParent(HWND child, HWND newParent);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetAncestor(HWND hwnd, UINT flags);
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3
BOOL IsChild(HWND parent, HWND hwnd);
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size);
int GetWindowTextLengthW(HWND hwnd);
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL ShowWindow(HWND hwnd, int cmdShow);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL GetWindowRect(HWND hwnd, LPRECT rect);  // screen coordinates
BOOL GetClientRect(HWND hwnd, LPRECT rect);  // windows here have no non-client frame
BOOL ScreenToClient(HWND hwnd, LPPOINT pt);
BOOL ClientToScreen(HWND hwnd, LPPOINT pt);
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
BOOL GetCursorPos(LPPOINT pt);
HWND WindowFromPoint(POINT pt);

HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
BOOL BringWindowToTop(HWND hwnd);
BOOL FlashWindow(HWND hwnd, BOOL invert);

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);  // the window owns the region afterwards

HWND GetDesktopWindow();
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
HMONITOR MonitorFromPoint(POINT pt, DWORD flags);
BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info);
int GetSystemMetrics(int index);
#define SPI_GETWORKAREA 0x0030
BOOL SystemParametersInfoW(UINT action, UINT param, PVOID out, UINT winIni);

namespace win32 {

struct Screen {
  RECT monitor;
  RECT work;
  bool primary = false;
};

// The window system. One backend serves the process; its calls come on the thread that owns
// the window concerned, never with a layer lock held.
class WindowBackend {
 public:
  virtual ~WindowBackend() = default;
  virtual void Created(HWND hwnd) = 0;    // after the record exists, before WM_NCCREATE
  virtual void Destroyed(HWND hwnd) = 0;  // after WM_NCDESTROY
  virtual void GeometryChanged(HWND hwnd) = 0;
  virtual void VisibilityChanged(HWND hwnd) = 0;
  virtual void StyleChanged(HWND hwnd) = 0;
  virtual void TextChanged(HWND hwnd) = 0;
  virtual void RegionChanged(HWND hwnd) = 0;
  virtual void Invalidate(HWND hwnd, const RECT* rect) = 0;
  virtual void Update(HWND hwnd) = 0;
  virtual HDC BeginPaint(HWND hwnd, RECT* paintRect) = 0;  // the context while WM_PAINT runs
  virtual void EndPaint(HWND hwnd) = 0;
  virtual void StartSystemMove(HWND hwnd) = 0;
  virtual void Activate(HWND hwnd) = 0;
  virtual void FocusChanged(HWND hwnd) = 0;
  virtual void CaptureChanged(HWND hwnd) = 0;
  virtual POINT CursorPos() = 0;
  virtual std::vector<Screen> Screens() = 0;
};

void SetWindowBackend(WindowBackend* backend);  // not owned; set before the first window
WindowBackend* GetWindowBackend();

// Hooks of a thread that also runs a native event loop: `wake` is called (from any thread) when
// a message arrives for it; `idle` is called when the thread has nothing to do and must block
// until woken or until the deadline, handling native events meanwhile.
struct ThreadLoopHooks {
  std::function<void()> wake;
  std::function<void(std::chrono::steady_clock::time_point deadline)> idle;
};
void SetThreadLoopHooks(ThreadLoopHooks hooks);

// Handles the messages other threads have sent to the calling thread. Returns how many.
int DeliverSentMessages();

// What the window record holds, for the backend.
struct WindowInfo {
  HWND parent = nullptr;  // for a child window
  HWND owner = nullptr;   // for an owned top-level window
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect;  // parent-client coordinates for a child, screen coordinates otherwise
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  std::wstring text;
  std::wstring className;
  RECT regionRect;  // meaningful when hasRegion
  int regionEllipseWidth = 0;
  int regionEllipseHeight = 0;
  bool hasRegion = false;
};
bool GetWindowInfo(HWND hwnd, WindowInfo* out);

// Calls of the backend when the window system changed a window by itself.
void NotifyNativeMoving(HWND hwnd, RECT* proposedScreenRect);  // WM_MOVING, may adjust the rect
void NotifyNativeGeometry(HWND hwnd, const RECT& screenRect);  // after a user move or resize
void NotifyNativeMinimized(HWND hwnd, bool minimized);
void NotifyNativeActivated(HWND hwnd, bool active);

}  // namespace win32
