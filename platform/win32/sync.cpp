#include "win32/sync.h"

#include <functional>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <ctime>
#include <unistd.h>
#include <sys/syscall.h>

#include "win32/error.h"
#include "win32/handle.h"

using namespace std::chrono;

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  if (cs && !cs->impl) cs->impl = new std::recursive_mutex;
}
void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
  if (!cs) return;
  delete cs->impl;
  cs->impl = nullptr;
}
void EnterCriticalSection(LPCRITICAL_SECTION cs) {
  if (cs && cs->impl) cs->impl->lock();
}
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) { return cs && cs->impl && cs->impl->try_lock() ? TRUE : FALSE; }
void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  if (cs && cs->impl) cs->impl->unlock();
}

namespace {

class EventObject : public win32::KernelObject {
 public:
  EventObject(bool manual, bool initial) : manual_(manual) { signalled_ = initial; }
  void Set() { Signal(true); }
  void Reset() { Signal(false); }

 protected:
  void ConsumeLocked() override {
    if (!manual_) signalled_ = false;
  }

 private:
  bool manual_;
};

// A mutex owned by at most one thread; re-entrant for its owner.
class MutexObject : public win32::KernelObject {
 public:
  explicit MutexObject(bool owned) {
    if (owned) {
      owner_ = std::this_thread::get_id();
      count_ = 1;
    }
  }
  bool ReleaseBy(std::thread::id who) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ == 0 || owner_ != who) return false;
    if (--count_ == 0) owner_ = {};
    cv_.notify_all();
    return true;
  }

 protected:
  bool IsSignalledLocked() const override { return count_ == 0 || owner_ == std::this_thread::get_id(); }
  void ConsumeLocked() override {
    owner_ = std::this_thread::get_id();
    ++count_;
  }

 private:
  std::thread::id owner_;
  int count_ = 0;
};

class ThreadObject : public win32::KernelObject {
 public:
  void Finish(DWORD code) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      exitCode_ = code;
      done_ = true;
    }
    Signal(true);
  }
  DWORD ExitCode() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return done_ ? exitCode_ : STILL_ACTIVE;
  }

 private:
  DWORD exitCode_ = STILL_ACTIVE;
  bool done_ = false;
};

std::mutex g_namedMutexLock;
std::map<std::wstring, MutexObject*>& NamedMutexes() {
  static auto* table = new std::map<std::wstring, MutexObject*>;  // lives until the process ends
  return *table;
}

HANDLE StartThread(std::function<DWORD()> body, LPDWORD threadIdOut) {
  auto* object = new ThreadObject;
  object->AddRef();  // the running thread's reference
  std::promise<DWORD> idPromise;
  auto idFuture = idPromise.get_future();
  try {
    std::thread([object, body = std::move(body), idPromise = std::move(idPromise)]() mutable {
      idPromise.set_value(GetCurrentThreadId());
      DWORD code = body();
      object->Finish(code);
      object->Release();
    }).detach();
  } catch (const std::system_error&) {
    object->Release();
    object->Release();
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  DWORD id = idFuture.get();
  if (threadIdOut) *threadIdOut = id;
  return win32::ToHandle(object);
}

}  // namespace

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR) {
  return win32::ToHandle(new EventObject(manualReset != FALSE, initialState != FALSE));
}

