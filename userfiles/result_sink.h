#pragma once
// CloudResultSink: where the cloud files' background work delivers its result messages: posted to
// the main frame window, which hands each to its page and deletes it, or called on the page
// directly. It is shared by every request in flight, so a completion that arrives after its
// operator has closed delivers nothing and touches nothing that is gone.
//
// Threads: any. Close() runs on the UI thread; it stops deliveries, waits for the calls made
// while open (page calls and RunWhileOpen) to return, and waits, with a bound, for the requests in
// flight to finish. While it waits, the UI thread keeps handling messages sent to it, so a call
// that sends to that thread (a message box) cannot deadlock the close.

#include <chrono>
#include <condition_variable>
#include <functional>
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

  // Posts WM_COMMAND (id, message) to the window; false, with the message deleted, when it cannot
  // be delivered (closed, no window). What its `data` points to stays the caller's then.
  bool Post(UINT id, CCallBakMessage_Base* message);
  // Calls the page's OnCommand (id, message) on this thread; the caller keeps the message.
  void CallPage(UINT id, CCallBakMessage_Base* message);
  // Runs `call` on this thread unless the sink is closed; Close waits until it has returned. For
  // a completion that uses what lives only as long as the page: the page itself, or the server
  // interface, which is destroyed after the pages. False when closed and nothing ran.
  bool RunWhileOpen(const std::function<void()>& call);

  // A request starts or its completion has finished.
  void BeginRequest();
  void EndRequest();
  int RequestsInFlight() const;

  // No delivery from now on. Waits until no call made while open runs and until the requests in
  // flight have finished or `bound` has passed; true when none is left.
  bool Close(std::chrono::milliseconds bound);
  bool IsClosed() const;

 private:
  CTabPageBase* const m_pPage;
  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  HWND m_hWindow = nullptr;
  bool m_bClosed = false;
  int m_nRequests = 0;
  int m_nOpenCalls = 0;  // page calls and RunWhileOpen calls under way
};
