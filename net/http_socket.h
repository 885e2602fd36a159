#pragma once
// CHttpSocket: the blocking HTTP/1.1 GET client over one IPv4 TCP socket that every file download
// uses. It formats one request header, connects, sends, reads the response header byte by byte
// (so the body stays on the socket) and offers that header as a whole, by line, by field and as
// the status code. The caller reads the body with Receive.
//
// One object serves one exchange on one thread; nothing in it is locked.
//
// Bounds:
// - Send and receive time-outs of kDefaultTimeoutMs are set as soon as the socket is made, and
//   Connect gives up after kConnectTimeoutMs, so no call waits without a bound.
// - The response header is read up to kResponseHeaderSize bytes; a header that does not end
//   within that, or that the peer cuts off, makes SendRequest fail.
// - FormatRequestHeader refuses (empty header, length 0) texts holding control characters and
//   requests that would not fit into kRequestHeaderSize bytes; spaces in the object are sent
//   as %20.
// - SetDeadline bounds the whole exchange on top of that: every receive waits at most until the
//   deadline, and none starts after it, so a server that trickles its reply still ends it.
// - Receives go through a read-ahead buffer of kReadAheadSize bytes: a caller that asks for small
//   blocks (1024 bytes per Receive) costs one system call per kReadAheadSize bytes, not per block.
//   Bytes after the response header stay in that buffer for the next Receive.

#include <chrono>
#include <memory>
#include <optional>

#include "win32/types.h"
#include "win32/winsock.h"

class CHttpSocket {
 public:
  static constexpr int kRequestHeaderSize = 1024;
  static constexpr int kResponseHeaderSize = 16384;
  static constexpr DWORD kDefaultTimeoutMs = 10000;
  static constexpr DWORD kConnectTimeoutMs = 10000;
  static constexpr int kReadAheadSize = 64 * 1024;

  CHttpSocket();
  // A copy has its own duplicate of the socket, so each object closes only its own descriptor.
  CHttpSocket(const CHttpSocket& other);
  CHttpSocket& operator=(const CHttpSocket& other);
  virtual ~CHttpSocket();

  int Socket();
  int Connect(char* host, int port);
  const char* FormatRequestHeader(char* server, char* object, long& length, char* cookie = nullptr,
                                  char* referer = nullptr, long from = 0, long to = 0, int unused = 0);
  int SendRequest(const char* data = nullptr, long length = 0);
  long Receive(char* buffer, long size);
  int CloseSocket();
  int GetRequestHeader(char* buffer, int length) const;
  int SetTimeout(int milliseconds, int kind = 0);
  // Every later receive ends by `deadline` (failing with a time-out when it is reached).
  void SetDeadline(std::chrono::steady_clock::time_point deadline) { m_deadline = deadline; }
  const char* GetResponseHeader(int& length);
  int GetResponseLine(char* buffer, int length);
  int GetField(const wchar_t* name, wchar_t* value, int valueLength);
  int GetServerState();

  // True when the stored response header ends with its empty line (it was read whole).
  bool IsResponseHeaderComplete() const { return m_headerComplete; }
  // Takes over an already connected descriptor (fuzzing and tests of the header reader).
  void AdoptConnectedSocketForTesting(SOCKET s) {
    CloseSocket();
    m_socket = s;
    m_connected = 1;
  }
  // The descriptor, for a stop request from another thread to shut it down.
  SOCKET GetSocket() const { return m_socket; }
  // The dotted IPv4 address Connect resolved.
  const char* GetAddressText() const { return m_address; }

 private:
  void CopyFrom(const CHttpSocket& other);
  // One receive from the read-ahead buffer, refilled by one recv when empty; recv's result when
  // that fails or the peer closed.
  int ReceiveSome(char* buffer, int size);

  char m_requestHeader[kRequestHeaderSize];
  char m_responseHeader[kResponseHeaderSize + 1];  // always NUL-terminated
  int m_port;
  char m_address[256];
  int m_connected;
  SOCKET m_socket;
  const hostent* m_hostEntry;
  int m_lineCursor;
  int m_headerRead;
  int m_headerLength;
  bool m_headerComplete;
  std::unique_ptr<char[]> m_readAhead;
  int m_readPos = 0;
  int m_readEnd = 0;
  DWORD m_receiveTimeoutMs = kDefaultTimeoutMs;
  std::optional<std::chrono::steady_clock::time_point> m_deadline;
};

// A Content-Length value as GetField gives it: a whole, non-negative decimal number, nothing
// else. False for an empty text, any other character, or a value beyond 2^50.
bool ParseContentLength(const wchar_t* text, long long& value);
