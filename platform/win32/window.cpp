/*
 * Provides the Win32 window and message calls on top of a replaceable backend, keeping window
 * records, classes and per-thread queues in process memory. A message sent within its thread calls
 * the window procedure directly; one sent to another thread goes into that thread's queue while
 * the sender waits and keeps serving its own. Posted messages, the quit flag and timers are
 * collected by the message loop and then dispatched. Window records are guarded by one recursive
 * lock and queue contents by each queue's mutex. Code holding a queue mutex may take the window
 * lock, so the reverse order must not be introduced. Window procedures are called with neither
 * lock held, because they may call back into this code.
 */
#include "win32/window.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cwctype>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <unordered_map>

#include "win32/error.h"
#include "win32/handle.h"
#include "win32/sync.h"

using Clock = std::chrono::steady_clock;

namespace {

// ---------------------------------------------------------------------------------------------
// Thread queues

struct SentMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  // Thread id rather than a pointer, so a sender that has ended is simply not found when
  // CompleteSent looks up its queue.
  DWORD sender = 0;
  LRESULT result = 0;               // written before `done` is set
  // Sender and receiver share this record through shared_ptr. The receiver stores the result first
  // and then sets this flag, so a sender that reads true may read the result.
  std::atomic<bool> done{false};
};

// A timer is identified by the pair of hwnd and id. It produces no message until the loop asks for
// one after `due` has passed.
struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT period = USER_TIMER_MINIMUM;
  TIMERPROC proc = nullptr;
  Clock::time_point due;
};

// One exists per thread that uses messages. Other threads reach it through shared_ptr, so it can
// outlive its thread for as long as one of them still holds it.
struct ThreadQueue {
  DWORD threadId = 0;
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;   // sent to this thread, not yet handled
  std::vector<Timer> timers;
  // Quit is a flag and not an entry in `posted`, which lets messages posted earlier or later be
  // delivered before WM_QUIT.
  bool quit = false;
  int quitCode = 0;
  // Cleared under the mutex when the thread ends. SendMessageW checks it under the same mutex, so
  // nothing is added to `sent` after the final sweep.
  bool alive = true;
  int inSend = 0;  // depth of sent messages being handled
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  // Optional hooks for a thread whose waiting is done by a foreign event loop: `wake` interrupts
  // that loop, and `idle` replaces the wait on `cv`, receiving the next timer deadline.
  std::function<void()> wake;
  std::function<void(Clock::time_point)> idle;

  // Callers release the queue mutex first, so that the hook and the awakened thread can take it.
  // It often runs on a thread other than the queue's own, so the hook must tolerate that.
  void Wake() {
    cv.notify_all();
    if (wake) wake();
  }
};

std::mutex g_queuesLock;
// Allocated once and not freed, so a thread that ends during process shutdown still finds a live
// map in its QueueOwner destructor. Access needs g_queuesLock.
std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>>& Queues() {
  static auto* queues = new std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>>;  // process lifetime
  return *queues;
}

void AbandonQueue(ThreadQueue& q);

// Removes the thread's queue when the thread ends and releases every sender that waits on it.
struct QueueOwner {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueOwner() {
    if (!queue) return;
    {
      // The queue leaves the map first, so new lookups fail, and only then are the waiting senders
      // released. The lock is dropped in between because CompleteSent takes it again through
      // QueueOf.
      std::lock_guard<std::mutex> lock(g_queuesLock);
      Queues().erase(queue->threadId);
    }
    AbandonQueue(*queue);
  }
};
thread_local QueueOwner t_queue;

// Adapts DeliverSentMessages, which returns a count, to the plain callback type that
// SetThreadWaitPump takes.
void WaitPump() { win32::DeliverSentMessages(); }

// Creates the queue on the thread's first use and registers it, so other threads can find it from
// then on. The reference stays valid until the thread ends, because t_queue holds a share.
ThreadQueue& CurrentQueue() {
  if (!t_queue.queue) {
    auto q = std::make_shared<ThreadQueue>();
    q->threadId = GetCurrentThreadId();
    {
      std::lock_guard<std::mutex> lock(g_queuesLock);
      Queues()[q->threadId] = q;
    }
    t_queue.queue = q;
    win32::SetThreadWaitPump(&WaitPump);
  }
  return *t_queue.queue;
}

// Returns null for a thread that has no queue yet or has already ended. The returned share keeps
// the queue alive even if its thread ends while the caller uses it.
std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId) {
  std::lock_guard<std::mutex> lock(g_queuesLock);
  auto it = Queues().find(threadId);
  return it == Queues().end() ? nullptr : it->second;
}

// Must be called without holding a queue mutex, since it locks the sender's. If two threads each
// held their own and completed a message for the other, they would block each other.
void CompleteSent(const std::shared_ptr<SentMessage>& sm, LRESULT result) {
  sm->result = result;
  auto sender = QueueOf(sm->sender);
  if (sender) {
    std::lock_guard<std::mutex> lock(sender->mutex);  // so the sender cannot miss the wake-up
    sm->done.store(true);
  } else {
    sm->done.store(true);
  }
  if (sender) sender->Wake();
}

// ---------------------------------------------------------------------------------------------
// Window records

struct WindowClass {
  // `wc.lpszClassName` points into `name`, so the two must stay together in one record. Windows
  // share the record, which keeps the class usable after it is unregistered.
  WNDCLASSEXW wc;
  std::wstring name;
};

// Relations are stored as handles and looked up on each use, so a link to a destroyed window
// resolves to null instead of dangling.
struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;
  HWND owner = nullptr;
  RECT rect;  // parent-client coordinates for a child, screen coordinates otherwise
  // The rectangle to return to after minimizing or maximizing. It follows `rect` only while the
  // window is in neither state.
  RECT restoreRect;
  std::wstring text;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  HINSTANCE instance = nullptr;
  DWORD threadId = 0;
  // Visible, minimized and maximized live in these flags and not in `style`; GetWindowLongPtrW
  // merges them into the style it reports.
  bool visible = false;
  bool enabled = true;
  bool minimized = false;
  bool maximized = false;
  bool destroying = false;
  // Owned by the window: deleted when replaced by another region and when the window is destroyed.
  HRGN region = nullptr;
  std::vector<HWND> children;
};

