#pragma once
// Kernel objects behind HANDLE values: events, threads, processes, mutexes.
// A HANDLE is a pointer to a reference-counted KernelObject; CloseHandle drops one reference.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "win32/types.h"

namespace win32 {

class KernelObject {
 public:
  KernelObject() = default;
  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;
  virtual ~KernelObject() = default;

  // Waits until the object is signalled or the deadline passes; true when signalled.
  // Consumes the signal of an auto-reset object.
  bool WaitUntil(std::chrono::steady_clock::time_point deadline);
  bool TryConsume();  // true when signalled now (and consumes an auto-reset signal)

  void AddRef() { refs_.fetch_add(1); }
  void Release();

 protected:
  // Called with mutex_ held: whether the object is signalled, and taking the signal.
  virtual bool IsSignalledLocked() const { return signalled_; }
  virtual void ConsumeLocked() {}
  void Signal(bool on);  // sets the signalled state and wakes waiters

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool signalled_ = false;

 private:
  std::atomic<int> refs_{1};
};

// The object behind a handle, or nullptr for a null or invalid handle.
KernelObject* FromHandle(HANDLE h);
// A new handle for an object (the object's first reference).
HANDLE ToHandle(KernelObject* object);

// On a thread that runs windows, waits must keep delivering messages sent to that thread by
// other threads. The window layer installs a pump for its thread; it is called repeatedly while
// the thread waits. A thread without a pump simply blocks.
using WaitPump = void (*)();
void SetThreadWaitPump(WaitPump pump);
WaitPump GetThreadWaitPump();

// Waits on `changed` under `lock` until `done()` holds (true) or `deadline` passes (false;
// time_point::max() sets no bound). On a thread with a wait pump it wakes every few milliseconds
// and, with the lock released, delivers the messages sent to the thread. `done` is called with the
// lock held.
template <class Done>
bool WaitDelivering(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, Done done,
                    std::chrono::steady_clock::time_point deadline) {
  const WaitPump pump = GetThreadWaitPump();
  while (!done()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    if (!pump) {
      if (deadline == std::chrono::steady_clock::time_point::max()) changed.wait(lock);
      else changed.wait_until(lock, deadline);
      continue;
    }
    changed.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(5)));
    if (done()) break;
    lock.unlock();
    pump();
    lock.lock();
  }
  return true;
}

}  // namespace win32
