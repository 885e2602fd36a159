// CHttpSocket's response-header reader and field lookups on arbitrary bytes from a peer.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "net/http_socket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 20000) return 0;
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return 0;
  // The peer's bytes, then its end closed: the reader sees exactly this input.
  int buf = 1 << 20;
  ::setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &buf, sizeof buf);
  ::send(pair[1], data, size, MSG_NOSIGNAL);
  ::close(pair[1]);
  CHttpSocket http;
  http.AdoptConnectedSocketForTesting(pair[0]);
  http.SendRequest("x", 1);
  int length = 0;
  http.GetResponseHeader(length);
  wchar_t value[30];
  http.GetField(L"Content-Length", value, 30);
  http.GetField(L"Transfer-Encoding", value, 4);
  http.GetServerState();
  char line[256];
  for (int i = 0; i < 64 && http.GetResponseLine(line, sizeof line) != -1; ++i) {
  }
  char body[1024];
  while (http.Receive(body, sizeof body) > 0) {
  }
  return 0;
}
