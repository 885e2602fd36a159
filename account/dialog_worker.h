#pragma once
// CDialogWorker: the one worker thread of an account dialog. The worker works on a job object it
// shares with the dialog (inputs copied in before the start, outputs read after the result), and
// ends by posting WM_QX_THREAD_RESULT (wParam = the job's result) to the dialog's window. The
// dialog joins it when that message arrives; a dialog that goes away first abandons it: the result
// is dropped and the thread is handed to account_workers, so the UI thread never waits for it.

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "win32/types.h"

struct WorkerJob {
  virtual ~WorkerJob() = default;
  int result = 0;  // 1 success, 0 failure
};

class CDialogWorker {
 public:
  CDialogWorker() = default;
  CDialogWorker(const CDialogWorker&) = delete;
  CDialogWorker& operator=(const CDialogWorker&) = delete;
  ~CDialogWorker() { Abandon(); }

  bool IsRunning() const { return m_thread.joinable(); }
  // Runs `work` on a new thread; false (nothing started) while another worker runs.
  bool Start(HWND dialog, std::shared_ptr<WorkerJob> job, std::function<void(WorkerJob&)> work);
  // After the result message: joins the worker (it has posted, so it ends at once) and gives its
  // job; null when no worker ran.
  std::shared_ptr<WorkerJob> Finish();
  // The dialog goes away: the result of a running worker is dropped.
  void Abandon();

 private:
  struct Shared {
    std::atomic<bool> dialogGone{false};
    std::atomic<bool> done{false};
  };
  std::thread m_thread;
  std::shared_ptr<Shared> m_pShared;
  std::shared_ptr<WorkerJob> m_pJob;
};
