// The result sink's close while a call made through it is still under way: the close waits for
// the call, and meanwhile hands on what the call sends to the closing thread (a completion's
// message box goes to the UI thread that is closing the page), so neither waits for the other.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "userfiles/result_sink.h"
#include "win32/window.h"

namespace {

constexpr UINT kShowBox = WM_APP + 7;
std::atomic<int> gBoxesShown{0};

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kShowBox) {
    ++gBoxesShown;
    return 1;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

struct CloseRun {
  CloudResultSink sink{nullptr};
  std::promise<void> inCall;
  std::promise<bool> closed;  // what Close answered
  std::atomic<bool> callReturned{false};
  std::atomic<bool> ranAfterClose{false};
};

}  // namespace

TEST(ResultSink, CloseWaitsForARunningCallAndHandsOnWhatItSends) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = HostProc;
  wc.lpszClassName = L"SinkTestHost";
  RegisterClassW(&wc);
  auto run = std::make_shared<CloseRun>();
  // The UI thread: owns the host window and closes the sink while a completion, on a thread of
  // its own, is inside a call that sends to that window.
  std::thread ui([run] {
    HWND host = CreateWindowExW(0, L"SinkTestHost", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    std::thread completion([run, host] {
      run->sink.RunWhileOpen([run, host] {
        run->inCall.set_value();
        SendMessageW(host, kShowBox, 0, 0);
        run->callReturned = true;
      });
    });
    run->inCall.get_future().wait();
    bool drained = run->sink.Close(std::chrono::milliseconds(0));
    completion.join();
    run->ranAfterClose = run->sink.RunWhileOpen([] {});
    DestroyWindow(host);
    run->closed.set_value(drained && run->callReturned.load());
  });
  std::future<bool> closed = run->closed.get_future();
  if (closed.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ui.detach();  // the threads keep `run` alive; the process ends with the failure
    FAIL() << "the close and the call wait for each other";
  }
  ui.join();
  EXPECT_TRUE(closed.get()) << "Close returned before the call had ended";
  EXPECT_EQ(gBoxesShown.load(), 1);
  EXPECT_FALSE(run->ranAfterClose.load());
}
