#pragma once
// Kernel objects behind HANDLE values: events, threads, processes, mutexes.
// A HANDLE is a pointer to a reference-counted KernelObject; CloseHandle drops one reference.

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

}  // namespace win32
