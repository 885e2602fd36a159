/*
 * Carries one HTTP GET exchange over a blocking socket. The calls build on each other:
 * FormatRequestHeader fills the request buffer, Socket and Connect open the connection, and
 * SendRequest sends that buffer and reads the reply header into m_responseHeader. The line, field
 * and status readers work on that stored text alone, so they still answer after the socket is
 * closed. Header and body bytes both come through ReceiveSome, whose read-ahead buffer holds body
 * bytes that arrived along with the header until Receive asks for them.
 */
#include "net/http_socket.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <string>

#include "win32/codepage.h"

namespace {

constexpr char kUserAgentLine[] = "User-Agent:Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)\r\n";

// Bytes that must never reach a request line or header: they would end it or start another.
bool HasControlCharacter(const char* text) {
  // Read as unsigned so that UTF-8 bytes from 0x80 up pass; as signed chars they would count as
  // below 0x20.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (*p < 0x20 || *p == 0x7f) return true;
  return false;
}

// Appends to a bounded buffer; false (and nothing more appended) once it would overflow.
class HeaderWriter {
 public:
  HeaderWriter(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}
  bool Add(const char* text) {
    size_t n = std::strlen(text);
    // The extra 1 keeps room for the terminating NUL. Once a text does not fit, ok_ stays false
    // and later, shorter texts are refused too, so callers may chain Add calls and test ok() once
    // at the end.
    if (!ok_ || used_ + n + 1 > capacity_) return ok_ = false;
    std::memcpy(buffer_ + used_, text, n);
    used_ += n;
    buffer_[used_] = '\0';
    return true;
  }
  // A '%' is not encoded again: "a b%20c" becomes "a%20b%20c".
  bool AddObject(const char* object) {  // spaces become %20, the rest is sent as given
    for (const char* p = object; *p && ok_; ++p) {
      char one[2] = {*p, '\0'};
      Add(*p == ' ' ? "%20" : one);
    }
    return ok_;
  }
  bool ok() const { return ok_; }
  size_t used() const { return used_; }

 private:
  char* buffer_;
  size_t capacity_;
  size_t used_ = 0;
  bool ok_ = true;
};

bool EndsWithBlankLine(const char* data, int length) {
  return length >= 4 && std::memcmp(data + length - 4, "\r\n\r\n", 4) == 0;
}

}  // namespace

CHttpSocket::CHttpSocket()
    : m_port(80),
      m_connected(0),
      m_socket(INVALID_SOCKET),
      m_hostEntry(nullptr),
      m_lineCursor(0),
      m_headerRead(0),
      m_headerLength(-1),
      m_headerComplete(false) {
  std::memset(m_requestHeader, 0, sizeof m_requestHeader);
  std::memset(m_responseHeader, 0, sizeof m_responseHeader);
  std::memset(m_address, 0, sizeof m_address);
}

CHttpSocket::CHttpSocket(const CHttpSocket& other) : CHttpSocket() { CopyFrom(other); }

CHttpSocket& CHttpSocket::operator=(const CHttpSocket& other) {
  if (this != &other) {
    CloseSocket();
    CopyFrom(other);
  }
  return *this;
}

// Expects this object to hold no open socket, since m_socket is overwritten; operator= therefore
// closes first. The duplicate descriptor refers to the same connection, so bytes that one copy
// receives from it later are gone for the other.
void CHttpSocket::CopyFrom(const CHttpSocket& other) {
  std::memcpy(m_requestHeader, other.m_requestHeader, sizeof m_requestHeader);
  std::memcpy(m_responseHeader, other.m_responseHeader, sizeof m_responseHeader);
  std::memcpy(m_address, other.m_address, sizeof m_address);
  m_port = other.m_port;
  m_hostEntry = other.m_hostEntry;
  m_lineCursor = other.m_lineCursor;
  m_headerRead = other.m_headerRead;
  m_headerLength = other.m_headerLength;
  m_headerComplete = other.m_headerComplete;
  m_receiveTimeoutMs = other.m_receiveTimeoutMs;
  m_deadline = other.m_deadline;
  m_socket = other.m_socket >= 0 ? ::dup(other.m_socket) : INVALID_SOCKET;
  m_readPos = m_readEnd = 0;
  // Only the unread part is taken and moved to the front: with a read position of 300 and an end
  // of 1000, the copy holds 700 bytes from 0 to 700.
  if (other.m_readEnd > other.m_readPos) {
    m_readAhead.reset(new char[kReadAheadSize]);
    m_readEnd = other.m_readEnd - other.m_readPos;
    std::memcpy(m_readAhead.get(), other.m_readAhead.get() + other.m_readPos, static_cast<size_t>(m_readEnd));
  }
  // If dup failed, the copy counts as unconnected but keeps the header texts.
  m_connected = m_socket >= 0 ? other.m_connected : 0;
}

