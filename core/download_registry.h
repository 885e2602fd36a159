#pragma once
// CGlobalCounter: the process-wide registry of running downloads. It keeps the number of running
// downloads (the exit question shows it) and the files that downloads are writing, so that the
// exit path and the crash handler can stop every download and delete its unfinished file.
//
// The protocol every download thread keeps:
// 1. When the transfer is about to start (header accepted, target file open), raise the count
//    under m_Lock (a CRunningDownload does it and lowers it again when it goes away). Catalogue,
//    pushed-software and user-tool downloads also register a CDownFile with their open file,
//    their thread, their stop object and the path; cloud-file downloads only count.
// 2. The thread lowers the count itself when the transfer ends, also when it was stopped: a page
//    that stops a download joins its thread and never lowers the count, so it can never go
//    below zero, and a download cancelled from its page is no longer counted.
// 3. A transfer that ended with all bytes calls RemoveDownFile first and, only when that returns
//    TRUE, closes and deletes its file object. FALSE means StopAll took the record: StopAll
//    closes the file after the thread has ended. After a failure or a cancel the record stays
//    registered, and its unfinished file is deleted by StopAll at exit.
//
// StopAll never waits while holding the lock: it takes the records out of the list, tells each
// download to stop (which also shuts down its socket), joins each thread with a bound and only
// then closes and deletes the files. A download told to stop writes nothing more, and threads may
// use the registry while StopAll waits for them.
//
// Lock order: the download display lock, then m_Lock. m_Lock is never held while calling into a
// page or a window.

#include <memory>

#include "core/download_stop.h"
#include "mfc/cfile.h"
#include "mfc/cstring.h"
#include "mfc/carray.h"
#include "win32/sync.h"

class CGlobalCounter {
 public:
  // One file being written by a download.
  class CDownFile {
   public:
    // Keeps its own reference to `thread` (the caller keeps and closes its own). `file` is owned
    // while the record is registered.
    CDownFile(CFile* file, HANDLE thread, const CString& path, std::shared_ptr<CDownloadStop> stop);
    ~CDownFile();
    CDownFile(const CDownFile&) = delete;
    CDownFile& operator=(const CDownFile&) = delete;

    CFile* m_pFile;
    HANDLE m_hThread;
    CString m_strPath;
    std::shared_ptr<CDownloadStop> m_pStop;
  };

  // Raises the count for as long as it lives (the thread's own share of the count).
  class CRunningDownload {
   public:
    CRunningDownload();
    ~CRunningDownload();
    CRunningDownload(const CRunningDownload&) = delete;
    CRunningDownload& operator=(const CRunningDownload&) = delete;

   private:
    bool m_counted = false;
  };

  static CGlobalCounter* GetInstance();  // created on first use; null after DeleteInstance
  // Host dialog shutdown: stops what still runs, then deletes the registry.
  static void DeleteInstance();
  static void ReopenForTesting();

  CGlobalCounter(const CGlobalCounter&) = delete;
  CGlobalCounter& operator=(const CGlobalCounter&) = delete;

  // Under the lock, subtracts one; the count never goes below zero.
  void DecreaseCount();
  void IncreaseCount();
  // The number of running downloads, read under the lock.
  int GetCount();

  // Appends the record and takes ownership: TRUE. When a record with the same path is listed
  // nothing changes and the caller keeps its record: FALSE.
  BOOL AddDownFile(CDownFile* record);
  // Takes this very record out of the list and frees it (not its file object): TRUE. FALSE when
  // the record is not listed (StopAll took it).
  BOOL RemoveDownFile(CDownFile* record);
  // Whether a listed record writes the file at `path` (compared exactly): that path is in use.
  BOOL IsDownFilePath(const CString& path);
  int GetDownFileCount();

  // Stops every registered download and deletes its unfinished file; the list is empty after it
  // and the count unchanged. Each thread gets kStopJoinMs to end; the file of a thread that did
  // not end in time is unlinked but its file object is left alone (the thread may still use it).
  void StopAll();
  static constexpr DWORD kStopJoinMs = 5000;

  int m_nCount = 0;
  CArray<CDownFile*, CDownFile*> m_arrFiles;
  CRITICAL_SECTION m_Lock;

 private:
  CGlobalCounter();
  ~CGlobalCounter();
};