// Recursive because functions that hold it call Find, RootOf or ScreenOrigin, which lock it again.
std::recursive_mutex g_windowsLock;
std::unordered_map<HWND, std::shared_ptr<Window>>& Windows() {
  static auto* table = new std::unordered_map<HWND, std::shared_ptr<Window>>;
  return *table;
}
// Top-level windows in creation order, with the last entry treated as topmost by WindowFromPoint.
// SetParent moves windows in and out of it.
std::vector<HWND>& TopLevelOrder() {
  static auto* order = new std::vector<HWND>;
  return *order;
}
std::map<std::wstring, std::shared_ptr<WindowClass>>& Classes() {
  static auto* classes = new std::map<std::wstring, std::shared_ptr<WindowClass>>;
  return *classes;
}
// Increased by 4 before each use, so the first window gets 0x1004. Numbers are not handed out
// again, so a stale handle does not come to mean a newer window.
std::uintptr_t g_nextHandle = 0x1000;
// Borrowed pointer that may be null. Without a backend the records and messages still work, so
// each use tests it first.
win32::WindowBackend* g_backend = nullptr;

// Lower-cases one character at a time to form the key for class lookup. Registration and lookup
// must both go through it, or names differing only in case would not match.
std::wstring Folded(std::wstring_view s) {
  std::wstring out(s);
  for (auto& c : out) c = static_cast<wchar_t>(std::towlower(c));
  return out;
}

// The share keeps the record readable after the window leaves the table. Holding one therefore
// does not prove that the window still exists; code that has called a window procedure must look
// the handle up again.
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

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// Screen position of a window's client origin.
POINT ScreenOrigin(HWND hwnd) {
  POINT origin;
  std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
  // Adds up offsets from the window through its parents and stops after the first one that is not
  // a child. A child at (10, 20) in a top-level window at (100, 50) gives (110, 70). No frame is
  // added, because the client area starts at the window's corner.
  for (auto w = Find(hwnd); w; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr) {
    origin.x += w->rect.left;
    origin.y += w->rect.top;
    if (!(w->style & WS_CHILD)) break;
  }
  return origin;
}

// The result has at least one element, which GetSystemMetrics needs for its call to front(). With
// no backend, or one that reports nothing, a single 1920 by 1080 screen stands in, with 40 pixels
// at the bottom kept out of the work area.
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

// Runs the procedure on the calling thread with no lock held; SendMessageW is the call that
// crosses threads. The local share keeps the record alive even if the procedure destroys its own
// window. A window that is already gone yields 0.
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = Find(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, message, wParam, lParam);
}

bool OnOwningThread(const Window& w) { return w.threadId == GetCurrentThreadId(); }

void AbandonQueue(ThreadQueue& q) {
  std::deque<std::shared_ptr<SentMessage>> pending;
  {
    // The swap and `alive` change under one lock. A sender either queued its message before this
    // and is completed below, or sees `alive` false and gives up.
    std::lock_guard<std::mutex> lock(q.mutex);
    q.alive = false;
    pending.swap(q.sent);
    q.timers.clear();
  }
  for (auto& sm : pending) CompleteSent(sm, 0);
}

// Takes the next due timer of the queue as a WM_TIMER message. Called with q.mutex held.
bool TakeDueTimer(ThreadQueue& q, HWND filter, MSG* msg) {
  auto now = Clock::now();
  for (auto& t : q.timers) {
    if (filter && t.hwnd != filter) continue;
    if (t.due > now) continue;
    // Counts the next period from now and not from the missed deadline, so a late loop gets one
    // tick instead of a burst. With a period of 100 ms, due at 500 and taken at 830, one WM_TIMER
    // results and the next is due at 930.
    t.due = now + std::chrono::milliseconds(t.period);
    msg->hwnd = t.hwnd;
    msg->message = WM_TIMER;
    msg->wParam = t.id;
    // The callback travels in lParam, where DispatchMessageW picks it up.
    msg->lParam = reinterpret_cast<LPARAM>(t.proc);
    msg->time = GetTickCount();
    return true;
  }
  return false;
}

// Called with q.mutex held. With no timers it returns max(), which IdleWait reads as no deadline.
Clock::time_point NextTimerDue(ThreadQueue& q) {
  auto next = Clock::time_point::max();
  for (auto& t : q.timers) next = std::min(next, t.due);
  return next;
}

bool Matches(const MSG& m, HWND filter, UINT minMsg, UINT maxMsg) {
  // A window filter also accepts messages for its descendants. Thread messages have a null hwnd
  // and so fail any window filter. This runs under the queue mutex, and IsChild then takes the
  // window lock.
  if (filter && m.hwnd != filter && !IsChild(filter, m.hwnd)) return false;
  // A range of 0 to 0 means no filter; otherwise both ends are included.
  if (minMsg == 0 && maxMsg == 0) return true;
  return m.message >= minMsg && m.message <= maxMsg;
}

// One attempt to take a message for the calling thread, in Windows' order: sent messages are
// handled first, then posted messages, the quit state, then timers.
bool TakeMessage(ThreadQueue& q, MSG* msg, HWND filter, UINT minMsg, UINT maxMsg, bool remove) {
  // Done before locking, because it locks the same non-recursive mutex and runs window procedures
  // that may post to this queue.
  win32::DeliverSentMessages();
  std::lock_guard<std::mutex> lock(q.mutex);
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!Matches(*it, filter, minMsg, maxMsg)) continue;
    *msg = *it;
    if (remove) q.posted.erase(it);
    return true;
  }
  // Reached only when no posted message matched. The message filters are not applied to quit, so a
  // filtered loop also ends.
  if (q.quit) {
    *msg = MSG{};
    msg->message = WM_QUIT;
    msg->wParam = static_cast<WPARAM>(q.quitCode);
    if (remove) q.quit = false;
    return true;
  }
  if (minMsg == 0 || (WM_TIMER >= minMsg && WM_TIMER <= maxMsg)) {
    if (remove) return TakeDueTimer(q, filter, msg);
    // A peek without removal does not consume the timer.
    auto saved = q.timers;
    bool got = TakeDueTimer(q, filter, msg);
    q.timers = saved;
    return got;
  }
  return false;
}

