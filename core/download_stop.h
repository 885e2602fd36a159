#pragma once
// CDownloadStop: how a download thread is told to stop. The thread checks IsStopRequested between
// blocks; while it waits on its socket it attaches the socket, so that RequestStop also shuts
// the socket down and a blocked receive returns at once instead of at its time-out.
//
// Shared (std::shared_ptr) by the thread, the page that started it and the running-download
// registry; every member is safe to call from any thread.

#include <atomic>
#include <mutex>

#include "win32/winsock.h"

class CDownloadStop {
 public:
  void RequestStop();
  bool IsStopRequested() const { return m_stop.load(std::memory_order_acquire); }

  // The socket the thread is blocked on. Attaching after a stop was requested shuts it down at
  // once. The thread detaches it before it closes the socket.
  void AttachSocket(SOCKET s);
  void DetachSocket();

 private:
  std::atomic<bool> m_stop{false};
  std::mutex m_socketLock;
  SOCKET m_socket = INVALID_SOCKET;
};
