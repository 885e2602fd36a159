#include "userfiles/result_sink.h"

#include "shell/callback_message.h"
#include "shell/tab_page_base.h"
#include "win32/window.h"

void CloudResultSink::SetWindow(HWND window) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_hWindow = window;
}

HWND CloudResultSink::window() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_hWindow;
}

void CloudResultSink::Post(UINT id, CCallBakMessage_Base* message) {
  HWND target = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_bClosed) target = m_hWindow;
  }
  if (!target || !PostMessageW(target, WM_COMMAND, id, reinterpret_cast<LPARAM>(message))) delete message;
}

void CloudResultSink::CallPage(UINT id, CCallBakMessage_Base* message) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_bClosed || !m_pPage) return;
    ++m_nPageCalls;
  }
  m_pPage->OnCommand(id, message);
  std::lock_guard<std::mutex> guard(m_lock);
  --m_nPageCalls;
  m_changed.notify_all();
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
  // A page call touches the page: it must end before the page goes. It is bounded by the server
  // client's own time-outs.
  m_changed.wait(guard, [this] { return m_nPageCalls == 0; });
  return m_changed.wait_for(guard, bound, [this] { return m_nRequests <= 0; });
}

bool CloudResultSink::IsClosed() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_bClosed;
}