void IdleWait(ThreadQueue& q) {
  Clock::time_point deadline;
  {
    std::unique_lock<std::mutex> lock(q.mutex);
    // Checked again under the lock, since another thread may have queued something after
    // TakeMessage looked. Without this the thread could sleep with work waiting.
    if (!q.posted.empty() || !q.sent.empty() || q.quit) return;
    deadline = NextTimerDue(q);
    if (!q.idle) {
      // Wake-ups without cause do no harm: the function just returns, and GetMessageW tries again
      // before waiting further.
      if (deadline == Clock::time_point::max())
        q.cv.wait(lock);
      else
        q.cv.wait_until(lock, deadline);
      return;
    }
  }
  // Called without the mutex, so that the hook can run code that posts, sends or sets timers on
  // this queue. Work that arrives after the check above is announced through `wake`.
  q.idle(deadline);
}

void NotifyGeometry(HWND hwnd) {
  if (g_backend) g_backend->GeometryChanged(hwnd);
}

// Applies a new rectangle (in the window's own coordinate space) and sends the messages that
// tell the window about it.
void ApplyPosition(HWND hwnd, int x, int y, int cx, int cy, UINT flags) {
  auto w = Find(hwnd);
  if (!w) return;
  WINDOWPOS pos;
  {
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    pos.hwnd = hwnd;
    pos.x = (flags & SWP_NOMOVE) ? w->rect.left : x;
    pos.y = (flags & SWP_NOMOVE) ? w->rect.top : y;
    pos.cx = (flags & SWP_NOSIZE) ? Width(w->rect) : cx;
    pos.cy = (flags & SWP_NOSIZE) ? Height(w->rect) : cy;
    pos.flags = flags;
  }
  // The procedure may edit `pos` here to change the coming position or size, so the values are
  // read back from it afterwards.
  CallProc(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  bool moved = false;
  bool sized = false;
  {
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    // The procedure may have destroyed the window. `w` would still be readable, so the handle is
    // what must be tested.
    if (!Find(hwnd)) return;
    moved = pos.x != w->rect.left || pos.y != w->rect.top;
    sized = pos.cx != Width(w->rect) || pos.cy != Height(w->rect);
    // A negative size is stored as 0. The local record is updated before the backend is told, so a
    // geometry report that comes straight back finds nothing changed.
    w->rect = RECT{pos.x, pos.y, pos.x + std::max(0, pos.cx), pos.y + std::max(0, pos.cy)};
    if (!w->minimized && !w->maximized) w->restoreRect = w->rect;
  }
  // Marks the parts that stayed the same, so that DefWindowProcW sends WM_MOVE or WM_SIZE only for
  // a real change. A pure move gets SWP_NOSIZE added.
  pos.flags = flags | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE);
  if (moved || sized) NotifyGeometry(hwnd);
  // SWP_FRAMECHANGED forces the message even when the rectangle is the same.
  if (moved || sized || (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED)))
    CallProc(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

// Lists a window before its descendants, so element 0 is `hwnd` itself even when it is unknown.
// DestroyWindow walks the list forwards and then backwards; EnumChildWindows skips the first
// element.
void CollectSubtree(HWND hwnd, std::vector<HWND>& preorder) {
  preorder.push_back(hwnd);
  // Works on a copy of the children, so the lock is not held through the recursion.
  std::vector<HWND> children;
  {
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    if (auto w = Find(hwnd)) children = w->children;
  }
  for (HWND c : children) CollectSubtree(c, preorder);
}

// Climbs through child windows to the top-level one. If a parent can no longer be found, the last
// window reached is returned; an unknown handle gives null.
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

}  // namespace

// -----------------------------------------------------------------------------------------------
// Rectangles

BOOL PtInRect(const RECT* r, POINT pt) {
  // The right and bottom edges are outside: in {0, 0, 10, 10} the point (9, 9) is inside and (10,
  // 5) is not. Adjacent rectangles thus never both contain a point.
  return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}
BOOL SetRect(LPRECT r, int left, int top, int right, int bottom) {
  if (!r) return FALSE;
  *r = RECT{left, top, right, bottom};
  return TRUE;
}
BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }
// A null pointer counts as empty, and so do reversed edges.
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }
BOOL OffsetRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}
// Each side moves by the given amount, so the width grows by twice `dx`. Negative values shrink
// the rectangle and can reverse its edges.
BOOL InflateRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
  return TRUE;
}
BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // Computed into a local first, so `out` may be the same rectangle as `a` or `b`. Rectangles that
  // only touch, such as {0, 0, 10, 10} and {10, 0, 20, 10}, give left 10 and right 10, which is
  // empty.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *out = RECT{};
    return FALSE;
  }
  *out = r;
  return TRUE;
}
BOOL UnionRect(LPRECT out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // An empty rectangle is left out instead of stretching the result towards its coordinates. If
  // both are empty, the result is empty and the call returns FALSE.
  if (IsRectEmpty(a)) {
    *out = *b;
  } else if (IsRectEmpty(b)) {
    *out = *a;
  } else {
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
  }
  return !IsRectEmpty(out);
}
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
BOOL CopyRect(LPRECT out, const RECT* in) {
  if (!out || !in) return FALSE;
  *out = *in;
  return TRUE;
}