BOOL SetEvent(HANDLE event) {
  auto* e = dynamic_cast<EventObject*>(win32::FromHandle(event));
  if (!e) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  e->Set();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  auto* e = dynamic_cast<EventObject*>(win32::FromHandle(event));
  if (!e) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  e->Reset();
  return TRUE;
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
  std::lock_guard<std::mutex> lock(g_namedMutexLock);
  SetLastError(ERROR_SUCCESS);
  if (name && *name) {
    auto& table = NamedMutexes();
    auto it = table.find(name);
    if (it != table.end()) {
      it->second->AddRef();
      SetLastError(ERROR_ALREADY_EXISTS);
      return win32::ToHandle(it->second);
    }
    auto* m = new MutexObject(initialOwner != FALSE);
    m->AddRef();  // the name table's reference
    table.emplace(name, m);
    return win32::ToHandle(m);
  }
  return win32::ToHandle(new MutexObject(initialOwner != FALSE));
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name) {
  std::lock_guard<std::mutex> lock(g_namedMutexLock);
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto& table = NamedMutexes();
  auto it = table.find(name);
  if (it == table.end()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  it->second->AddRef();
  return win32::ToHandle(it->second);
}

BOOL ReleaseMutex(HANDLE mutex) {
  auto* m = dynamic_cast<MutexObject*>(win32::FromHandle(mutex));
  if (!m || !m->ReleaseBy(std::this_thread::get_id())) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD,
                    LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return StartThread([start, param] { return start(param); }, threadId);
}

std::uintptr_t _beginthreadex(void*, unsigned, unsigned (*start)(void*), void* arg, unsigned, unsigned* threadId) {
  if (!start) return 0;
  DWORD id = 0;
  HANDLE h = StartThread([start, arg] { return static_cast<DWORD>(start(arg)); }, &id);
  if (threadId) *threadId = id;
  return reinterpret_cast<std::uintptr_t>(h);
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
  auto* t = dynamic_cast<ThreadObject*>(win32::FromHandle(thread));
  if (!t || !exitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *exitCode = t->ExitCode();
  return TRUE;
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }
DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  win32::KernelObject* object = win32::FromHandle(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  auto deadline = milliseconds == INFINITE ? steady_clock::time_point::max()
                                           : steady_clock::now() + std::chrono::milliseconds(milliseconds);
  return object->WaitUntil(deadline) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  for (DWORD i = 0; i < count; ++i) {
    if (!win32::FromHandle(handles[i])) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
  }
  auto deadline = milliseconds == INFINITE ? steady_clock::time_point::max()
                                           : steady_clock::now() + std::chrono::milliseconds(milliseconds);
  if (waitAll) {
    for (DWORD i = 0; i < count; ++i)
      if (!win32::FromHandle(handles[i])->WaitUntil(deadline)) return WAIT_TIMEOUT;
    return WAIT_OBJECT_0;
  }
  for (;;) {
    for (DWORD i = 0; i < count; ++i)
      if (win32::FromHandle(handles[i])->TryConsume()) return WAIT_OBJECT_0 + i;
    if (steady_clock::now() >= deadline) return WAIT_TIMEOUT;
    if (auto pump = win32::GetThreadWaitPump()) pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

BOOL CloseHandle(HANDLE handle) {
  win32::KernelObject* object = win32::FromHandle(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  object->Release();
  return TRUE;
}

BOOL DuplicateHandleRef(HANDLE handle) {
  win32::KernelObject* object = win32::FromHandle(handle);
  if (!object) return FALSE;
  object->AddRef();
  return TRUE;
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

ULONGLONG GetTickCount64() {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return static_cast<ULONGLONG>(ts.tv_sec) * 1000ull + static_cast<ULONGLONG>(ts.tv_nsec / 1000000);
}
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

namespace {
void FillSystemTime(LPSYSTEMTIME st, bool local) {
  if (!st) return;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  if (local) localtime_r(&ts.tv_sec, &tm);
  else gmtime_r(&ts.tv_sec, &tm);
  st->wYear = static_cast<WORD>(tm.tm_year + 1900);
  st->wMonth = static_cast<WORD>(tm.tm_mon + 1);
  st->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  st->wDay = static_cast<WORD>(tm.tm_mday);
  st->wHour = static_cast<WORD>(tm.tm_hour);
  st->wMinute = static_cast<WORD>(tm.tm_min);
  st->wSecond = static_cast<WORD>(tm.tm_sec);
  st->wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
}
}  // namespace

void GetLocalTime(LPSYSTEMTIME st) { FillSystemTime(st, true); }
void GetSystemTime(LPSYSTEMTIME st) { FillSystemTime(st, false); }

LONG InterlockedIncrement(LONG volatile* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedDecrement(LONG volatile* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedExchange(LONG volatile* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
