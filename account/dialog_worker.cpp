#include "account/dialog_worker.h"

#include "account/account_dialog.h"
#include "account/account_workers.h"
#include "win32/window.h"

bool CDialogWorker::Start(HWND dialog, std::shared_ptr<WorkerJob> job, std::function<void(WorkerJob&)> work) {
  if (IsRunning() || !job) return false;
  m_pShared = std::make_shared<Shared>();
  m_pJob = job;
  m_thread = std::thread([shared = m_pShared, job, work = std::move(work), dialog] {
    work(*job);
    if (!shared->dialogGone.load()) PostMessageW(dialog, WM_QX_THREAD_RESULT, job->result, 0);
    shared->done.store(true);
  });
  return true;
}

std::shared_ptr<WorkerJob> CDialogWorker::Finish() {
  if (m_thread.joinable()) m_thread.join();
  m_pShared.reset();
  return std::move(m_pJob);
}

void CDialogWorker::Abandon() {
  if (!m_thread.joinable()) return;
  m_pShared->dialogGone.store(true);
  std::shared_ptr<const std::atomic<bool>> done(m_pShared, &m_pShared->done);
  account_workers::Adopt(std::move(m_thread), std::move(done));
  m_pShared.reset();
  m_pJob.reset();
}
