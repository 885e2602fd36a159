#pragma once
// The shared state behind the window functions: the per-thread message queues and the process's
// window records. Internal to the window implementation files (window_*.cpp).
//
// Locking: g_queuesLock guards the queue table, each queue's own mutex guards its contents;
// g_windowsLock (recursive) guards the window table, the top-level order and the classes. A
// window procedure is never called with a queue mutex held.

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "win32/error.h"
#include "win32/handle.h"
#include "win32/sync.h"
#include "win32/wake_signal.h"
#include "win32/window.h"

namespace win32::window_state {

using Clock = std::chrono::steady_clock;

struct SentMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD sender = 0;
  LRESULT result = 0;  // written before `done` is set
  std::atomic<bool> done{false};
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT period = USER_TIMER_MINIMUM;
  TIMERPROC proc = nullptr;
  Clock::time_point due;
};

struct ThreadQueue {
  DWORD threadId = 0;
  std::mutex mutex;
  WakeSignal wakeSignal;  // only the queue's own thread waits on it, with `mutex` let go
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;  // sent to this thread, not yet handled
  std::vector<Timer> timers;
  bool quit = false;
  int quitCode = 0;
  bool alive = true;
  int inSend = 0;  // depth of sent messages being handled
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  std::function<void()> wake;
  std::function<void(Clock::time_point)> idle;

  void Wake() {
    wakeSignal.Raise();
    if (wake) wake();
  }
};

// Removes the thread's queue when the thread ends and releases every sender that waits on it.
struct QueueOwner {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueOwner();
};

struct WindowClass {
  WNDCLASSEXW wc;
  std::wstring name;
};

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;
  HWND owner = nullptr;
  RECT rect;  // parent-client coordinates for a child, screen coordinates otherwise
  RECT restoreRect;
  std::wstring text;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  HINSTANCE instance = nullptr;
  DWORD threadId = 0;
  bool visible = false;
  bool enabled = true;
  bool minimized = false;
  bool maximized = false;
  bool destroying = false;
  HRGN region = nullptr;
  std::vector<HWND> children;
};

// Thread queues
extern std::mutex g_queuesLock;
std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>>& Queues();  // process lifetime
extern thread_local QueueOwner t_queue;
// The calling thread's queue, made on first use.
ThreadQueue& CurrentQueue();
std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId);
// Stores the result and wakes the sender.
void CompleteSent(const std::shared_ptr<SentMessage>& sm, LRESULT result);
// Marks the queue dead and releases every sender that waits on it.
void AbandonQueue(ThreadQueue& q);
bool Matches(const MSG& m, HWND filter, UINT minMsg, UINT maxMsg);
// One attempt to take a message for the calling thread, in Windows' order: sent messages are
// handled first, then posted messages, the quit state, then timers.
bool TakeMessage(ThreadQueue& q, MSG* msg, HWND filter, UINT minMsg, UINT maxMsg, bool remove);
// Waits until the queue has work or its next timer is due.
void IdleWait(ThreadQueue& q);

// Timers
// Takes the next due timer of the queue as a WM_TIMER message. Called with q.mutex held.
bool TakeDueTimer(ThreadQueue& q, HWND filter, MSG* msg);
Clock::time_point NextTimerDue(ThreadQueue& q);

// Window records
extern std::recursive_mutex g_windowsLock;
std::unordered_map<HWND, std::shared_ptr<Window>>& Windows();
std::vector<HWND>& TopLevelOrder();
std::map<std::wstring, std::shared_ptr<WindowClass>>& Classes();
extern win32::WindowBackend* g_backend;
std::wstring Folded(std::wstring_view s);
std::shared_ptr<Window> Find(HWND hwnd);
// Find that sets ERROR_INVALID_WINDOW_HANDLE when there is no such window.
std::shared_ptr<Window> FindOrFail(HWND hwnd);
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
bool OnOwningThread(const Window& w);
// The window and its descendants, parents before children.
void CollectSubtree(HWND hwnd, std::vector<HWND>& preorder);
HWND RootOf(HWND hwnd);

// Geometry
inline LONG Width(const RECT& r) { return r.right - r.left; }
inline LONG Height(const RECT& r) { return r.bottom - r.top; }
// Screen position of a window's client origin.
POINT ScreenOrigin(HWND hwnd);
void NotifyGeometry(HWND hwnd);
// Applies a new rectangle (in the window's own coordinate space) and sends the messages that
// tell the window about it.
void ApplyPosition(HWND hwnd, int x, int y, int cx, int cy, UINT flags);
std::vector<win32::Screen> Screens();

}  // namespace win32::window_state
