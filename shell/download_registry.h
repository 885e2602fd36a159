#pragma once
// CGlobalCounter: the process-wide registry of running downloads. The shell needs its count (the
// exit question) and StopAll (the exit path). Download threads raise the count under the lock
// when a transfer starts and lower it with DecreaseCount when it ends.
//
// This is the part of the registry the shell uses; the list of files being written arrives with
// the download threads.

#include <mutex>

#include "win32/sync.h"

class CGlobalCounter {
 public:
  static CGlobalCounter* GetInstance();  // created on first use; null after DeleteInstance
  static void DeleteInstance();          // host dialog shutdown
  static void ReopenForTesting();

  CGlobalCounter(const CGlobalCounter&) = delete;
  CGlobalCounter& operator=(const CGlobalCounter&) = delete;

  void DecreaseCount();
  // The number of running downloads, read under the lock.
  int GetCount();
  // Stops every registered download and deletes its unfinished file. The count is unchanged.
  void StopAll();

  int m_nCount = 0;
  CRITICAL_SECTION m_Lock;

 private:
  CGlobalCounter();
  ~CGlobalCounter();
};
