/*
 * Connects window handles to C++ objects and drives their message loops. A global map leads from
 * each attached HWND to its CWnd; AfxWndProc looks the object up there and calls its WindowProc,
 * which remembers the message for Default and picks the virtual handler. CDialog runs a nested
 * loop on the calling thread until EndDialog sets its flag. AfxWinMain works on the application
 * object that the CWinApp constructor recorded, so that object must exist before the call.
 */
#include "mfc/afxwin.h"

#include <mutex>
#include <unordered_map>

#include "win32/codepage.h"
#include "win32/error.h"

namespace {

constexpr const wchar_t* kWindowClass = L"AfxWnd";

std::mutex g_mapLock;
// Callers hold g_mapLock. The map is never freed, so it can still be used by static objects
// destroyed at program exit.
std::unordered_map<HWND, CWnd*>& WindowMap() {
  static auto* map = new std::unordered_map<HWND, CWnd*>;
  return *map;
}
// The object whose CreateEx is running on this thread. A window gets its first messages before
// CreateWindowExW returns its handle, so AfxWndProc finds the object here instead of in the map.
thread_local CWnd* t_creating = nullptr;
CWinApp* g_app = nullptr;

bool RegisterWindowClass() {
  WNDCLASSEXW existing;
  if (GetClassInfoExW(nullptr, kWindowClass, &existing)) return true;
  WNDCLASSEXW wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &AfxWndProc;
  wc.lpszClassName = kWindowClass;
  return RegisterClassExW(&wc) != 0;
}

// Takes `remove` out of and puts `add` into the style long at `index` (GWL_STYLE or
// GWL_EXSTYLE). FALSE when that changes nothing; otherwise, with `flags`, the frame is
// refreshed through SetWindowPos (keeping size, place, z-order and activation).
BOOL ModifyStyleLong(HWND hwnd, int index, DWORD remove, DWORD add, UINT flags) {
  DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, index));
  // A bit in both masks ends up set, because add is applied last: style 3 with remove 1 and add 5
  // gives 7.
  DWORD changed = (style & ~remove) | add;
  if (changed == style) return FALSE;
  SetWindowLongW(hwnd, index, static_cast<LONG>(changed));
  if (flags) ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}

void Attach(HWND hwnd, CWnd* wnd) {
  std::lock_guard<std::mutex> lock(g_mapLock);
  WindowMap()[hwnd] = wnd;
}

void Detach(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_mapLock);
  WindowMap().erase(hwnd);
}

}  // namespace

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCTSTR text) {
  items_.push_back(Item{flags, id, CString(text)});
  return TRUE;
}

CWnd::~CWnd() {
  if (m_hWnd) {
    // Detaching first keeps the messages of DestroyWindow away from this object, whose derived
    // part has already been destroyed.
    Detach(m_hWnd);
    if (IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  }
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_mapLock);
  auto it = WindowMap().find(hwnd);
  return it == WindowMap().end() ? nullptr : it->second;
}

LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandle(hwnd);
  // The first message of a new window binds it to the waiting object. The slot is cleared before
  // the message is handled, so another window created from inside a handler is not bound to the
  // same object.
  if (!wnd && t_creating) {
    wnd = t_creating;
    t_creating = nullptr;
    wnd->m_hWnd = hwnd;
    Attach(hwnd, wnd);
  }
  if (!wnd) return DefWindowProcW(hwnd, message, wParam, lParam);
  LRESULT result = wnd->WindowProc(message, wParam, lParam);
  // WM_NCDESTROY is the last message of a window, so the link is cut after the handlers have run
  // with a valid m_hWnd. Nothing may touch wnd after PostNcDestroy.
  if (message == WM_NCDESTROY) {
    Detach(hwnd);
    wnd->m_hWnd = nullptr;
    wnd->PostNcDestroy();  // may delete the object
  }
  return result;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, LPVOID param) {
  if (!className || !*className) {
    if (!RegisterWindowClass()) return FALSE;
    className = kWindowClass;
  }
  t_creating = this;
  HWND hwnd = CreateWindowExW(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                              rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), AfxGetInstanceHandle(), param);
  // Still set when creation failed before any message arrived, or when the named class has a
  // window procedure other than AfxWndProc; left in place, it would be bound to an unrelated
  // window.
  t_creating = nullptr;
  if (!hwnd) {
    m_hWnd = nullptr;
    return FALSE;
  }
  m_hWnd = hwnd;
  return TRUE;
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

void CWnd::SetWindowText(LPCTSTR text) { SetWindowTextW(m_hWnd, text); }

CString CWnd::GetWindowText() const {
  int n = GetWindowTextLengthW(m_hWnd);
  CString s;
  GetWindowTextW(m_hWnd, s.GetBuffer(n + 1), n + 1);
  s.ReleaseBuffer();
  return s;
}