// -----------------------------------------------------------------------------------------------
// Classes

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
  // Points the stored structure at the record's own copy of the name, so the caller's buffer need
  // not outlive this call.
  cls->wc.lpszClassName = cls->name.c_str();
  Classes()[key] = cls;
  return static_cast<ATOM>(0xC000 + Classes().size());
}

// Widens the structure and hands it on, so both forms share one set of checks and one table. The
// checks for a missing name or procedure happen there.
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

// Only removes the table entry. Existing windows hold their own share of the class and keep
// working, and the name can be registered again at once. The instance is ignored, as classes are
// looked up by name alone.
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
  // Leaves room for the terminator: with a size of 5, "Button" is stored as "Butt" and 4 is
  // returned.
  std::wstring name = w->cls->name.substr(0, static_cast<size_t>(size - 1));
  std::copy(name.begin(), name.end(), buffer);
  buffer[name.size()] = L'\0';
  return static_cast<int>(name.size());
}

// -----------------------------------------------------------------------------------------------
// Creation and destruction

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
  // A child must have a living parent, while for other windows `parent` is optional and names the
  // owner.
  if ((style & WS_CHILD) && !IsWindow(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  CurrentQueue();  // the creating thread owns the window and gets a queue
  // A default in `x` resets both coordinates, and a default in `width` resets both sizes, whatever
  // the second value is.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) width = height = 0;

  auto w = std::make_shared<Window>();
  {
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    g_nextHandle += 4;
    w->handle = reinterpret_cast<HWND>(g_nextHandle);
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    // The visible bit is held back, so the window is hidden during its creation messages.
    // ShowWindow at the end makes it visible and sends the matching messages.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    w->restoreRect = w->rect;
    w->text = windowName ? windowName : L"";
    w->instance = instance;
    w->threadId = GetCurrentThreadId();
    if (style & WS_CHILD) {
      w->parent = parent;
      // For a child the menu argument carries its numeric id, read back through GWLP_ID.
      w->id = reinterpret_cast<LONG_PTR>(menu);
      if (auto p = Find(parent)) p->children.push_back(w->handle);
    } else {
      // Ownership is attached to a top-level window: passing a button as `parent` makes the window
      // that contains it the owner.
      w->owner = parent ? RootOf(parent) : nullptr;
      TopLevelOrder().push_back(w->handle);
    }
    // The record must be in the table before the backend and the window procedure hear of the
    // handle, because both may look it up.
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
  // A zero answer cancels creation, so a procedure that handles this message itself must return
  // nonzero. DefWindowProcW returns TRUE.
  if (!CallProc(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // Here only -1 cancels; 0 is success. DestroyWindow also undoes the table entry and notifies the
  // backend, so a failed creation leaves no record.
  if (CallProc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // The procedure can succeed and still have destroyed its window. The same check is repeated
  // after the first messages and ShowWindow.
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
    // Handlers for the messages below often call DestroyWindow again. The flag makes that inner
    // call return at once instead of starting a second teardown.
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
  // Handles are collected under the lock and destroyed after it is released, because each call
  // runs window procedures and changes the list.
  for (HWND o : owned) DestroyWindow(o);

  if (w->visible) {
    w->visible = false;
    if (g_backend) g_backend->VisibilityChanged(hwnd);
  }
  std::vector<HWND> subtree;
  CollectSubtree(hwnd, subtree);
  // WM_DESTROY goes from parent to children while all records are still in the table. If a handler
  // has already destroyed a later window, Find gives null and CallProc returns 0.
  for (HWND h : subtree) {
    if (auto sw = Find(h)) sw->destroying = true;
    CallProc(h, WM_DESTROY, 0, 0);
  }
  // Timers, focus, activation and capture are cleared after the WM_DESTROY handlers, which may
  // still use them, and before the handles disappear.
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
  // The second pass runs backwards, so children are removed before their parents. Each record
  // stays in the table until its WM_NCDESTROY has been handled and the backend told.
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
  // Completed after the queue mutex is released, because CompleteSent locks the sender's queue.
  for (auto& sm : dropped) CompleteSent(sm, 0);
  return TRUE;
}

// -----------------------------------------------------------------------------------------------
// Window data

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  auto w = FindOrFail(hwnd);
  if (!w) return 0;
  std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
  switch (index) {
    // Rebuilds the state bits from the flags, since `style` does not carry the current visible,
    // minimized and maximized state.
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style | (w->visible ? WS_VISIBLE : 0) |
                                                 (w->minimized ? WS_MINIMIZE : 0) | (w->maximized ? WS_MAXIMIZE : 0) |
                                                 (w->enabled ? 0 : WS_DISABLED));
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
        // Drops the state bits, so writing a style does not show, hide, minimize, maximize or
        // enable a window; the dedicated calls do that.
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
  // Told after the lock is released, and only for the two style values, as the others do not
  // affect the native window.
  if (styleChanged && g_backend) g_backend->StyleChanged(hwnd);
  return old;
}

LONG GetWindowLongW(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrW(hwnd, index)); }
LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  // Styles are widened without sign extension. WS_POPUP is 0x80000000, a negative LONG, and
  // passing through DWORD keeps the upper half of a 64-bit value zero. Other values keep their
  // sign.
  return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, index == GWL_STYLE || index == GWL_EXSTYLE
                                                              ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                                                              : value));
}

// Reads the record directly and sends no WM_GETTEXT, because DefWindowProcW answers that message
// by calling this function. Text that does not fit is cut to size - 1 characters plus the
// terminator.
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

// A null text is stored as an empty string. No WM_SETTEXT is sent, since the default handling of
// that message ends here.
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

