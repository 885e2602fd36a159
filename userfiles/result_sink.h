#pragma once
// CloudResultSink: where the cloud files' background work delivers its result messages: posted to
// the main frame window, which hands each to its page and deletes it, or called on the page
// directly. It is shared by every request in flight, so a completion that arrives after its
// operator has closed delivers nothing and touches nothing that is gone.
//
// Threads: any. Close() runs on the UI thread; it stops deliveries and waits, with a bound, for
// the requests in flight to finish.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "win32/types.h"

class CCallBakMessage_Base;
class CTabPageBase;

class CloudResultSink {
 public:
  explicit CloudResultSink(CTabPageBase* page) : m_pPage(page) {}

  CTabPageBase* page() const { return m_pPage; }
  void SetWindow(HWND window);
  HWND window() const;

  // Posts WM_COMMAND (id, message) to the window; the message is deleted when it cannot be
  // delivered (closed, no window).
  void Post(UINT id, CCallBakMessage_Base* message);
  // Calls the page's OnCommand (id, message) on this thread; the caller keeps the message.
  void CallPage(UINT id, CCallBakMessage_Base* message);

  // A request starts or its completion has finished.
  void BeginRequest();
  void EndRequest();
  int RequestsInFlight() const;

  // No delivery from now on. Waits until no page call runs and until the requests in flight have
  // finished or `bound` has passed; true when none is left.
  bool Close(std::chrono::milliseconds bound);
  bool IsClosed() const;

 private:
  CTabPageBase* const m_pPage;
  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  HWND m_hWindow = nullptr;
  bool m_bClosed = false;
  int m_nRequests = 0;
  int m_nPageCalls = 0;
};
