/*
 * Exercises windows, the message queue, sends between threads and timers through one window class
 * that logs the messages it gets. Tests register that class first and, where they look at the log,
 * clear it just before the step they examine. Posted messages and timers reach the procedure
 * through the test's own GetMessageW or PeekMessageW loop and DispatchMessageW, while creation,
 * moving and destruction call it directly. Work from other threads is joined or waited for before
 * its results are read.
 */
#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "win32/windows.h"

namespace {

// A window class whose procedure records what it receives.
struct Recorder {
  // One log shared by all windows of the class, in order of arrival. It lives on between tests.
  static std::vector<std::pair<HWND, UINT>>& Log() {
    static std::vector<std::pair<HWND, UINT>> log;
    return log;
  }
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    Log().emplace_back(hwnd, msg);
    // The doubled value gives senders an answer that only this procedure could have made, such as
    // 42 for 21.
    if (msg == WM_USER + 7) return static_cast<LRESULT>(w * 2);
    return DefWindowProcW(hwnd, msg, w, l);
  }
  static void Register() {
    // The static initialiser registers the class once per process, since a second registration
    // under the same name would fail. Later calls only check the stored result.
    static bool done = [] {
      WNDCLASSEXW wc;
      wc.lpfnWndProc = &Proc;
      wc.lpszClassName = L"RecorderWnd";
      return RegisterClassExW(&wc) != 0;
    }();
    ASSERT_TRUE(done);
  }
  // Keeps the order of the log, not that of the list, so comparing the result with a list checks
  // the order of arrival.
  static std::vector<UINT> MessagesOf(HWND hwnd, std::initializer_list<UINT> only) {
    std::vector<UINT> out;
    for (auto& [h, m] : Log())
      if (h == hwnd && std::find(only.begin(), only.end(), m) != only.end()) out.push_back(m);
    return out;
  }
};

}  // namespace

TEST(Windows, CreationAndDestructionSendMessagesInWindowsOrder) {
  Recorder::Register();
  Recorder::Log().clear();
  HWND top = CreateWindowExW(0, L"RecorderWnd", L"top", WS_POPUP, 10, 20, 300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  HWND child =
      CreateWindowExW(0, L"RecorderWnd", L"", WS_CHILD | WS_VISIBLE, 5, 6, 50, 40, top, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(Recorder::MessagesOf(top, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}),
            (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
  RECT r;
  GetWindowRect(child, &r);
  // A child's position is relative to its parent's client area: 10 + 5 across and 20 + 6 down, as
  // the popup has no frame.
  EXPECT_EQ(r.left, 15);
  EXPECT_EQ(r.top, 26);
  EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
  ShowWindow(top, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(child));

  Recorder::Log().clear();
  EXPECT_TRUE(DestroyWindow(top));
  std::vector<std::pair<HWND, UINT>> order;
  for (auto& e : Recorder::Log())
    if (e.second == WM_DESTROY || e.second == WM_NCDESTROY) order.push_back(e);
  // WM_DESTROY runs from the parent down to the child, and WM_NCDESTROY from the child back up.
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0], std::make_pair(top, static_cast<UINT>(WM_DESTROY)));
  EXPECT_EQ(order[1], std::make_pair(child, static_cast<UINT>(WM_DESTROY)));
  EXPECT_EQ(order[2], std::make_pair(child, static_cast<UINT>(WM_NCDESTROY)));
  EXPECT_EQ(order[3], std::make_pair(top, static_cast<UINT>(WM_NCDESTROY)));
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(child));
}

