#pragma once
// The request queue: pages queue server requests on the UI thread, one worker thread sends them
// one after the other with SendServerRequest, and each finished batch goes back to the main
// frame's window as message 3024 (wParam: the CRequestInfo, which the receiving side then owns).
//
// Ownership: a batch belongs to the queue from SubmitRequest until it is posted; after that to
// the UI side. A batch that cannot be delivered (no frame window, or the post fails) is deleted
// by the worker. Batches still queued when the manager is destroyed are deleted with it.
// Locking: the manager's lock guards the queue and the collection only; it is never held while
// sending, posting or logging.
// Stopping: StopRequestManager asks the worker to stop, cancels the exchange in flight (whatever
// the server does, it ends at once), waits a bounded time for the worker to end, then deletes the
// manager. A worker that has still not ended keeps the manager: it is left to the process's end
// rather than deleted under the worker.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

#include "mfc/carray.h"
#include "mfc/cstring.h"
#include "net/request_info.h"
#include "win32/wake_signal.h"
#include "win32/types.h"
#include "win32/winhttp.h"

class CTabPageBase;

#define WM_REQUEST_DONE 3024

class CRequestManager {
 public:
  static constexpr DWORD kIdlePollMs = 200;
  static constexpr std::chrono::microseconds kSpinAfterWork{100};
  // How long the stop waits for the worker once its exchange is cancelled.
  static constexpr DWORD kStopWaitMs = 2000;

  CRequestManager();
  CRequestManager(const CRequestManager&) = delete;
  CRequestManager& operator=(const CRequestManager&) = delete;
  virtual ~CRequestManager();

  void AddCommunInfo(int receiverCode, int subCode, const CString& name, const CString& url, const CString& body,
                     CTabPageBase* receiver, int utf8);
  void SubmitRequest(CTabPageBase* receiver);
  // Runs the head batch; 1 when it ran one, 0 when the queue was empty.
  int ProcessNextRequest();

  // The main frame's window that receives message 3024; null when there is none (shutdown).
  void SetFrameWindow(HWND frame) { m_hFrame.store(frame); }
  HWND GetFrameWindow() const { return m_hFrame.load(); }

  // Worker loop control. RequestStop also cancels the worker's exchanges (the worker installs
  // GetCancellation() on its thread).
  void RequestStop();
  const std::shared_ptr<win32::HttpCancellation>& GetCancellation() const { return m_cancel; }
  bool IsStopRequested() const { return m_bStop.load(); }
  // Waits up to the idle poll for work or a stop. Right after a batch (`justWorked`) it first
  // looks for the next one for a short while without sleeping: a page that got its answer often
  // asks again at once.
  void WaitForWork(bool justWorked = false);
  int GetQueueLength() const;

 private:
  mutable std::mutex m_lock;
  WakeSignal m_wake;  // raised by a submission and by the stop
  CArray<CRequestInfo*, CRequestInfo*> m_arrQueue;
  CArray<CCommunInfo*, CCommunInfo*> m_arrCollection;
  std::atomic<HWND> m_hFrame{nullptr};
  std::atomic<bool> m_bStop{false};
  const std::shared_ptr<win32::HttpCancellation> m_cancel = std::make_shared<win32::HttpCancellation>();
};

// The main frame's two fields for the queue.
struct CRequestManagerHolder {
  HANDLE m_hThread = nullptr;
  CRequestManager* m_pManager = nullptr;
};

// Makes the manager and starts RequestWorkerProc with the holder; returns the holder.
CRequestManagerHolder* CreateRequestManager(CRequestManagerHolder* holder);
DWORD RequestWorkerProc(LPVOID holder);
// Stops and joins the worker, then deletes the manager and closes the thread handle.
void StopRequestManager(CRequestManagerHolder* holder);

// The body as the run log shows it: empty when the request carries a session id or a password.
CString RequestBodyForLog(const CString& body);
// The run-log line of one request sent: "请求;<url>:<body as logged> 费时:<elapsed>ms".
CString RequestLogLine(const CString& url, const CString& body, int elapsedMs);
