#include "shell/running_copy.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/settings.h"
#include "win32/codepage.h"

namespace {

constexpr char kRequest[] = "activate\n";

// Empty when the user has no runtime folder.
std::string SocketPathFor(DWORD pid) {
  const std::string folder = CRunningCopyChannel::RuntimeFolder();
  if (folder.empty()) return {};
  return folder + "/QXDeskhive-" + std::to_string(pid) + ".sock";
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

CRunningCopyChannel& CRunningCopyChannel::Instance() {
  static auto* channel = new CRunningCopyChannel;  // lives until the process ends, like its lock
  return *channel;
}

std::string CRunningCopyChannel::ChooseRuntimeFolder(const char* xdgRuntime, const std::string& tmpBase,
                                                     const std::string& home) {
  struct stat st;
  if (xdgRuntime && *xdgRuntime && stat(xdgRuntime, &st) == 0 && S_ISDIR(st.st_mode)) return xdgRuntime;
  const std::string name = "qxdeskhive-" + std::to_string(getuid());
  // A shared folder such as /tmp lets any local user make the folder first and hold the lock in
  // it: only a folder of this user's own, not a link, will do, else one under the home folder.
  for (const std::string& folder : {tmpBase + "/" + name, home + "/." + name}) {
    mkdir(folder.c_str(), 0700);  // it may be there already: what counts is what lstat finds
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) continue;
    if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) continue;
    return folder;
  }
  return {};
}

std::string CRunningCopyChannel::RuntimeFolder() {
  const char* home = std::getenv("HOME");
  return ChooseRuntimeFolder(std::getenv("XDG_RUNTIME_DIR"), "/tmp", home ? home : "");
}

bool CRunningCopyChannel::AcquireFirstCopyLock() {
  if (m_lockFd >= 0) return true;
  const std::string folder = RuntimeFolder();
  WriteRunLog(CString(L"运行目录: ") + CString(folder.empty() ? L"无" : win32::FromSystemPath(folder).c_str()), 123);
  if (folder.empty()) return true;  // no folder of this user's own: behave as the only copy
  std::string path = folder + "/QXDeskhive.lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no lock can be had: behave as the only copy, as without a snapshot
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  m_lockFd = fd;
  return true;
}

bool CRunningCopyChannel::StartListening(std::function<void()> onActivate) {
  if (m_thread.joinable()) return true;
  m_socketPath = SocketPathFor(static_cast<DWORD>(getpid()));
  sockaddr_un address;
  if (!FillAddress(m_socketPath, address)) return false;
  unlink(m_socketPath.c_str());
  m_listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listenFd < 0) return false;
  if (bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_listenFd, 4) != 0 ||
      pipe2(m_stopPipe, O_CLOEXEC) != 0) {
    close(m_listenFd);
    m_listenFd = -1;
    unlink(m_socketPath.c_str());
    return false;
  }
  chmod(m_socketPath.c_str(), 0600);
  m_onActivate = std::move(onActivate);
  m_thread = std::thread([this] { Listen(); });
  return true;
}

void CRunningCopyChannel::Listen() {
  for (;;) {
    pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int client = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // One short request; a peer that sends nothing is dropped after a second.
    timeval timeout{1, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    char buffer[16] = {};
    ssize_t n = recv(client, buffer, sizeof(buffer) - 1, 0);
    close(client);
    if (n == static_cast<ssize_t>(sizeof(kRequest) - 1) && std::memcmp(buffer, kRequest, n) == 0 && m_onActivate)
      m_onActivate();
  }
}

void CRunningCopyChannel::StopListening() {
  if (!m_thread.joinable()) return;
  char byte = 1;
  (void)!write(m_stopPipe[1], &byte, 1);
  m_thread.join();
  close(m_listenFd);
  close(m_stopPipe[0]);
  close(m_stopPipe[1]);
  m_listenFd = m_stopPipe[0] = m_stopPipe[1] = -1;
  unlink(m_socketPath.c_str());
}

bool CRunningCopyChannel::RequestActivation(DWORD pid) {
  sockaddr_un address;
  if (!FillAddress(SocketPathFor(pid), address)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            send(fd, kRequest, sizeof(kRequest) - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof(kRequest) - 1);
  close(fd);
  return ok;
}