CHttpSocket::~CHttpSocket() { CloseSocket(); }

// Returns 0 while connected, so a live connection is never replaced by accident; CloseSocket has
// to come first.
int CHttpSocket::Socket() {
  if (m_connected) return 0;
  if (m_socket != INVALID_SOCKET) CloseSocket();  // an unconnected socket from an earlier try
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return 0;
  m_socket = s;
  // Bounded from the start: the response header is read inside SendRequest, before a caller
  // gets the chance to set its own time-out.
  SetTimeout(static_cast<int>(kDefaultTimeoutMs), 0);
  SetTimeout(static_cast<int>(kDefaultTimeoutMs), 1);
  return 1;
}

// Needs a socket made by Socket. The look-up comes before the socket and port checks, so m_address
// holds the resolved address even when the call then fails for one of those.
int CHttpSocket::Connect(char* host, int port) {
  if (host == nullptr || *host == '\0') return 0;
  if (m_connected) {
    CloseSocket();  // reconnecting takes CloseSocket, Socket, Connect
    return 0;
  }
  m_port = port;
  m_hostEntry = win32::GetHostByName(host);
  if (m_hostEntry == nullptr || m_hostEntry->h_addr_list[0] == nullptr) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(m_hostEntry->h_addr_list[0]);
  std::snprintf(m_address, sizeof m_address, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
  if (m_socket == INVALID_SOCKET || port <= 0 || port > 65535) return 0;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  std::memcpy(&to.sin_addr, bytes, sizeof to.sin_addr);
  if (win32::ConnectWithTimeout(m_socket, reinterpret_cast<sockaddr*>(&to), sizeof to, kConnectTimeoutMs) != 0)
    return 0;
  m_connected = 1;
  return 1;
}

const char* CHttpSocket::FormatRequestHeader(char* server, char* object, long& length, char* cookie, char* referer,
                                             long from, long to, int) {
  // Cleared first so that a refusal leaves an empty string, which SendRequest recognises by its
  // zero length and does not send.
  std::memset(m_requestHeader, 0, sizeof m_requestHeader);
  length = 0;
  if (server == nullptr || object == nullptr || HasControlCharacter(server) || HasControlCharacter(object) ||
      (cookie && HasControlCharacter(cookie)) || (referer && HasControlCharacter(referer)))
    return m_requestHeader;
  HeaderWriter w(m_requestHeader, sizeof m_requestHeader);
  w.Add("GET ");
  w.AddObject(object);
  w.Add(" HTTP/1.1\r\n");
  w.Add("Host:");
  w.Add(server);
  w.Add("\r\n");
  if (referer) {
    w.Add("Referer:");
    w.Add(referer);
    w.Add("\r\n");
  }
  w.Add("Accept:*/*\r\n");
  w.Add(kUserAgentLine);
  w.Add("Connection:Keep-Alive\r\n");
  if (cookie) {
    w.Add("Cookie: ");
    w.Add(cookie);
    w.Add("\r\n");
  }
  // from=100 with to=199 asks for "bytes=100-199"; from=100 with to=0 asks for everything from
  // byte 100 on. With from=0 no Range line is sent, whatever to is.
  if (from > 0) {
    char range[64];
    if (to > from) std::snprintf(range, sizeof range, "Range: bytes=%ld-%ld\r\n", from, to);
    else std::snprintf(range, sizeof range, "Range: bytes=%ld-\r\n", from);
    w.Add(range);
  }
  w.Add("\r\n");
  if (!w.ok()) {
    std::memset(m_requestHeader, 0, sizeof m_requestHeader);
    return m_requestHeader;
  }
  length = static_cast<long>(w.used());
  return m_requestHeader;
}

// Without arguments it sends the header formatted last. Success means that the whole reply header
// has arrived, whatever its status code; judging the status is left to the caller.
int CHttpSocket::SendRequest(const char* data, long length) {
  if (!m_connected) return 0;
  if (data == nullptr) data = m_requestHeader;
  if (length == 0) length = static_cast<long>(std::strlen(data));
  if (length <= 0) return 0;  // nothing to send: the header was refused
  if (::send(m_socket, data, static_cast<int>(length), 0) != length) return 0;
  int headerLength = 0;
  GetResponseHeader(headerLength);
  return m_headerComplete ? 1 : 0;
}

int CHttpSocket::ReceiveSome(char* buffer, int size) {
  // The socket and the deadline are consulted only when the buffer is empty, so bytes already
  // received are still handed out after the deadline.
  if (m_readPos == m_readEnd) {
    if (!m_readAhead) m_readAhead.reset(new char[kReadAheadSize]);
    if (m_deadline) {
      // Rounded up so that a remaining 0.4 ms becomes 1: a time-out of 0 would mean waiting
      // without limit.
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(*m_deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) {
        errno = ETIMEDOUT;
        return -1;
      }
      // The shorter bound wins: with 3000 ms left and a 10000 ms receive time-out, recv waits 3000
      // ms. A receive time-out of 0 sets no bound of its own, so only the deadline counts.
      DWORD ms = static_cast<DWORD>(std::min<long long>(left, m_receiveTimeoutMs ? m_receiveTimeoutMs : left));
      setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&ms), sizeof ms);
    }
    int n = ::recv(m_socket, m_readAhead.get(), kReadAheadSize, 0);
    if (n <= 0) return n;
    m_readPos = 0;
    m_readEnd = n;
  }
  int n = m_readEnd - m_readPos < size ? m_readEnd - m_readPos : size;
  std::memcpy(buffer, m_readAhead.get() + m_readPos, static_cast<size_t>(n));
  m_readPos += n;
  return n;
}

