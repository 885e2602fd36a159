/*
 * Carries uploads, deletions and downloads as jobs that stay in their queue from being added until
 * RemoveJob or Shutdown frees them. The add methods wake a sleeping thread; RunOnce claims jobs
 * under the lock, and the slow server calls follow after its release, so a job's address is looked
 * up again before its contents are read. Refusals and taken downloads go back as messages carrying
 * that address. While a queue holds anything the thread polls instead of sleeping, which is how it
 * notices that a finished head has been removed.
 */
#include "userfiles/user_file_thread.h"

#include <chrono>

#include "core/general_helpers.h"
#include "core/settings.h"
#include "net/interface2net.h"
#include "net/login_user_info.h"
#include "shell/callback_message.h"
#include "userfiles/cloud_commands.h"
#include "userfiles/user_file_item.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Data is a bare job pointer or null: posting gives the receiver no share in the job, which its
// queue still owns.
void PostResult(CloudResultSink& sink, UINT id, int result, const CString& text, void* data) {
  auto* message = new CCallBakMessage_Base;
  message->page = sink.page();
  message->result = result;
  message->SetText(text);
  message->data = data;
  sink.Post(id, message);
}

// How long Shutdown waits for storage requests still under way. Their completions hold what they
// use, so a request that outlives the wait only finds its results dropped.
constexpr std::chrono::milliseconds kRequestDrainBound(1000);

}  // namespace

// 1572864 bytes give 1.5, while 0 and 1023 bytes both give 1/1024, so even an empty file counts
// for something.
double SizeInServerMegabytes(int64_t bytes) {
  if (bytes < 1024) return 1.0 / 1024.0;
  return static_cast<double>(bytes) / 1048576.0;
}

bool CFileItemBaseCtrl::HasItemNamed(const CString& name) const {
  for (const File& file : files)
    if (file.name == name) return true;
  return false;
}

// Entry k of files describes entry k of items. TakeDeletedItem finds a name in one array and takes
// the tile from the other by the same index, so the two must grow and shrink together.
void CFileItemBaseCtrl::AddItem(CUserFile_ItemBase* item) {
  items.Add(item);
  files.push_back(File{item->m_strName, item->SizeInBytes(), item->m_strLocalPath});
}

CUserFileThread::CUserFileThread(CTabPageBase* page) : COssFileOpr(page) {}

CUserFileThread::~CUserFileThread() { Shutdown(); }

void CUserFileThread::Start() {
  if (!m_thread.joinable()) m_thread = std::thread([this] { ThreadProc(); });
}

int CUserFileThread::SetLoginUser(const CLoginUserInfo& user) {
  // The check and Init share one hold of the lock, so no job can slip in between them and run with
  // half-changed log-in data.
  Lock guard(m_lock);
  if (!m_uploads.IsEmpty() || !m_deletes.IsEmpty() || !m_downloads.IsEmpty()) return 0;
  Init(user);
  return 1;
}

int CUserFileThread::OnLogin() {
  if (IsBusy()) return 0;
  CInterface2Net* net = CInterface2Net::GetInstance();
  if (!net) return 0;
  if (folderReady() == 1) return RefreshList();
  CreateFolder(net->GetBucketName(), net->GetCloudDirectory(), CString());
  return 1;
}

int CUserFileThread::RefreshList() {
  if (IsBusy()) return 0;
  CInterface2Net* net = CInterface2Net::GetInstance();
  if (!net) return 0;
  ListObjects(net->GetCloudDirectory(), net->GetBucketName(), L"/");
  return 1;
}

void CUserFileThread::QueueLengths(int& uploads, int& deletes, int& downloads) {
  Lock guard(m_lock);
  uploads = m_uploads.GetSize();
  deletes = m_deletes.GetSize();
  downloads = m_downloads.GetSize();
}

// Claimed jobs count as well, so the worker stays busy until the page has removed the last one.
// The logged counts start at -1, which makes the first call write a line even for 0, 0, 0.
bool CUserFileThread::IsBusy() {
  Lock guard(m_lock);
  int counts[3] = {m_uploads.GetSize(), m_deletes.GetSize(), m_downloads.GetSize()};
  // Logged when the counts change: the user-info popup asks every 200 ms.
  if (counts[0] != m_lastLogged[0] || counts[1] != m_lastLogged[1] || counts[2] != m_lastLogged[2]) {
    CString line;
    line.Format(L"UploadWorkCount:%d,DeleteItemCount:%d,DownLoadItemCount:%d", counts[0], counts[1], counts[2]);
    WriteRunLog(line, 100);
    for (int i = 0; i < 3; ++i) m_lastLogged[i] = counts[i];
  }
  return counts[0] + counts[1] + counts[2] > 0;
}

