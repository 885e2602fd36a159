// Window and thread timers; a due timer is taken from the queue as a WM_TIMER message.
#include "win32/window.h"
#include "win32/window_state.h"

#include <algorithm>
#include <mutex>

using namespace win32::window_state;

namespace win32::window_state {

// Takes the next due timer of the queue as a WM_TIMER message. Called with q.mutex held.
bool TakeDueTimer(ThreadQueue& q, HWND filter, MSG* msg) {
  auto now = Clock::now();
  for (auto& t : q.timers) {
    if (filter && t.hwnd != filter) continue;
    if (t.due > now) continue;
    t.due = now + std::chrono::milliseconds(t.period);
    msg->hwnd = t.hwnd;
    msg->message = WM_TIMER;
    msg->wParam = t.id;
    msg->lParam = reinterpret_cast<LPARAM>(t.proc);
    msg->time = GetTickCount();
    return true;
  }
  return false;
}

Clock::time_point NextTimerDue(ThreadQueue& q) {
  auto next = Clock::time_point::max();
  for (auto& t : q.timers) next = std::min(next, t.due);
  return next;
}

}  // namespace win32::window_state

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
    static UINT_PTR nextThreadTimer = 0x7FFF;
    id = ++nextThreadTimer;
  }
  for (auto& t : q.timers) {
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
  q.wakeSignal.Raise();
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& q = CurrentQueue();
  std::lock_guard<std::mutex> lock(q.mutex);
  auto before = q.timers.size();
  q.timers.erase(
      std::remove_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; }),
      q.timers.end());
  // A WM_TIMER already posted is not in the queue: timers are generated when taken.
  return q.timers.size() != before ? TRUE : FALSE;
}