// Stores the handle in this object and returns the previous one; no message goes to the window and
// neither icon is destroyed here.
HICON CWnd::SetIcon(HICON icon, BOOL big) {
  HICON& slot = big ? bigIcon_ : smallIcon_;
  HICON old = slot;
  slot = icon;
  return old;
}

// Reverting drops the appended items and returns null. Otherwise the pointer refers to a member
// and is valid as long as this CWnd.
CMenu* CWnd::GetSystemMenu(BOOL revert) {
  if (revert) {
    systemMenu_ = CMenu();
    return nullptr;
  }
  return &systemMenu_;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  return ModifyStyleLong(m_hWnd, GWL_STYLE, remove, add, flags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
  return ModifyStyleLong(m_hWnd, GWL_EXSTYLE, remove, add, flags);
}

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }

// A null insertAfter is HWND_TOP, so the window moves to the top of the z-order unless flags
// contain SWP_NOZORDER.
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
  return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
}

BOOL CWnd::ShowWindow(int cmdShow) { return ::ShowWindow(m_hWnd, cmdShow); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }
void CWnd::GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
void CWnd::GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
void CWnd::MoveWindow(int x, int y, int cx, int cy, BOOL repaint) { ::MoveWindow(m_hWnd, x, y, cx, cy, repaint); }
void CWnd::MoveWindow(LPCRECT r, BOOL repaint) {
  if (r) ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
  RECT rc;
  ::GetWindowRect(m_hWnd, &rc);
  MONITORINFO mi;
  GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &mi);
  RECT area = mi.rcWork;
  HWND owner = alternateOwner ? alternateOwner->m_hWnd : GetWindow(m_hWnd, GW_OWNER);
  // A hidden or minimized owner has no useful place on screen, so the monitor's work area stays
  // the reference.
  if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) ::GetWindowRect(owner, &area);
  // Half of what the window leaves free goes on each side: an area from 100 to 900 and a width of
  // 200 give x = (100 + 900 - 200) / 2 = 400, with 300 left and right.
  int w = rc.right - rc.left;
  int h = rc.bottom - rc.top;
  ::SetWindowPos(m_hWnd, nullptr, (area.left + area.right - w) / 2, (area.top + area.bottom - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageW(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessageW(m_hWnd, message, wParam, lParam);
}
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) { return ::SetTimer(m_hWnd, id, elapse, proc); }
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
void CWnd::Invalidate(BOOL erase) { InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
// Returns the object of the window that had the focus before, or null when that window is not in
// the map.
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

// Uses the parameters WindowProc stored, so a handler that changes its own arguments does not
// change what the default procedure receives.
LRESULT CWnd::Default() { return DefWindowProcW(m_hWnd, current_.message, current_.wParam, current_.lParam); }

void CWnd::OnNcDestroy() { Default(); }

BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Handlers can cause further messages to the same window before they return, as when OnSize
  // moves it. Restoring the outer message afterwards keeps a later Default in the outer handler
  // from repeating the inner one. The object must therefore outlive its handlers; PostNcDestroy is
  // the place to delete it.
  CurrentMessage saved = current_;
  current_ = CurrentMessage{message, wParam, lParam};
  LRESULT result = 0;
  // Asked before the switch, so a subclass can take over any message here, including those with a
  // handler of their own.
  if (OnMessage(message, wParam, lParam, result)) {
    current_ = saved;
    return result;
  }
  switch (message) {
    case WM_CREATE: result = OnCreate(reinterpret_cast<LPCREATESTRUCTW>(lParam)); break;
    case WM_DESTROY: OnDestroy(); break;
    case WM_NCDESTROY: OnNcDestroy(); break;
    case WM_CLOSE: OnClose(); break;
    case WM_PAINT: OnPaint(); break;
    case WM_SIZE: OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    // Positions are signed, since a monitor left of the primary one has negative coordinates: -10
    // arrives as the low word 0xFFF6, which LOWORD would read as 65526.
    case WM_MOVE: OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); break;
    case WM_MOVING:
      OnMoving(static_cast<UINT>(wParam), reinterpret_cast<LPRECT>(lParam));
      result = TRUE;
      break;
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam)); break;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); break;
    case WM_SYSCOMMAND: OnSysCommand(static_cast<UINT>(wParam), lParam); break;
    case WM_COMMAND:
      // FALSE from OnCommand means that nobody took the command.
      if (!OnCommand(wParam, lParam)) result = Default();
      break;
    case WM_TIMER: OnTimer(wParam); break;
    case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_NCHITTEST: result = OnNcHitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); break;
    case WM_SHOWWINDOW: OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); break;
    case WM_ACTIVATE: OnActivate(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam)); break;
    default: result = Default(); break;
  }
  current_ = saved;
  return result;
}

// ---------------------------------------------------------------------------------------------

