#pragma once
// A wake-up for one waiting thread: Raise makes the current or the next wait return. Raises that
// come while nobody waits are kept as one, so a wait may return for a raise whose cause the waiter
// has already seen; waiters look again at what they wait for. It carries no data: what the waiter
// looks at once awake is guarded by a lock of its own, which the raising side takes before it
// raises and the waiting side lets go before it waits. A POSIX semaphore underneath, so waking a
// sleeping thread is one futex call on each side, with no mutex to take again once awake (as a
// condition variable's waiter must, and then wakes nobody as it unlocks).

#include <semaphore.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

class WakeSignal {
 public:
  using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC, as the semaphore's waits use

  WakeSignal() { sem_init(&sem_, 0, 0); }
  ~WakeSignal() { sem_destroy(&sem_); }
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  void Raise() {
    int value = 0;
    if (sem_getvalue(&sem_, &value) == 0 && value > 0) return;  // one kept is enough
    sem_post(&sem_);
  }

  // True once raised; false when `deadline` passed first. Clock::time_point::max() waits for ever.
  bool WaitUntil(Clock::time_point deadline) {
    if (deadline == Clock::time_point::max()) {
      while (sem_wait(&sem_) != 0)
        if (errno != EINTR) return false;
      return true;
    }
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch());
    if (sinceEpoch.count() < 0) return TryTake();
    timespec at{};
    at.tv_sec = static_cast<time_t>(sinceEpoch.count() / 1000000000LL);
    at.tv_nsec = static_cast<long>(sinceEpoch.count() % 1000000000LL);
    for (;;) {
      if (sem_clockwait(&sem_, CLOCK_MONOTONIC, &at) == 0) return true;
      if (errno != EINTR) return false;
    }
  }

  // True once raised; false when `timeout` passed first.
  bool WaitFor(std::chrono::milliseconds timeout) {
    return WaitUntil(Clock::now() + std::max(timeout, std::chrono::milliseconds(0)));
  }

  // As WaitFor, looking for a raise without sleeping for the first `spin`: a raise that comes
  // within it wakes the waiter without the two system calls and the scheduler's wake-up of a
  // sleeping thread. For a thread that is likely to get its next work at once.
  bool WaitFor(std::chrono::milliseconds timeout, std::chrono::microseconds spin) {
    const Clock::time_point start = Clock::now();
    const Clock::time_point spinUntil = start + std::min<Clock::duration>(spin, timeout);
    do {
      if (TryTake()) return true;
      __builtin_ia32_pause();
    } while (Clock::now() < spinUntil);
    return WaitUntil(start + std::max(timeout, std::chrono::milliseconds(0)));
  }

 private:
  bool TryTake() { return sem_trywait(&sem_) == 0; }

  sem_t sem_;
};
