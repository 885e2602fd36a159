#include "win32/winsock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

thread_local int tLastWsaError = 0;

int WsaFromErrno(int err) {
  switch (err) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAEBADF;
    case EACCES: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: return WSAEMFILE;
    case EAGAIN: return WSAETIMEDOUT;  // a blocking socket only sees EAGAIN when a time-out expired
    case EINPROGRESS: return WSAEINPROGRESS;
    case ENOTSOCK: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: return WSAECONNRESET;
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
  }
}

int FailWithErrno() {
  tLastWsaError = WsaFromErrno(errno);
  return SOCKET_ERROR;
}

// The storage behind one thread's GetHostByName answer.
struct HostRecord {
  hostent entry{};
  std::string name;
  in_addr address{};
  char* aliases[1] = {nullptr};
  char* addresses[2] = {nullptr, nullptr};
};

thread_local HostRecord tHost;

}  // namespace

int closesocket(SOCKET s) {
  if (s < 0) {
    tLastWsaError = WSAENOTSOCK;
    return SOCKET_ERROR;
  }
  return ::close(s) == 0 ? 0 : FailWithErrno();
}

int WSAGetLastError() { return tLastWsaError; }
void WSASetLastError(int code) { tLastWsaError = code; }

int setsockopt(SOCKET s, int level, int name, const char* value, int length) {
  if (length < 0 || (length > 0 && value == nullptr)) {
    tLastWsaError = WSAEFAULT;
    return SOCKET_ERROR;
  }
  if (level == SOL_SOCKET && (name == SO_RCVTIMEO || name == SO_SNDTIMEO)) {
    if (length < static_cast<int>(sizeof(DWORD))) {
      tLastWsaError = WSAEFAULT;
      return SOCKET_ERROR;
    }
    DWORD ms = 0;
    std::memcpy(&ms, value, sizeof ms);
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(ms / 1000);
    tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
    if (::setsockopt(s, level, name, &tv, sizeof tv) != 0) return FailWithErrno();
    return 0;
  }
  if (::setsockopt(s, level, name, static_cast<const void*>(value), static_cast<socklen_t>(length)) != 0)
    return FailWithErrno();
  return 0;
}

int send(SOCKET s, const char* data, int length, int flags) {
  if (length < 0 || (length > 0 && data == nullptr)) {
    tLastWsaError = WSAEFAULT;
    return SOCKET_ERROR;
  }
  int sent = 0;
  while (sent < length) {
    ssize_t n =
        ::send(s, static_cast<const void*>(data + sent), static_cast<size_t>(length - sent), flags | MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FailWithErrno();
    }
    sent += static_cast<int>(n);
  }
  return sent;
}

int recv(SOCKET s, char* buffer, int length, int flags) {
  if (length < 0 || (length > 0 && buffer == nullptr)) {
    tLastWsaError = WSAEFAULT;
    return SOCKET_ERROR;
  }
  for (;;) {
    ssize_t n = ::recv(s, static_cast<void*>(buffer), static_cast<size_t>(length), flags);
    if (n >= 0) return static_cast<int>(n);
    if (errno != EINTR) return FailWithErrno();
  }
}

namespace win32 {

bool IsLoopbackName(const std::string& host) {
  static constexpr char kSuffix[] = ".localhost";
  constexpr size_t kSuffixLength = sizeof kSuffix - 1;
  if (strcasecmp(host.c_str(), "localhost") == 0) return true;
  return host.size() > kSuffixLength && strcasecmp(host.c_str() + host.size() - kSuffixLength, kSuffix) == 0;
}

const hostent* GetHostByName(const char* name) {
  if (name == nullptr || *name == '\0') {
    tLastWsaError = WSAHOST_NOT_FOUND;
    return nullptr;
  }
  in_addr address{};
  if (IsLoopbackName(name)) {
    address.s_addr = htonl(INADDR_LOOPBACK);
  } else if (::inet_pton(AF_INET, name, &address) == 1) {
    // A dotted address names itself: no resolver, no name service, no interface scan.
  } else {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr) {
      tLastWsaError = WSAHOST_NOT_FOUND;
      return nullptr;
    }
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
  }
  HostRecord& h = tHost;
  h.name = name;
  h.address = address;
  h.aliases[0] = nullptr;
  h.addresses[0] = reinterpret_cast<char*>(&h.address);
  h.addresses[1] = nullptr;
  h.entry.h_name = h.name.data();
  h.entry.h_aliases = h.aliases;
  h.entry.h_addrtype = AF_INET;
  h.entry.h_length = sizeof(in_addr);
  h.entry.h_addr_list = h.addresses;
  return &h.entry;
}

int ConnectWithTimeout(SOCKET s, const sockaddr* address, socklen_t length, DWORD timeoutMs) {
  int flags = ::fcntl(s, F_GETFL, 0);
  if (flags < 0 || ::fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0) return FailWithErrno();
  int result = ::connect(s, address, length);
  int err = result == 0 ? 0 : errno;
  if (err == EINPROGRESS || err == EINTR) {
    pollfd p{s, POLLOUT, 0};
    int ready;
    do {
      ready = ::poll(&p, 1, timeoutMs > 0x7fffffffu ? -1 : static_cast<int>(timeoutMs));
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) {
      err = ETIMEDOUT;
    } else if (ready < 0) {
      err = errno;
    } else {
      socklen_t len = sizeof err;
      if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    }
  }
  ::fcntl(s, F_SETFL, flags);
  if (err != 0) {
    tLastWsaError = WsaFromErrno(err);
    return SOCKET_ERROR;
  }
  return 0;
}

}  // namespace win32