// Searches all three queues, so a tile that is being uploaded can't be queued for deletion at the
// same time. Compares addresses without reading the tile. The caller holds m_lock.
bool CUserFileThread::IsItemQueuedLocked(CUserFile_ItemBase* item) const {
  for (const JobList* queue : {&m_uploads, &m_deletes, &m_downloads})
    for (int i = 0; i < queue->GetSize(); ++i) {
      const CFileItemBaseCtrl* job = (*queue)[i];
      for (int k = 0; k < job->items.GetSize(); ++k)
        if (job->items[k] == item) return true;
    }
  return false;
}

bool CUserFileThread::IsItemQueued(CUserFile_ItemBase* item) {
  Lock guard(m_lock);
  return IsItemQueuedLocked(item);
}

// Only the step from empty to one job needs a wake-up: with two or more queued, the earlier one
// already keeps the thread polling. Called after the job was added, with m_lock held; m_wakeLock
// is taken inside it, so code holding m_wakeLock must not ask for m_lock.
void CUserFileThread::WakeLocked(const JobList& queue) {
  if (queue.GetSize() != 1) return;
  std::lock_guard<std::mutex> wake(m_wakeLock);
  m_bWakeSet = true;
  m_wake.notify_all();
}

int CUserFileThread::AddUploadJob(CUserFile_ItemBase* item) {
  Lock guard(m_lock);
  if (!item || IsItemQueuedLocked(item)) return 0;
  auto* job = new CFileItemBaseCtrl;
  job->AddItem(item);
  m_uploads.Add(job);
  WakeLocked(m_uploads);
  return 1;
}

int CUserFileThread::AddDeleteJob(CArray<CUserFile_ItemBase*, CUserFile_ItemBase*>& items) {
  Lock guard(m_lock);
  // Runs backwards because RemoveAt shifts the later entries down. The caller's array itself
  // shrinks: A, null, B with B already queued leaves just A, and the result is 1.
  for (int i = items.GetSize() - 1; i >= 0; --i)
    if (!items[i] || IsItemQueuedLocked(items[i])) items.RemoveAt(i);
  // An empty job would list the folder and end without a result, blocking every later delete.
  if (items.IsEmpty()) return 0;
  auto* job = new CFileItemBaseCtrl;
  for (int i = 0; i < items.GetSize(); ++i) job->AddItem(items[i]);
  m_deletes.Add(job);
  WakeLocked(m_deletes);
  return items.GetSize();
}

int CUserFileThread::AddDownloadJobs(CArray<CUserFile_ItemBase*, CUserFile_ItemBase*>& items, const CString& folder) {
  CString target = folder.IsEmpty() ? GetFileDownloadDir() : folder;
  // Without settings the download folder is empty: the data folder's own one serves, so a file
  // never lands at the file system's root.
  if (target.IsEmpty()) target = GetUserDataDir() + L"DownLoadFile";
  Lock guard(m_lock);
  for (int i = items.GetSize() - 1; i >= 0; --i)
    if (!items[i] || IsItemQueuedLocked(items[i])) items.RemoveAt(i);
  for (int i = 0; i < items.GetSize(); ++i) {
    // A job for each file lets every download be claimed, reported and removed on its own.
    auto* job = new CFileItemBaseCtrl;
    job->AddItem(items[i]);
    job->targetFolder = target;
    m_downloads.Add(job);
    WakeLocked(m_downloads);
  }
  return items.GetSize();
}

// Uploads are searched first, then deletions, then downloads, and the first match wins. The
// pointer outlives the lock but is good only until RemoveJob frees the job.
CFileItemBaseCtrl* CUserFileThread::FindJobByName(const CString& name) {
  Lock guard(m_lock);
  for (JobList* queue : {&m_uploads, &m_deletes, &m_downloads})
    for (int i = 0; i < queue->GetSize(); ++i)
      if ((*queue)[i]->HasItemNamed(name)) return (*queue)[i];
  return nullptr;
}

// The address is compared before anything is read, so null or a job already gone just gives 0. A
// claimed job may be removed too; the worker copes by asking ContainsLocked again.
int CUserFileThread::RemoveJob(CFileItemBaseCtrl* job) {
  Lock guard(m_lock);
  for (JobList* queue : {&m_uploads, &m_deletes, &m_downloads})
    for (int i = 0; i < queue->GetSize(); ++i)
      if ((*queue)[i] == job) {
        queue->RemoveAt(i);
        delete job;
        return 1;
      }
  return 0;
}

