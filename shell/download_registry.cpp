/*
 * Keeps one lazily created counter object behind a mutex, while the count itself has its own
 * critical section. DeleteInstance also closes the registry: from then on GetInstance returns null
 * instead of building a new object, until ReopenForTesting lifts that.
 */
#include "shell/download_registry.h"

#include <atomic>

namespace {
std::mutex g_instanceLock;
CGlobalCounter* g_instance = nullptr;
bool g_closed = false;
}  // namespace

CGlobalCounter::CGlobalCounter() { InitializeCriticalSection(&m_Lock); }
CGlobalCounter::~CGlobalCounter() { DeleteCriticalSection(&m_Lock); }

CGlobalCounter* CGlobalCounter::GetInstance() {
  std::lock_guard<std::mutex> lock(g_instanceLock);
  if (!g_instance && !g_closed) g_instance = new CGlobalCounter;
  // The mutex covers only the lookup, so a caller must not use the pointer after DeleteInstance.
  return g_instance;
}

void CGlobalCounter::DeleteInstance() {
  std::lock_guard<std::mutex> lock(g_instanceLock);
  delete g_instance;
  g_instance = nullptr;
  g_closed = true;
}

void CGlobalCounter::ReopenForTesting() {
  std::lock_guard<std::mutex> lock(g_instanceLock);
  delete g_instance;
  g_instance = nullptr;
  g_closed = false;
}

void CGlobalCounter::DecreaseCount() {
  EnterCriticalSection(&m_Lock);
  --m_nCount;
  LeaveCriticalSection(&m_Lock);
}

int CGlobalCounter::GetCount() {
  EnterCriticalSection(&m_Lock);
  // Copied under the lock; the value may be out of date once returned.
  int count = m_nCount;
  LeaveCriticalSection(&m_Lock);
  return count;
}

void CGlobalCounter::StopAll() {
  EnterCriticalSection(&m_Lock);
  // No download registers its file yet; nothing to stop.
  LeaveCriticalSection(&m_Lock);
}
