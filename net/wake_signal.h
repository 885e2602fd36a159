#pragma once
// A wake-up for one waiting thread: Raise makes the current or the next wait return. Raises that
// come while nobody waits are kept as one. It carries no data: what the waiter looks at once awake
// is guarded by a lock of its own, which the raising side takes before it raises. A POSIX
// semaphore underneath, so waking a sleeping thread is one futex call on each side, with no mutex
// to take again once awake (as a condition variable's waiter must).

#include <semaphore.h>
#include <time.h>

#include <cerrno>
#include <chrono>

class WakeSignal {
 public:
  WakeSignal() { sem_init(&sem_, 0, 0); }
  ~WakeSignal() { sem_destroy(&sem_); }
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  void Raise() {
    int value = 0;
    if (sem_getvalue(&sem_, &value) == 0 && value > 0) return;  // one kept is enough
    sem_post(&sem_);
  }

  // True once raised; false when `timeout` passed first.
  bool WaitFor(std::chrono::milliseconds timeout) {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const long long ms = timeout.count() > 0 ? timeout.count() : 0;
    deadline.tv_sec += static_cast<time_t>(ms / 1000);
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
      deadline.tv_sec += 1;
      deadline.tv_nsec -= 1000000000L;
    }
    for (;;) {
      if (sem_clockwait(&sem_, CLOCK_MONOTONIC, &deadline) == 0) return true;
      if (errno != EINTR) return false;
    }
  }

 private:
  sem_t sem_;
};