// -----------------------------------------------------------------------------------------------
// Messages

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = FindOrFail(hwnd);
  if (!w) return 0;
  // On the owning thread this is a plain nested call that bypasses the queue, so it runs ahead of
  // anything already posted.
  if (OnOwningThread(*w)) return CallProc(hwnd, message, wParam, lParam);

  auto target = QueueOf(w->threadId);
  if (!target) return 0;
  // The sender needs a queue of its own, both to be woken when the result is ready and to receive
  // messages while it waits.
  auto& self = CurrentQueue();
  auto sm = std::make_shared<SentMessage>();
  sm->hwnd = hwnd;
  sm->message = message;
  sm->wParam = wParam;
  sm->lParam = lParam;
  DWORD selfId = self.threadId;
  {
    std::lock_guard<std::mutex> lock(target->mutex);
    if (!target->alive) return 0;
    sm->sender = selfId;
    target->sent.push_back(sm);
  }
  target->Wake();
  for (;;) {
    // If threads A and B send to each other at the same moment, each handles the other's message
    // here. Without this step both would wait forever.
    win32::DeliverSentMessages();  // a thread that waits keeps handling what is sent to it
    std::unique_lock<std::mutex> lock(self.mutex);
    if (sm->done.load()) return sm->result;
    // A message that arrived after the delivery above is handled before sleeping, as its wake-up
    // may already have passed.
    if (!self.sent.empty()) continue;
    // Completion normally wakes the thread. The 50 ms limit is there so that a window that has
    // vanished is noticed, in which case 0 is returned; the shared record then stays alive for a
    // receiver that still holds it.
    self.cv.wait_for(lock, std::chrono::milliseconds(50));
    if (sm->done.load()) return sm->result;
    if (!IsWindow(hwnd)) return 0;
  }
}

int win32::DeliverSentMessages() {
  // A thread without a queue cannot have been sent anything, so none is created just to find it
  // empty.
  if (!t_queue.queue) return 0;
  auto& q = *t_queue.queue;
  int handled = 0;
  for (;;) {
    std::shared_ptr<SentMessage> sm;
    {
      std::lock_guard<std::mutex> lock(q.mutex);
      if (q.sent.empty()) return handled;
      // Taken off the queue before it is handled. The procedure may wait or send and so enter this
      // loop again, and must not find the same message a second time.
      sm = q.sent.front();
      q.sent.pop_front();
      // A depth and not a flag, because deliveries can nest; the inner one must not end the state
      // for the outer one.
      ++q.inSend;
    }
    LRESULT result = CallProc(sm->hwnd, sm->message, sm->wParam, sm->lParam);
    {
      std::lock_guard<std::mutex> lock(q.mutex);
      --q.inSend;
    }
    CompleteSent(sm, result);
    ++handled;
  }
}

// True only while a message from another thread is being handled. Sends within one thread do not
// pass through the counter.
BOOL InSendMessage() {
  if (!t_queue.queue) return FALSE;
  std::lock_guard<std::mutex> lock(t_queue.queue->mutex);
  return t_queue.queue->inSend > 0 ? TRUE : FALSE;
}

namespace {
void Enqueue(ThreadQueue& q, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    q.posted.push_back(m);
  }
  q.Wake();
}
}  // namespace

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null window means the calling thread itself, and the message then carries no window.
  if (!hwnd) return PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam);
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  auto q = QueueOf(w->threadId);
  if (!q) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Enqueue(*q, hwnd, message, wParam, lParam);
  return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<ThreadQueue> q;
  if (threadId == GetCurrentThreadId()) {
    // Posting to oneself creates the queue if needed. Another thread must already have one, or the
    // call fails, so a new thread should make a message call before others post to it.
    CurrentQueue();
    q = t_queue.queue;
  } else {
    q = QueueOf(threadId);
  }
  if (!q) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Enqueue(*q, nullptr, message, wParam, lParam);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  auto& q = CurrentQueue();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    q.quit = true;
    q.quitCode = exitCode;
  }
  q.Wake();
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  // The result has three values: -1 for a null `msg`, FALSE for WM_QUIT and TRUE otherwise. A loop
  // that tests only for nonzero would treat -1 as a message.
  if (!msg) return -1;
  auto& q = CurrentQueue();
  for (;;) {
    if (TakeMessage(q, msg, hwnd, filterMin, filterMax, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    IdleWait(q);
  }
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  auto& q = CurrentQueue();
  return TakeMessage(q, msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL WaitMessage() {
  auto& q = CurrentQueue();
  win32::DeliverSentMessages();
  IdleWait(q);
  return TRUE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }  // characters arrive as WM_CHAR from the backend

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  // A timer with a callback goes straight to it and skips the window procedure. A thread timer
  // without a callback has no window either, so it is dropped by the hwnd check below.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (hwnd) {
    auto w = FindOrFail(hwnd);
    if (!w) return 0;
    if (!OnOwningThread(*w)) {
      SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
      return 0;
    }
  }
  auto& q = CurrentQueue();
  UINT period = std::max<UINT>(elapse, USER_TIMER_MINIMUM);
  std::lock_guard<std::mutex> lock(q.mutex);
  if (!hwnd) {
    // Thread timers get a generated id, the first being 0x8000; the caller needs the returned
    // value for KillTimer.
    static UINT_PTR nextThreadTimer = 0x7FFF;
    id = ++nextThreadTimer;
  }
  for (auto& t : q.timers) {
    // Setting an existing window timer again replaces its period and callback and restarts the
    // countdown, so no second entry appears.
    if (t.hwnd == hwnd && t.id == id) {
      t.period = period;
      t.proc = proc;
      t.due = Clock::now() + std::chrono::milliseconds(period);
      return hwnd ? (id ? id : 1) : id;
    }
  }
  Timer t;
  t.hwnd = hwnd;
  t.id = id;
  t.period = period;
  t.proc = proc;
  t.due = Clock::now() + std::chrono::milliseconds(period);
  q.timers.push_back(t);
  q.cv.notify_all();
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& q = CurrentQueue();
  std::lock_guard<std::mutex> lock(q.mutex);
  auto before = q.timers.size();
  q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(),
                                [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; }),
                 q.timers.end());
  // A WM_TIMER already posted is not in the queue: timers are generated when taken.
  return q.timers.size() != before ? TRUE : FALSE;
}

