#include "win32/handle.h"

namespace win32 {
namespace {
thread_local WaitPump t_pump = nullptr;
}

void SetThreadWaitPump(WaitPump pump) { t_pump = pump; }
WaitPump GetThreadWaitPump() { return t_pump; }

bool KernelObject::TryConsume() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!IsSignalledLocked()) return false;
  ConsumeLocked();
  return true;
}

bool KernelObject::WaitUntil(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto signalled = [this] { return IsSignalledLocked(); };
  if (!WaitDelivering(lock, cv_, signalled, deadline)) return false;
  ConsumeLocked();
  return true;
}

void KernelObject::Signal(bool on) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = on;
  }
  if (on) cv_.notify_all();
}

void KernelObject::Release() {
  if (refs_.fetch_sub(1) == 1) delete this;
}

KernelObject* FromHandle(HANDLE h) {
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return nullptr;
  return static_cast<KernelObject*>(h);
}

HANDLE ToHandle(KernelObject* object) { return static_cast<HANDLE>(object); }

}  // namespace win32