// The job stays queued even when its last file is taken; RemoveJob ends it. A result of 0 can also
// mean an empty file was found, so whether taken grew is the surer sign.
int64_t CUserFileThread::TakeDeletedItem(const CString& name, CArray<CUserFile_ItemBase*, CUserFile_ItemBase*>& taken) {
  Lock guard(m_lock);
  for (int i = 0; i < m_deletes.GetSize(); ++i) {
    CFileItemBaseCtrl* job = m_deletes[i];
    for (size_t k = 0; k < job->files.size(); ++k) {
      if (job->files[k].name != name) continue;
      int64_t size = job->files[k].size;
      taken.Add(job->items[static_cast<int>(k)]);
      job->items.RemoveAt(static_cast<int>(k));
      job->files.erase(job->files.begin() + static_cast<ptrdiff_t>(k));
      return size;
    }
  }
  return 0;
}

bool CUserFileThread::IsDownloading() {
  Lock guard(m_lock);
  return !m_downloads.IsEmpty();
}

bool CUserFileThread::ContainsLocked(const CFileItemBaseCtrl* job) const {
  for (const JobList* queue : {&m_uploads, &m_deletes, &m_downloads})
    for (int i = 0; i < queue->GetSize(); ++i)
      if ((*queue)[i] == job) return true;
  return false;
}

bool CUserFileThread::IsJobQueued(const CFileItemBaseCtrl* job) {
  Lock guard(m_lock);
  return ContainsLocked(job);
}

int64_t CUserFileThread::SumSizesOfJob(const void* tag) {
  Lock guard(m_lock);
  // The tag may name a job that was freed meanwhile, so it is only compared until ContainsLocked
  // has found it.
  auto* job = static_cast<const CFileItemBaseCtrl*>(tag);
  if (!ContainsLocked(job)) return 0;
  int64_t sum = 0;
  for (const auto& file : job->files) sum += file.size;
  return sum;
}

CString CUserFileThread::FileIdOf(const CFileItemBaseCtrl* job) {
  Lock guard(m_lock);
  return ContainsLocked(job) ? job->fileId : CString();
}

void CUserFileThread::ReportDeletedSize(double freedBytes) {
  CInterface2Net* net = CInterface2Net::GetInstance();
  if (!net || freedBytes <= 0) return;
  CString message;
  double maxSpace = 0, usedSpace = 0;
  if (!net->DeleteCloudFile(message, maxSpace, usedSpace, SizeInServerMegabytes(static_cast<int64_t>(freedBytes))))
    return;
  // The record is updated before the message goes out, so whoever handles it reads the new figure.
  if (auto user = net->GetLoginUserInfo()) user->SetUsedSpace(usedSpace);
  PostResult(*m_sink, kResUsedSpaceChanged, 0, CString(), nullptr);
}

void CUserFileThread::Shutdown() {
  {
    // This block must end before the join: ThreadProc needs m_wakeLock to see m_bStop, and holding
    // it here would leave both threads waiting.
    std::lock_guard<std::mutex> wake(m_wakeLock);
    if (m_bStop) return;  // shut down already (the page, then the destructor): no second wait
    m_bStop = true;
    m_bWakeSet = true;
    m_wake.notify_all();
  }
  // The worker's server calls end within the server client's own time-outs; nothing it does
  // waits for this (the UI) thread.
  if (m_thread.joinable()) m_thread.join();
  // Comes after the join, when the worker can start no further request, and before the jobs are
  // deleted.
  CloseResults(kRequestDrainBound);
  Lock guard(m_lock);
  for (JobList* queue : {&m_uploads, &m_deletes, &m_downloads}) {
    for (int i = 0; i < queue->GetSize(); ++i) delete (*queue)[i];
    queue->RemoveAll();
  }
}

void CUserFileThread::ThreadProc() {
  for (;;) {
    bool work = RunOnce();
    // Taken only after RunOnce, so adding a job never waits for a server call.
    std::unique_lock<std::mutex> wake(m_wakeLock);
    if (m_bStop) return;
    if (work) {
      m_wake.wait_for(wake, std::chrono::milliseconds(100), [this] { return m_bStop; });
    } else {
      // A job added after RunOnce looked at the queues has set m_bWakeSet, so the wait returns at
      // once and the wake-up isn't lost.
      m_wake.wait(wake, [this] { return m_bWakeSet || m_bStop; });
      m_bWakeSet = false;
    }
    if (m_bStop) return;
  }
}