// -----------------------------------------------------------------------------------------------
// Default processing

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // CreateWindowExW destroys the window if this message returns 0, so the general default would
    // not do here.
    case WM_NCCREATE: return TRUE;
    case WM_NCHITTEST: return HTCLIENT;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEACTIVATE: return 1;  // MA_ACTIVATE
    case WM_SYSCOMMAND:
      // The low four bits are masked off before comparing: 0xF012 becomes 0xF010, which is
      // SC_MOVE.
      switch (wParam & 0xFFF0) {
        // Goes through WM_CLOSE instead of destroying directly, so the window procedure can
        // refuse.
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
      // The click arrives in client coordinates, while WM_CONTEXTMENU carries screen coordinates.
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hwnd, &pt);
      SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(pt.x, pt.y));
      return 0;
    }
    // WM_MOVE and WM_SIZE for later geometry changes are mostly derived here. A procedure that
    // handles this message without passing it on must react to the new position itself.
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!pos) return 0;
      if (!(pos->flags & SWP_NOMOVE)) CallProc(hwnd, WM_MOVE, 0, MAKELPARAM(pos->x, pos->y));
      if (!(pos->flags & SWP_NOSIZE)) {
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

// Lets a replacement procedure pass messages to the one it replaced, whose address
// SetWindowLongPtrW returned for GWLP_WNDPROC. A null procedure gives 0.
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// -----------------------------------------------------------------------------------------------
// Relations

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
      // The window is taken out of both lists and then added to exactly one, and WS_CHILD changes
      // with it. The parent walks rely on that bit agreeing with the list. The rectangle keeps its
      // numbers, which from now on count from the new parent.
      c.erase(std::remove(c.begin(), c.end(), child), c.end());
    }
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
      // Siblings come from the parent's list for a child and from the top-level list otherwise.
      // The last window has no next one and gives null.
      const std::vector<HWND>* siblings = &TopLevelOrder();
      if (w->style & WS_CHILD) {
        auto p = Find(w->parent);
        if (!p) return nullptr;
        siblings = &p->children;
      }
      auto it = std::find(siblings->begin(), siblings->end(), hwnd);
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
      HWND h = RootOf(hwnd);
      while (HWND o = GetWindow(h, GW_OWNER)) h = o;
      return h;
    }
    default: return nullptr;
  }
}

// Follows parent links to any depth. A window is not its own child, and an owned top-level window
// does not count as one.
BOOL IsChild(HWND parent, HWND hwnd) {
  if (!parent || !hwnd) return FALSE;
  std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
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
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    // Iterates over a copy, so the callback may create or destroy windows; those already gone are
    // skipped. FALSE means that the callback stopped the walk or was null.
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
  for (size_t i = 1; i < subtree.size(); ++i)
    if (IsWindow(subtree[i]) && !proc(subtree[i], lParam)) return FALSE;
  return TRUE;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
  // Returns the first match in list order. The class is compared without regard to case, the title
  // exactly, and a null argument matches anything.
  for (HWND h : TopLevelOrder()) {
    auto w = Find(h);
    if (!w) continue;
    if (className && Folded(className) != Folded(w->cls->name)) continue;
    if (windowName && w->text != windowName) continue;
    return h;
  }
  return nullptr;
}