CDialog::CDialog(UINT templateId, CWnd* parent) : templateId_(templateId), parent_(parent) {}

INT_PTR CDialog::DoModal() {
  ended_ = false;
  // Stays the answer when the window is destroyed without EndDialog.
  result_ = IDCANCEL;
  MONITORINFO mi;
  GetMonitorInfoW(MonitorFromPoint(POINT{}, MONITOR_DEFAULTTOPRIMARY), &mi);
  int x = (mi.rcWork.left + mi.rcWork.right - initialSize_.cx) / 2;
  int y = (mi.rcWork.top + mi.rcWork.bottom - initialSize_.cy) / 2;
  RECT rc{x, y, x + initialSize_.cx, y + initialSize_.cy};
  // Fails before the owner is disabled, so -1 leaves nothing to undo.
  if (!CreateEx(0, nullptr, L"", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, rc, parent_, 0)) return -1;
  HWND owner = parent_ ? parent_->m_hWnd : nullptr;
  if (owner) ::EnableWindow(owner, FALSE);
  SendMessage(WM_INITDIALOG, 0, 0);
  // OnInitDialog may already have called EndDialog; the dialog then never appears and the loop is
  // skipped.
  if (!ended_ && IsWindow(m_hWnd)) ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
  MSG msg;
  bool quit = false;
  while (!ended_ && IsWindow(m_hWnd)) {
    if (!GetMessageW(&msg, nullptr, 0, 0)) {
      quit = true;
      break;
    }
    if (PreTranslateMessage(&msg)) continue;
    // Messages of other windows are dispatched as usual, so they keep painting and their timers
    // keep running while the dialog is open.
    bool ours = msg.hwnd == m_hWnd || IsChild(m_hWnd, msg.hwnd);
    // Escape and Enter become the Cancel and OK commands even when a child has the focus, and that
    // child does not see the key. PreTranslateMessage comes earlier and can keep them for itself.
    if (ours && msg.message == WM_KEYDOWN && (msg.wParam == VK_ESCAPE || msg.wParam == VK_RETURN)) {
      SendMessage(WM_COMMAND, msg.wParam == VK_ESCAPE ? IDCANCEL : IDOK, 0);
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  // The owner is enabled before the dialog goes away, because Windows cannot activate a disabled
  // window and would bring another one to the front.
  if (owner && IsWindow(owner)) ::EnableWindow(owner, TRUE);
  if (m_hWnd && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  // This loop consumed the quit message; posting it again with the same exit code also ends the
  // loop that called DoModal.
  if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
  return result_;
}

// Leaves the window alive: DoModal destroys it once its loop sees ended_, so the calling handler
// can go on using the dialog.
void CDialog::EndDialog(int result) {
  result_ = result;
  ended_ = true;
  if (m_hWnd) ::PostMessageW(m_hWnd, WM_NULL, 0, 0);  // wakes the modal loop
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM) {
  switch (LOWORD(wParam)) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return FALSE;
  }
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Bypasses CWnd::WindowProc, so OnMessage is not asked and Default has no WM_INITDIALOG to pass
  // on.
  if (message == WM_INITDIALOG) return OnInitDialog();
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------

CWinApp::CWinApp(LPCTSTR appName) : m_strAppName(appName) { g_app = this; }

CWinApp::~CWinApp() {
  // A later application object may have taken the slot; its registration must survive.
  if (g_app == this) g_app = nullptr;
}

HICON CWinApp::LoadIcon(UINT) const { return nullptr; }  // the window system shows the program's icon

CWinApp* AfxGetApp() { return g_app; }

HINSTANCE AfxGetInstanceHandle() { return g_app ? g_app->m_hInstance : nullptr; }

int AfxWinMain(int argc, char** argv) {
  CWinApp* app = AfxGetApp();
  if (!app) return 1;
  app->m_args.clear();
  for (int i = 1; i < argc; ++i) app->m_args.push_back(win32::Utf8ToWide(argv[i]));
  app->cmdLine_.clear();
  // Joined without quotes, so the arguments "a b" and "c" read "a b c" here; m_args keeps them
  // apart.
  for (size_t i = 0; i < app->m_args.size(); ++i) {
    if (i) app->cmdLine_ += L' ';
    app->cmdLine_ += app->m_args[i];
  }
  // Taken after the text is complete, since appending could move the buffer.
  app->m_lpCmdLine = app->cmdLine_.data();
  app->m_hInstance = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000));
  // When start-up is refused no loop runs and ExitInstance supplies the exit code. After a normal
  // run its value is ignored and the quit message supplies the code.
  if (!app->InitInstance()) return app->ExitInstance();
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  app->ExitInstance();
  return static_cast<int>(msg.wParam);
}

BOOL AfxOleInit() { return TRUE; }
void AfxEnableControlContainer() {}