// Work becomes true even when the head is claimed and nothing is returned. That keeps the thread
// polling, so the next job starts about 100 ms after the page removes the head.
CFileItemBaseCtrl* CUserFileThread::TakeUploadJob(bool& work) {
  Lock guard(m_lock);
  if (m_uploads.IsEmpty()) return nullptr;
  work = true;
  CFileItemBaseCtrl* head = m_uploads[0];
  if (head->claimed) return nullptr;
  head->claimed = 1;
  return head;
}

CFileItemBaseCtrl* CUserFileThread::TakeDeleteJob(bool& work) {
  Lock guard(m_lock);
  if (m_deletes.IsEmpty()) return nullptr;
  work = true;
  CFileItemBaseCtrl* head = m_deletes[0];
  if (head->claimed) return nullptr;
  head->claimed = 1;
  return head;
}

void CUserFileThread::TakeNewDownloads(bool& work, JobList& taken) {
  Lock guard(m_lock);
  if (m_downloads.IsEmpty()) return;
  work = true;
  int running = 0;
  for (int i = 0; i < m_downloads.GetSize() && running <= 4; ++i) {
    CFileItemBaseCtrl* job = m_downloads[i];
    if (job->claimed) {
      ++running;
    } else {
      job->claimed = 1;
      taken.Add(job);
    }
  }
}

bool CUserFileThread::RunOnce() {
  bool work = false;
  if (CFileItemBaseCtrl* upload = TakeUploadJob(work)) UpLoadFile(upload);
  if (CFileItemBaseCtrl* deletion = TakeDeleteJob(work)) DeleteFiles(deletion);
  JobList downloads;
  TakeNewDownloads(work, downloads);
  // Posted after m_lock was released; the jobs remain in m_downloads.
  for (int i = 0; i < downloads.GetSize(); ++i) PostResult(*m_sink, kResDownloadTaken, 0, CString(), downloads[i]);
  return work;
}

void CUserFileThread::UpLoadFile(CFileItemBaseCtrl* job) {
  CFileItemBaseCtrl::File file;
  {
    Lock guard(m_lock);
    if (!ContainsLocked(job) || job->files.empty()) return;
    file = job->files[0];
  }
  CInterface2Net* net = CInterface2Net::GetInstance();
  CString message, fileId;
  int dataStatus = 0;
  double maxSpace = 0, usedSpace = 0;
  double megabytes = SizeInServerMegabytes(file.size);
  if (!net || !net->QueryCloudSpace(dataStatus, message, fileId, maxSpace, usedSpace, megabytes)) {
    // The refused job stays claimed at the head, holding up later uploads until it is removed.
    PostResult(*m_sink, kResUploadRefused, 0, message, job);
    return;
  }
  CString line;
  line.Format(L"\tCFileThread::UpLoadFile\tFileName:%s\tFileID:%s\tFileSize\t%f\tUsedSpace\t%f",
              static_cast<LPCTSTR>(file.name), static_cast<LPCTSTR>(fileId), megabytes, usedSpace);
  WriteRunLog(line, 111);
  {
    Lock guard(m_lock);
    // The job may have been removed during the server call. The id is stored before the transfer
    // starts, so FileIdOf can give it once results arrive.
    if (ContainsLocked(job)) job->fileId = fileId;
  }
  if (auto user = net->GetLoginUserInfo()) user->SetUsedSpace(usedSpace);
  PostResult(*m_sink, kResUsedSpaceChanged, 0, CString(), nullptr);
  UploadFile(file.localPath, net->GetBucketName(), net->GetCloudDirectory(), file.name);
}

void CUserFileThread::DeleteFiles(CFileItemBaseCtrl* job) {
  CStringArray names;
  {
    Lock guard(m_lock);
    if (!ContainsLocked(job)) return;
    for (const auto& file : job->files) names.Add(file.name);
  }
  CInterface2Net* net = CInterface2Net::GetInstance();
  int status = -1;
  CString message;
  if (net && net->CheckSession(status, message)) {
    // The qualifier is needed because this class's own DeleteFiles hides the inherited one.
    COssFileOpr::DeleteFiles(names, net->GetBucketName(), net->GetCloudDirectory(), job);
    return;
  }
  // Only a server that answered and refused the session logs the user out; a failed exchange
  // (status not given) ends this deletion with its error and leaves the session alone.
  if (status == -1) PostResult(*m_sink, kResDeleteResult, kDeleteFailed, message, job);
  else PostResult(*m_sink, kResDeleteRefused, 0, message, job);
}
