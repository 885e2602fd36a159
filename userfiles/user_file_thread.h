#pragma once
// CUserFileThread: the background worker of the cloud files page. The page queues upload, delete
// and download jobs; the worker's thread takes the head upload job and the head delete job one at
// a time (a job stays claimed at the head of its queue until the page removes it, so each queue
// runs strictly in order), asks the server first ("CloudSpaceQuery", "checksession") and starts
// the object-storage requests; new download jobs go to the page (kResDownloadTaken), which starts
// their threads.
//
// Threads: the UI thread queues, queries and removes; the worker thread takes and runs jobs; I/O
// threads call SumSizesOfJob and ReportDeletedSize (freed space). One lock covers the queues and
// every job in them; no server or storage call is made while it is held. A job keeps copies of
// its tiles' names, sizes and paths, so no thread but the UI thread reads a tile. Results are
// posted, never sent, so Shutdown can wait for the thread without a deadlock.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "mfc/carray.h"
#include "mfc/cstring.h"
#include "userfiles/oss_file_opr.h"

class CUserFile_ItemBase;
class CLoginUserInfo;

// Megabytes as the server counts them: bytes / 1048576, a file under 1024 bytes as 1/1024.
double SizeInServerMegabytes(int64_t bytes);

// One job of the worker.
class CFileItemBaseCtrl {
 public:
  struct File {
    CString name;
    int64_t size = 0;
    CString localPath;
  };

  virtual ~CFileItemBaseCtrl() = default;
  // Exact comparison with the names of the job's files.
  bool HasItemNamed(const CString& name) const;
  void AddItem(CUserFile_ItemBase* item);

  int32_t claimed = 0;
  CArray<CUserFile_ItemBase*, CUserFile_ItemBase*> items;  // not owned; UI thread only
  CString targetFolder;                                    // download jobs
  std::vector<File> files;                                 // copies of the items' data, in order
  CString fileId;                                          // upload jobs: given by the server
};

class CUserFileThread : public COssFileOpr {
 public:
  using JobList = CArray<CFileItemBaseCtrl*, CFileItemBaseCtrl*>;

  explicit CUserFileThread(CTabPageBase* page);
  ~CUserFileThread();

  // Starts the worker thread (once).
  void Start();
  // Hands over a log-in record and empties the queues; refused (0) while a job is queued, whose
  // tiles, rows and transfers still refer to it.
  int SetLoginUser(const CLoginUserInfo& user);
  // Lists the user's folder, or makes it first when it was not made in this run. 0 while busy.
  int OnLogin();
  int RefreshList();
  bool IsBusy();
  bool IsItemQueued(CUserFile_ItemBase* item);
  // 0 when the item is queued already.
  int AddUploadJob(CUserFile_ItemBase* item);
  // Drops null items and items queued already; queues one job of the rest. The number of items
  // queued (0: no job was made).
  int AddDeleteJob(CArray<CUserFile_ItemBase*, CUserFile_ItemBase*>& items);
  // One job per item that is not null and not queued already; an empty folder means the
  // settings' download folder. The number of jobs queued.
  int AddDownloadJobs(CArray<CUserFile_ItemBase*, CUserFile_ItemBase*>& items, const CString& folder);
  CFileItemBaseCtrl* FindJobByName(const CString& name);
  // 1 when the job was queued (it is deleted), else 0; the job is not looked at otherwise.
  int RemoveJob(CFileItemBaseCtrl* job);
  // The first item of that name in the delete queue, taken out of its job; its size in bytes.
  int64_t TakeDeletedItem(const CString& name, CArray<CUserFile_ItemBase*, CUserFile_ItemBase*>& taken);
  bool IsDownloading();
  bool IsJobQueued(const CFileItemBaseCtrl* job);
  // The sizes of a queued job's files (0 when it is not queued). Any thread.
  int64_t SumSizesOfJob(const void* job);
  CString FileIdOf(const CFileItemBaseCtrl* job);
  // Books freed space with the server ("deletecloudfile"); any thread.
  void ReportDeletedSize(double freedBytes);
  // Ends the thread cooperatively, then deletes every job. Results still under way are dropped.
  // Only the first call does anything.
  void Shutdown();

  // The three queue lengths, for tests and the run log.
  void QueueLengths(int& uploads, int& deletes, int& downloads);

 private:
  void ThreadProc();
  bool RunOnce();
  CFileItemBaseCtrl* TakeUploadJob(bool& work);
  CFileItemBaseCtrl* TakeDeleteJob(bool& work);
  void TakeNewDownloads(bool& work, JobList& taken);
  void UpLoadFile(CFileItemBaseCtrl* job);
  void DeleteFiles(CFileItemBaseCtrl* job);
  bool IsItemQueuedLocked(CUserFile_ItemBase* item) const;
  void WakeLocked(const JobList& queue);
  bool ContainsLocked(const CFileItemBaseCtrl* job) const;

  std::thread m_thread;
  std::mutex m_wakeLock;
  std::condition_variable m_wake;
  bool m_bWakeSet = false;  // the manual-reset wake event
  bool m_bStop = false;
  mutable std::recursive_mutex m_lock;  // the queues and their jobs
  JobList m_uploads;
  JobList m_deletes;
  JobList m_downloads;
  int m_lastLogged[3] = {-1, -1, -1};
};
