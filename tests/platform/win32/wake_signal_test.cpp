#include "win32/wake_signal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(WakeSignal, ARaiseIsKeptForTheNextWaitAndRaisesWhileNobodyWaitsCountOnce) {
  WakeSignal signal;
  signal.Raise();
  signal.Raise();
  EXPECT_TRUE(signal.WaitFor(5s));
  EXPECT_FALSE(signal.WaitFor(1ms));
  std::thread raiser([&signal] { signal.Raise(); });
  EXPECT_TRUE(signal.WaitFor(5s));  // raised before or while it waits
  raiser.join();
}

TEST(WakeSignal, DeadlinesInThePastOrNeverAndSpinningWaits) {
  WakeSignal signal;
  EXPECT_FALSE(signal.WaitUntil(WakeSignal::Clock::now() - 1s));
  EXPECT_FALSE(signal.WaitUntil(WakeSignal::Clock::time_point::min()));
  signal.Raise();
  EXPECT_TRUE(signal.WaitUntil(WakeSignal::Clock::time_point::min()));  // kept: taken without waiting

  std::thread raiser([&signal] {
    std::this_thread::sleep_for(20ms);
    signal.Raise();
  });
  EXPECT_TRUE(signal.WaitUntil(WakeSignal::Clock::time_point::max()));
  raiser.join();

  // A spin longer than the timeout ends with it.
  const auto start = WakeSignal::Clock::now();
  EXPECT_FALSE(signal.WaitFor(5ms, 10s));
  EXPECT_LT(WakeSignal::Clock::now() - start, 5s);
  // A raise during the spin and one after it both wake the waiter.
  for (auto delay : {0ms, 30ms}) {
    std::thread later([&signal, delay] {
      std::this_thread::sleep_for(delay);
      signal.Raise();
    });
    EXPECT_TRUE(signal.WaitFor(5s, 100us));
    later.join();
  }
}

}  // namespace
