/*
 * Pairs a stop flag with the attached socket: RequestStop sets the flag before taking the lock and
 * AttachSocket tests it under the lock, so whichever comes second shuts the socket down.
 */
#include "core/download_stop.h"

#include <sys/socket.h>

void CDownloadStop::RequestStop() {
  m_stop.store(true, std::memory_order_release);
  std::lock_guard<std::mutex> lock(m_socketLock);
  if (m_socket != INVALID_SOCKET) ::shutdown(static_cast<int>(m_socket), SHUT_RDWR);
}

void CDownloadStop::AttachSocket(SOCKET s) {
  std::lock_guard<std::mutex> lock(m_socketLock);
  m_socket = s;
  if (m_socket != INVALID_SOCKET && IsStopRequested()) ::shutdown(static_cast<int>(m_socket), SHUT_RDWR);
}

void CDownloadStop::DetachSocket() {
  std::lock_guard<std::mutex> lock(m_socketLock);
  m_socket = INVALID_SOCKET;
}