long CHttpSocket::Receive(char* buffer, long size) {
  if (!m_connected || buffer == nullptr || size <= 0) return 0;
  int n = ReceiveSome(buffer, size > 0x7fffffff ? 0x7fffffff : static_cast<int>(size));
  // An error and an orderly close by the peer both end the connection, so further calls return 0
  // at the check above.
  if (n <= 0) CloseSocket();
  return n;
}

int CHttpSocket::CloseSocket() {
  if (m_socket != INVALID_SOCKET) {
    // If closing fails, the state is left as it was and the caller gets 0.
    if (closesocket(m_socket) != 0) return 0;
  }
  m_socket = INVALID_SOCKET;
  m_connected = 0;
  m_readPos = m_readEnd = 0;  // nothing of this connection reaches the next one
  return 1;
}

// Copies no terminating NUL; the caller must use the returned count.
int CHttpSocket::GetRequestHeader(char* buffer, int length) const {
  if (buffer == nullptr || length <= 0) return 0;
  int stored = static_cast<int>(std::strlen(m_requestHeader));
  int n = length < stored ? length : stored;
  std::memcpy(buffer, m_requestHeader, static_cast<size_t>(n));
  return n;
}

int CHttpSocket::SetTimeout(int milliseconds, int kind) {
  if (m_socket == INVALID_SOCKET || milliseconds < 0) return 0;
  DWORD ms = static_cast<DWORD>(milliseconds);
  // Remembered as well as set on the socket, because with a deadline ReceiveSome sets the option
  // anew before each recv and needs the caller's value for that. A kind other than 0 sets the send
  // time-out.
  if (kind == 0) m_receiveTimeoutMs = ms;
  int option = kind == 0 ? SO_RCVTIMEO : SO_SNDTIMEO;
  return setsockopt(m_socket, SOL_SOCKET, option, reinterpret_cast<char*>(&ms), sizeof ms) == 0 ? 1 : 0;
}