// -----------------------------------------------------------------------------------------------
// Geometry and state

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  if (!(flags & SWP_NOZORDER)) {
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
  }
  if (!(flags & SWP_NOZORDER) && g_backend) g_backend->StyleChanged(hwnd);
  // Show and hide are split off and done after the move, so a window shown by this call appears at
  // its new place.
  ApplyPosition(hwnd, x, y, cx, cy, flags & ~(SWP_SHOWWINDOW | SWP_HIDEWINDOW));
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Returns the previous visibility, not success. Any command other than SW_HIDE makes the window
// visible, including the minimizing ones.
BOOL ShowWindow(HWND hwnd, int cmdShow) {
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  bool wasVisible = w->visible;
  bool show = cmdShow != SW_HIDE;
  bool minimize = cmdShow == SW_MINIMIZE || cmdShow == SW_SHOWMINIMIZED || cmdShow == SW_SHOWMINNOACTIVE;
  bool maximize = cmdShow == SW_MAXIMIZE;
  bool restore = cmdShow == SW_RESTORE || cmdShow == SW_SHOWNORMAL;

  // Sent while the old state is still recorded. The handler may destroy the window, hence the
  // lookup before anything is changed.
  if (show != wasVisible) CallProc(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  bool stateChanged = false;
  RECT target;
  {
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    if (!Find(hwnd)) return wasVisible;
    w->visible = show;
    if (minimize && !w->minimized) {
      w->minimized = true;
      stateChanged = true;
    } else if (maximize && !w->maximized) {
      // The current rectangle is saved only from the normal state. For a minimized window, `rect`
      // may describe the minimized geometry, and restoreRect already holds the wanted one.
      if (!w->minimized) w->restoreRect = w->rect;
      w->minimized = false;
      w->maximized = true;
      stateChanged = true;
    } else if (restore && (w->minimized || w->maximized)) {
      // Minimizing keeps the maximized flag. Restoring a window that was maximized and then
      // minimized therefore clears only `minimized` and returns it to maximized; a second restore
      // returns it to its normal rectangle.
      bool wasMax = w->maximized && !w->minimized;
      w->minimized = false;
      if (wasMax) w->maximized = false;
      stateChanged = true;
    }
    target = w->maximized ? w->rect : w->restoreRect;
  }
  if (g_backend && (show != wasVisible || stateChanged)) g_backend->VisibilityChanged(hwnd);
  if (!stateChanged) return wasVisible;
  if (IsIconic(hwnd)) {
    RECT r = w->rect;
    CallProc(hwnd, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(Width(r), Height(r)));
  } else if (IsZoomed(hwnd)) {
    MONITORINFO mi;
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &mi);
    MINMAXINFO mmi;
    mmi.ptMaxPosition = POINT{mi.rcWork.left, mi.rcWork.top};
    mmi.ptMaxSize = POINT{Width(mi.rcWork), Height(mi.rcWork)};
    mmi.ptMaxTrackSize = mmi.ptMaxSize;
    // Starts from the work area of the window's monitor and lets the procedure change position and
    // size before they are applied.
    CallProc(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    ApplyPosition(hwnd, mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x, mmi.ptMaxSize.y, SWP_NOZORDER);
  } else {
    ApplyPosition(hwnd, target.left, target.top, Width(target), Height(target), SWP_NOZORDER);
    RECT r;
    GetClientRect(hwnd, &r);
    // Sent explicitly because a window restored from minimized often has the same rectangle as
    // before, in which case ApplyPosition sends nothing.
    CallProc(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
  }
  return wasVisible;
}

// A window counts as visible only if it and each parent up to the top-level window are visible. A
// shown child in a hidden dialog gives FALSE.
BOOL IsWindowVisible(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
  for (auto w = Find(hwnd); w; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr) {
    if (!w->visible) return FALSE;
    if (!(w->style & WS_CHILD)) return TRUE;
  }
  return FALSE;
}

BOOL IsIconic(HWND hwnd) {
  auto w = Find(hwnd);
  return w && w->minimized ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  auto w = Find(hwnd);
  return w && w->maximized && !w->minimized ? TRUE : FALSE;
}

// Returns whether the window was disabled before. WM_ENABLE and the backend call happen only on a
// real change.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  bool wasDisabled = !w->enabled;
  if (w->enabled != (enable != FALSE)) {
    w->enabled = enable != FALSE;
    CallProc(hwnd, WM_ENABLE, enable, 0);
    if (g_backend) g_backend->StyleChanged(hwnd);
  }
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  auto w = Find(hwnd);
  return w && w->enabled ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  auto w = FindOrFail(hwnd);
  if (!w || !rect) return FALSE;
  std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
  RECT r = w->rect;
  if (w->style & WS_CHILD) {
    POINT o = ScreenOrigin(w->parent);
    OffsetRect(&r, o.x, o.y);
  }
  *rect = r;
  return TRUE;
}

// Windows have no frame here, so the client area has the full window size and starts at (0, 0).
BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  auto w = FindOrFail(hwnd);
  if (!w || !rect) return FALSE;
  std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
  *rect = RECT{0, 0, Width(w->rect), Height(w->rect)};
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt) {
  if (!pt || !IsWindow(hwnd)) return FALSE;
  POINT o = ScreenOrigin(hwnd);
  pt->x -= o.x;
  pt->y -= o.y;
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt) {
  if (!pt || !IsWindow(hwnd)) return FALSE;
  POINT o = ScreenOrigin(hwnd);
  pt->x += o.x;
  pt->y += o.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  // Null stands for the screen. With `from` at (100, 50) and `to` at (30, 20) the shift is (70,
  // 30), so the point (1, 1) becomes (71, 31).
  POINT a = from ? ScreenOrigin(from) : POINT{};
  POINT b = to ? ScreenOrigin(to) : POINT{};
  LONG dx = a.x - b.x;
  LONG dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(dx, dy);
}

BOOL GetCursorPos(LPPOINT pt) {
  if (!pt) return FALSE;
  *pt = g_backend ? g_backend->CursorPos() : POINT{};
  return TRUE;
}

HWND WindowFromPoint(POINT pt) {
  std::vector<HWND> order;
  {
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    order = TopLevelOrder();
  }
  // Later entries lie on top, so the list is searched from the end, and children below likewise.
  // The descent stops at the first window with no visible child under the point.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    RECT r;
    if (IsWindowVisible(*it) && GetWindowRect(*it, &r) && PtInRect(&r, pt)) {
      HWND hit = *it;
      // Descend into the deepest visible child under the point.
      for (bool descended = true; descended;) {
        descended = false;
        std::vector<HWND> children;
        {
          std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
          if (auto w = Find(hit)) children = w->children;
        }
        for (auto c = children.rbegin(); c != children.rend(); ++c) {
          RECT cr;
          if (IsWindowVisible(*c) && GetWindowRect(*c, &cr) && PtInRect(&cr, pt)) {
            hit = *c;
            descended = true;
            break;
          }
        }
      }
      return hit;
    }
  }
  return nullptr;
}

// -----------------------------------------------------------------------------------------------
// Focus, activation, capture

HWND SetFocus(HWND hwnd) {
  if (hwnd && !IsWindow(hwnd)) return nullptr;
  auto& q = CurrentQueue();
  HWND old;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    old = q.focus;
    // Setting the same focus again sends no messages, so a WM_SETFOCUS handler may repeat the call
    // without looping.
    if (old == hwnd) return old;
    // Recorded before the messages go out, so GetFocus inside the handlers already returns the new
    // window. The mutex is released first because handlers may use the queue.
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
  // Activation applies to top-level windows, so a child is replaced by the window that contains
  // it. An unknown or null handle ends the call.
  hwnd = RootOf(hwnd);
  if (!hwnd) return nullptr;
  auto& q = CurrentQueue();
  HWND old;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    old = q.active;
    q.active = hwnd;
  }
  if (old != hwnd) {
    if (old && IsWindow(old)) CallProc(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
    CallProc(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  }
  return old;
}

BOOL SetForegroundWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  SetActiveWindow(hwnd);
  if (g_backend) g_backend->Activate(RootOf(hwnd));
  return TRUE;
}

// Answers for the calling thread only, as the active window is kept per queue.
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
    // Cleared before WM_CAPTURECHANGED is sent, so GetCapture in the handler returns null and a
    // nested ReleaseCapture does not notify again.
    q.capture = nullptr;
  }
  if (old && IsWindow(old)) CallProc(old, WM_CAPTURECHANGED, 0, 0);
  if (g_backend) g_backend->CaptureChanged(nullptr);
  return TRUE;
}