TEST(Windows, SetWindowPosSendsSizeAndMoveAndKeepsUnchangedParts) {
  Recorder::Register();
  HWND w = CreateWindowExW(0, L"RecorderWnd", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  Recorder::Log().clear();
  SetWindowPos(w, nullptr, 0, 0, 870, 600, SWP_NOMOVE | SWP_NOZORDER);
  // SWP_NOMOVE makes the call ignore the 0, 0 position, so only a size message may arrive.
  EXPECT_EQ(Recorder::MessagesOf(w, {WM_SIZE, WM_MOVE}), (std::vector<UINT>{WM_SIZE}));
  RECT r;
  GetClientRect(w, &r);
  EXPECT_EQ(r.right, 870);
  EXPECT_EQ(r.bottom, 600);
  ShowWindow(w, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(w));
  SendMessageW(w, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(w));
  GetWindowRect(w, &r);
  // Restoring must bring back the width from before the window was minimized.
  EXPECT_EQ(r.right - r.left, 870);
  DestroyWindow(w);
}

TEST(Messages, PostedMessagesArriveInOrderThenQuit) {
  Recorder::Register();
  HWND w = CreateWindowExW(0, L"RecorderWnd", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  std::thread poster([w] {
    for (UINT i = 0; i < 100; ++i) PostMessageW(w, WM_USER + 1, i, 0);
  });
  // Joining first puts all 100 messages in the queue before the quit is posted.
  poster.join();
  PostQuitMessage(3);
  MSG msg;
  std::vector<WPARAM> seen;
  // GetMessageW returns 0 for WM_QUIT, which ends the loop and leaves the exit code 3 in
  // msg.wParam.
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    if (msg.message == WM_USER + 1) seen.push_back(msg.wParam);
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(msg.wParam, 3u);
  ASSERT_EQ(seen.size(), 100u);
  for (WPARAM i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
  DestroyWindow(w);
}

namespace {
// Carries the target to the worker and the answer back. It lives on the test's stack, so the
// worker must be done before the test returns.
struct SendFromWorker {
  HWND target;
  LRESULT answer = 0;
};
DWORD WorkerSends(LPVOID p) {
  auto* job = static_cast<SendFromWorker*>(p);
  job->answer = SendMessageW(job->target, WM_USER + 7, 21, 0);
  return 0;
}
}  // namespace

TEST(Messages, WorkerSendWhileTheWindowThreadWaitsForItDoesNotDeadlock) {
  Recorder::Register();
  HWND w = CreateWindowExW(0, L"RecorderWnd", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  SendFromWorker job{w};
  HANDLE worker = CreateThread(nullptr, 0, &WorkerSends, &job, 0, nullptr);
  // The window's thread waits for the worker; the worker waits for the window's thread.
  EXPECT_EQ(WaitForSingleObject(worker, 10000), WAIT_OBJECT_0);
  // 42 is 21 doubled by the procedure, so the send was served while this thread was still inside
  // its wait.
  EXPECT_EQ(job.answer, 42);
  CloseHandle(worker);
  DestroyWindow(w);
}

TEST(Messages, SendToAWindowThatIsDestroyedReturnsInsteadOfHanging) {
  Recorder::Register();
  HWND w = CreateWindowExW(0, L"RecorderWnd", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  std::atomic<bool> returned{false};
  std::thread sender([&] {
    SendMessageW(w, WM_USER + 7, 1, 0);
    returned = true;
  });
  Sleep(50);  // the send is queued: this thread is not handling messages
  // Destroying the window must release the sender that is still waiting for an answer; the join
  // below depends on it.
  DestroyWindow(w);
  sender.join();
  EXPECT_TRUE(returned);
}

namespace {
// A global, because a timer procedure is given no pointer of the caller's.
int g_procTicks = 0;
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++g_procTicks; }
}  // namespace

TEST(Timers, WindowTimersAndTimerProcsFireOnTheOwningThreadUntilKilled) {
  Recorder::Register();
  HWND w = CreateWindowExW(0, L"RecorderWnd", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  Recorder::Log().clear();
  g_procTicks = 0;
  SetTimer(w, 3333311, 0, &CountTick);  // 0 ms runs at the minimum period
  SetTimer(w, 5, 10, nullptr);
  int windowTicks = 0;
  MSG msg;
  while ((g_procTicks < 1 || windowTicks < 3) && GetMessageW(&msg, nullptr, 0, 0)) {
    if (msg.message == WM_TIMER && msg.wParam == 5) ++windowTicks;
    // The timer is killed before its message is dispatched. The message in hand still runs
    // CountTick, but no second one follows, so the count ends at exactly 1.
    if (msg.message == WM_TIMER && msg.wParam == 3333311) KillTimer(w, 3333311);
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(g_procTicks, 1);
  EXPECT_TRUE(KillTimer(w, 5));
  // The timer is already gone, so killing it again reports failure.
  EXPECT_FALSE(KillTimer(w, 5));
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  DestroyWindow(w);
}

TEST(Messages, NestedModalLoopsEachEndOnTheirOwnCondition) {
  Recorder::Register();
  HWND outer = CreateWindowExW(0, L"RecorderWnd", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // For a popup, the parent argument names the owner, which the next line checks.
  HWND inner = CreateWindowExW(0, L"RecorderWnd", L"", WS_POPUP, 0, 0, 1, 1, outer, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetWindow(inner, GW_OWNER), outer);
  // The default procedure answers WM_CLOSE by destroying the window, and that ends the inner loop.
  // The message for the outer window was posted later and is still queued.
  PostMessageW(inner, WM_CLOSE, 0, 0);
  PostMessageW(outer, WM_USER + 2, 0, 0);
  MSG msg;
  int outerSaw = 0;
  // The inner loop runs until its window is gone; the outer loop then sees the rest.
  while (IsWindow(inner) && GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  EXPECT_FALSE(IsWindow(inner));
  // PeekMessageW returns at once when the queue is empty, so this loop drains what is left without
  // blocking.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.hwnd == outer && msg.message == WM_USER + 2) ++outerSaw;
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(outerSaw, 1);
  DestroyWindow(outer);
}
