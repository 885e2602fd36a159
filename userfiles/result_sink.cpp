#include "userfiles/result_sink.h"

#include "shell/callback_message.h"
#include "shell/tab_page_base.h"
#include "win32/handle.h"
#include "win32/window.h"

void CloudResultSink::SetWindow(HWND window) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_hWindow = window;
}

HWND CloudResultSink::window() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_hWindow;
}

bool CloudResultSink::Post(UINT id, CCallBakMessage_Base* message) {
  HWND target = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_bClosed) target = m_hWindow;
  }
  if (target && PostMessageW(target, WM_COMMAND, id, reinterpret_cast<LPARAM>(message))) return true;
  delete message;
  return false;
}

void CloudResultSink::CallPage(UINT id, CCallBakMessage_Base* message) {
  if (!m_pPage) return;
  RunWhileOpen([this, id, message] { m_pPage->OnCommand(id, message); });
}

bool CloudResultSink::RunWhileOpen(const std::function<void()>& call) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_bClosed) return false;
    ++m_nOpenCalls;
  }
  struct Ended {
    CloudResultSink& sink;
    ~Ended() {
      std::lock_guard<std::mutex> guard(sink.m_lock);
      --sink.m_nOpenCalls;
      sink.m_changed.notify_all();
    }
  } ended{*this};
  call();
  return true;
}

void CloudResultSink::BeginRequest() {
  std::lock_guard<std::mutex> guard(m_lock);
  ++m_nRequests;
}

void CloudResultSink::EndRequest() {
  std::lock_guard<std::mutex> guard(m_lock);
  --m_nRequests;
  m_changed.notify_all();
}

int CloudResultSink::RequestsInFlight() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_nRequests;
}

bool CloudResultSink::Close(std::chrono::milliseconds bound) {
  std::unique_lock<std::mutex> guard(m_lock);
  m_bClosed = true;
  // A call made while open touches the page or the server interface: it must end before they go.
  // It is bounded by the server client's own time-outs.
  const auto noCallRuns = [this] { return m_nOpenCalls == 0; };
  win32::WaitDelivering(guard, m_changed, noCallRuns, std::chrono::steady_clock::time_point::max());
  const auto noRequestLeft = [this] { return m_nRequests <= 0; };
  return win32::WaitDelivering(guard, m_changed, noRequestLeft, std::chrono::steady_clock::now() + bound);
}

bool CloudResultSink::IsClosed() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_bClosed;
}