HWND GetCapture() {
  auto& q = CurrentQueue();
  std::lock_guard<std::mutex> lock(q.mutex);
  return q.capture;
}

// -----------------------------------------------------------------------------------------------
// Painting and regions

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
  // Starts with the whole client area and lets the backend adjust it through the pointer. Without
  // a backend, `hdc` stays null.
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
    // The call takes ownership of the region even when the window does not exist, so the caller
    // must not delete it in either case.
    if (region) DeleteObject(region);
    return 0;
  }
  HRGN old;
  {
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    old = w->region;
    w->region = region;
  }
  // Passing the region already in place must not delete it, as the window still uses it.
  if (old && old != region) DeleteObject(old);
  if (g_backend) g_backend->RegionChanged(hwnd);
  return 1;
}

// -----------------------------------------------------------------------------------------------
// Screens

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
  // For an unknown window, a point far from the screens makes the lookup fall through to its
  // default.
  if (!GetWindowRect(hwnd, &r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorFromPoint(POINT{-100000, -100000}, flags);
  // The window's centre decides. With screens meeting at x = 1920, a window from 1800 to 2100 has
  // its centre at 1950 and belongs to the right one.
  return MonitorFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
  auto screens = Screens();
  auto index = reinterpret_cast<std::uintptr_t>(monitor);
  if (!info || index == 0 || index > screens.size()) return FALSE;
  const auto& s = screens[index - 1];
  info->rcMonitor = s.monitor;
  info->rcWork = s.work;
  info->dwFlags = s.primary ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

int GetSystemMetrics(int index) {
  auto screens = Screens();
  // The first screen serves if none is marked primary.
  const win32::Screen* primary = &screens.front();
  for (const auto& s : screens)
    if (s.primary) primary = &s;
  switch (index) {
    case SM_CXSCREEN: return Width(primary->monitor);
    case SM_CYSCREEN: return Height(primary->monitor);
    case SM_CXFULLSCREEN: return Width(primary->work);
    case SM_CYFULLSCREEN: return Height(primary->work);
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

// -----------------------------------------------------------------------------------------------
// Backend seams

namespace win32 {

// The pointer is borrowed, so the backend must outlive its use here. Windows that already exist
// are not announced to a new backend.
void SetWindowBackend(WindowBackend* backend) { g_backend = backend; }
WindowBackend* GetWindowBackend() { return g_backend; }

// Applies to the calling thread only and creates its queue if needed, so each thread with its own
// event loop must call it for itself.
void SetThreadLoopHooks(ThreadLoopHooks hooks) {
  auto& q = CurrentQueue();
  std::lock_guard<std::mutex> lock(q.mutex);
  q.wake = std::move(hooks.wake);
  q.idle = std::move(hooks.idle);
}

bool GetWindowInfo(HWND hwnd, WindowInfo* out) {
  auto w = Find(hwnd);
  if (!w || !out) return false;
  // Copies all fields under one lock, giving a consistent snapshot. The region fields are written
  // only when `hasRegion` is true.
  std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
  out->parent = (w->style & WS_CHILD) ? w->parent : nullptr;
  out->owner = w->owner;
  out->style = w->style;
  out->exStyle = w->exStyle;
  out->rect = w->rect;
  out->visible = w->visible;
  out->minimized = w->minimized;
  out->maximized = w->maximized;
  out->text = w->text;
  out->className = w->cls->name;
  out->hasRegion = w->region != nullptr;
  if (w->region) {
    out->regionRect = w->region->rect;
    out->regionEllipseWidth = w->region->ellipseWidth;
    out->regionEllipseHeight = w->region->ellipseHeight;
  }
  return true;
}

// The procedure receives the rectangle itself and may edit it in place, so the caller should read
// it again afterwards.
void NotifyNativeMoving(HWND hwnd, RECT* proposedScreenRect) {
  if (IsWindow(hwnd) && proposedScreenRect)
    CallProc(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(proposedScreenRect));
}

// The counterpart of ApplyPosition for changes that start on the native side. It does not call
// GeometryChanged, which would send the same geometry back.
void NotifyNativeGeometry(HWND hwnd, const RECT& screenRect) {
  auto w = Find(hwnd);
  if (!w) return;
  RECT r = screenRect;
  if (w->style & WS_CHILD) {
    // The record of a child is relative to its parent, so the screen position is converted before
    // the comparison.
    POINT o = ScreenOrigin(w->parent);
    OffsetRect(&r, -o.x, -o.y);
  }
  // The native window already has this geometry; record it and tell the window procedure.
  WINDOWPOS pos;
  pos.hwnd = hwnd;
  pos.x = r.left;
  pos.y = r.top;
  pos.cx = Width(r);
  pos.cy = Height(r);
  bool moved, sized;
  {
    std::lock_guard<std::recursive_mutex> lock(g_windowsLock);
    moved = r.left != w->rect.left || r.top != w->rect.top;
    sized = Width(r) != Width(w->rect) || Height(r) != Height(w->rect);
    w->rect = r;
    if (!w->minimized && !w->maximized) w->restoreRect = r;
  }
  pos.flags = SWP_NOZORDER | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE);
  if (moved || sized) CallProc(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

void NotifyNativeMinimized(HWND hwnd, bool minimized) {
  // Does nothing if the state already matches. ShowWindow sets the flag before it calls the
  // backend, so the native echo of a program's own change stops here.
  if (!IsWindow(hwnd) || (IsIconic(hwnd) != FALSE) == minimized) return;
  // Sent as a system command so that the window procedure can intercept it, and through
  // SendMessageW so that it runs on the owning thread.
  SendMessageW(hwnd, WM_SYSCOMMAND, minimized ? SC_MINIMIZE : SC_RESTORE, 0);
}

void NotifyNativeActivated(HWND hwnd, bool active) {
  if (!IsWindow(hwnd)) return;
  if (active) {
    SetActiveWindow(hwnd);
  } else {
    CallProc(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
  }
}

}  // namespace win32