const char* CHttpSocket::GetResponseHeader(int& length) {
  // The header is read once and later calls return the stored text. CloseSocket does not clear
  // m_headerRead, so this object will not read a second reply's header.
  if (!m_headerRead && m_connected) {
    int stored = 0;
    // Stops at kResponseHeaderSize bytes, which leaves the array's last element for the NUL.
    // Taking one byte at a time ends the read exactly after the blank line, so the next byte
    // handed out is the body's first.
    while (stored < kResponseHeaderSize) {
      char byte = 0;
      int n = ReceiveSome(&byte, 1);
      if (n <= 0) break;
      m_responseHeader[stored++] = byte;
      if (EndsWithBlankLine(m_responseHeader, stored)) {
        m_headerComplete = true;
        break;
      }
    }
    m_responseHeader[stored] = '\0';
    m_headerLength = stored;
    m_headerRead = 1;
  }
  length = m_headerLength;
  return m_responseHeader;
}

// Hands out the next line with its line end but without a NUL. A line longer than the buffer comes
// in several parts. At the end it returns -1 once and rewinds, so the next call starts again at
// the status line; it also returns -1 before a header was read.
int CHttpSocket::GetResponseLine(char* buffer, int length) {
  if (m_lineCursor >= m_headerLength) {
    m_lineCursor = 0;
    return -1;
  }
  if (buffer == nullptr || length <= 0) return 0;
  int copied = 0;
  while (copied < length && m_lineCursor < m_headerLength) {
    char c = m_responseHeader[m_lineCursor++];
    buffer[copied++] = c;
    if (c == '\n') break;
  }
  return copied;
}

// Returns the full length of the value even when fewer characters fit, -1 when the field is absent
// and 0 when it is present but empty. Of repeated fields the first one counts.
int CHttpSocket::GetField(const wchar_t* name, wchar_t* value, int valueLength) {
  if (!m_headerRead || name == nullptr || *name == L'\0') return -1;
  std::wstring header = win32::AnsiToWide(std::string_view(m_responseHeader, static_cast<size_t>(m_headerLength)));
  std::wstring wanted(name);
  // Field lines only: the status line is skipped, names match without regard to case, and the
  // value is trimmed of the spaces around it.
  size_t lineStart = header.find(L"\r\n");
  while (lineStart != std::wstring::npos) {
    lineStart += 2;
    size_t lineEnd = header.find(L"\r\n", lineStart);
    std::wstring line =
        header.substr(lineStart, lineEnd == std::wstring::npos ? std::wstring::npos : lineEnd - lineStart);
    size_t colon = line.find(L':');
    if (colon != std::wstring::npos) {
      std::wstring field = line.substr(0, colon);
      while (!field.empty() && (field.back() == L' ' || field.back() == L'\t')) field.pop_back();
      bool same = field.size() == wanted.size();
      for (size_t i = 0; same && i < field.size(); ++i) same = std::towlower(field[i]) == std::towlower(wanted[i]);
      if (same) {
        size_t first = line.find_first_not_of(L" \t", colon + 1);
        std::wstring text = first == std::wstring::npos ? std::wstring() : line.substr(first);
        while (!text.empty() && (text.back() == L' ' || text.back() == L'\t')) text.pop_back();
        if (value != nullptr && valueLength > 0) {
          // One place is kept for the NUL: a buffer of 30 takes at most 29 characters.
          size_t n =
              text.size() < static_cast<size_t>(valueLength - 1) ? text.size() : static_cast<size_t>(valueLength - 1);
          std::wmemcpy(value, text.data(), n);
          value[n] = L'\0';
        }
        return static_cast<int>(text.size());
      }
    }
    lineStart = lineEnd;
  }
  return -1;
}

int CHttpSocket::GetServerState() {
  if (!m_headerRead) return -1;
  int state = 0;
  // In "HTTP/1.1 200 OK" the code stands at indexes 9 to 11. A character that is not a digit ends
  // the number, so a line without one there gives 0.
  for (int i = 9; i < 12 && i < m_headerLength; ++i) {
    char c = m_responseHeader[i];
    if (c < '0' || c > '9') break;
    state = state * 10 + (c - '0');
  }
  return state;
}

bool ParseContentLength(const wchar_t* text, long long& value) {
  if (!text || *text == L'\0') return false;
  value = 0;
  for (const wchar_t* p = text; *p; ++p) {
    // The size is tested before multiplying: value is at most 2^50 here, so value * 10 + 9 stays
    // near 1.1e16, well within long long. A refused text may still have changed value: "12x"
    // leaves 12.
    if (*p < L'0' || *p > L'9' || value > (1LL << 50)) return false;
    value = value * 10 + (*p - L'0');
  }
  return true;
}
