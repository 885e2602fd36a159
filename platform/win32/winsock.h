#pragma once
// The Winsock subset of the raw-socket HTTP client, over POSIX sockets.
//
// Differences from POSIX that callers may rely on:
// - SOCKET is a descriptor; INVALID_SOCKET (-1) means "none" (descriptor 0 is a valid socket).
// - setsockopt with SO_RCVTIMEO or SO_SNDTIMEO takes a DWORD of milliseconds, as on Windows.
// - send never raises SIGPIPE (MSG_NOSIGNAL is always added) and sends the whole buffer.
// - send and recv retry after EINTR; a timed-out recv fails with WSAETIMEDOUT.
// - WSAGetLastError gives Winsock codes (WSAETIMEDOUT, WSAECONNREFUSED, ...).
// - Name look-up is getaddrinfo (thread-safe); names ending in ".localhost" and "localhost"
//   itself are loopback (RFC 6761) and dotted IPv4 addresses are taken as they stand, both
//   without asking the resolver.

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>

#include "win32/types.h"

using SOCKET = int;
#define INVALID_SOCKET (-1)
#define SOCKET_ERROR (-1)

#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAENOTSOCK 10038
#define WSAEMSGSIZE 10040
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAEHOSTUNREACH 10065
#define WSAHOST_NOT_FOUND 11001

using LPHOSTENT = hostent*;

int closesocket(SOCKET s);
int WSAGetLastError();
void WSASetLastError(int code);

// Windows spellings that differ from the POSIX ones in their parameter types; they overload the
// POSIX functions, so calls written as on Windows land here.
int setsockopt(SOCKET s, int level, int name, const char* value, int length);
int send(SOCKET s, const char* data, int length, int flags);
int recv(SOCKET s, char* buffer, int length, int flags);

namespace win32 {

// gethostbyname's answer for IPv4, from getaddrinfo. The record lives in storage of the calling
// thread until that thread's next call (as Winsock's own does); null when the name is unknown.
const hostent* GetHostByName(const char* name);

// True for "localhost" and names ending in ".localhost" (any case).
bool IsLoopbackName(const std::string& host);

// connect() with a bound: the socket is connected within `timeoutMs` milliseconds or the call
// fails with WSAETIMEDOUT. The socket is left in blocking mode.
int ConnectWithTimeout(SOCKET s, const sockaddr* address, socklen_t length, DWORD timeoutMs);

}  // namespace win32
