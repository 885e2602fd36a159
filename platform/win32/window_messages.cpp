// Thread message queues: sent and posted messages, the quit state and the message loop calls.
#include "win32/window.h"
#include "win32/window_state.h"

#include <algorithm>
#include <memory>
#include <mutex>

using namespace win32::window_state;

namespace win32::window_state {

std::mutex g_queuesLock;
std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>>& Queues() {
  static auto* queues = new std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>>;  // process lifetime
  return *queues;
}

// Removes the thread's queue when the thread ends and releases every sender that waits on it.
QueueOwner::~QueueOwner() {
  if (!queue) return;
  {
    std::lock_guard<std::mutex> lock(g_queuesLock);
    Queues().erase(queue->threadId);
  }
  AbandonQueue(*queue);
}

thread_local QueueOwner t_queue;

namespace {
void WaitPump() { win32::DeliverSentMessages(); }
}  // namespace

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

std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId) {
  std::lock_guard<std::mutex> lock(g_queuesLock);
  auto it = Queues().find(threadId);
  return it == Queues().end() ? nullptr : it->second;
}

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

void AbandonQueue(ThreadQueue& q) {
  std::deque<std::shared_ptr<SentMessage>> pending;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    q.alive = false;
    pending.swap(q.sent);
    q.timers.clear();
  }
  for (auto& sm : pending) CompleteSent(sm, 0);
}

bool Matches(const MSG& m, HWND filter, UINT minMsg, UINT maxMsg) {
  if (filter && m.hwnd != filter && !IsChild(filter, m.hwnd)) return false;
  if (minMsg == 0 && maxMsg == 0) return true;
  return m.message >= minMsg && m.message <= maxMsg;
}

// One attempt to take a message for the calling thread, in Windows' order: sent messages are
// handled first, then posted messages, the quit state, then timers.
bool TakeMessage(ThreadQueue& q, MSG* msg, HWND filter, UINT minMsg, UINT maxMsg, bool remove) {
  win32::DeliverSentMessages();
  std::lock_guard<std::mutex> lock(q.mutex);
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!Matches(*it, filter, minMsg, maxMsg)) continue;
    *msg = *it;
    if (remove) q.posted.erase(it);
    return true;
  }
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
    std::lock_guard<std::mutex> lock(q.mutex);
    if (!q.posted.empty() || !q.sent.empty() || q.quit) return;
    deadline = NextTimerDue(q);
  }
  // What is posted, sent or set after the look above raises the signal.
  if (q.idle) q.idle(deadline);
  else q.wakeSignal.WaitUntil(deadline);
}

}  // namespace win32::window_state

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = FindOrFail(hwnd);
  if (!w) return 0;
  if (OnOwningThread(*w)) return CallProc(hwnd, message, wParam, lParam);

  auto target = QueueOf(w->threadId);
  if (!target) return 0;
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
    win32::DeliverSentMessages();  // a thread that waits keeps handling what is sent to it
    {
      std::lock_guard<std::mutex> lock(self.mutex);
      if (sm->done.load()) return sm->result;
      if (!self.sent.empty()) continue;
    }
    // The answer and messages sent meanwhile raise the signal.
    self.wakeSignal.WaitFor(std::chrono::milliseconds(50));
    if (sm->done.load()) return sm->result;
    if (!IsWindow(hwnd)) return 0;
  }
}

int win32::DeliverSentMessages() {
  if (!t_queue.queue) return 0;
  auto& q = *t_queue.queue;
  int handled = 0;
  for (;;) {
    std::shared_ptr<SentMessage> sm;
    {
      std::lock_guard<std::mutex> lock(q.mutex);
      if (q.sent.empty()) return handled;
      sm = q.sent.front();
      q.sent.pop_front();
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
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}
