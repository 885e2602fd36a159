/*
 * Implements a blocking HTTP client behind WinHTTP-style handles, on Boost.Asio and Beast. A
 * session passes its agent and timeouts to a connection, which passes them with its host to a
 * request; each holds its own copy, so a parent may be closed first. WinHttpSendRequest opens an
 * Exchange and writes the request, WinHttpReceiveResponse reads the header and replaces the
 * exchange for each redirect, and the query and read calls then draw on that exchange's parser.
 * Failing calls leave their code in SetLastError. An HttpCancellation can end exchanges from
 * another thread.
 */
#include "win32/winhttp.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <netdb.h>

#include <algorithm>
#include <atomic>
#include <utility>
#include <condition_variable>
#include <thread>
#include <chrono>
#include <cstring>
#include <cwctype>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "win32/codepage.h"
#include "win32/tls_client_context.h"
#include "win32/error.h"
#include "win32/winsock.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// Hops 0 to 9 are followed in WinHttpReceiveResponse; a redirect met at hop 10 fails the request.
constexpr int kMaxRedirects = 10;
// 65536 bytes. A longer header ends the parse with an error of the HTTP category, which ErrorOf
// reports as ERROR_WINHTTP_INVALID_SERVER_RESPONSE.
constexpr std::uint32_t kHeaderLimit = 64 * 1024;

// Milliseconds per operation; 0 leaves it without a bound of its own. A secure exchange can use
// `connect` twice, for the TCP connect and again for the handshake, since each Run starts a new
// count.
struct Timeouts {
  int resolve = 0;  // WinHTTP's defaults: no bound on look-up, 60 s connect, 30 s send/receive
  int connect = 60000;
  int send = 30000;
  int receive = 30000;
};

enum class Kind { kSession, kConnection, kRequest };

// What an HINTERNET points to. Each derived constructor fixes `kind`, and Lookup relies on it to
// cast down, so a new type needs its own Kind. The destructor is virtual because
// WinHttpCloseHandle deletes through this type.
struct Handle {
  explicit Handle(Kind k) : kind(k) {}
  virtual ~Handle() = default;
  Kind kind;
  Timeouts timeouts;
  std::string agent;
};

struct Session : Handle {
  Session() : Handle(Kind::kSession) {}
};

struct Connection : Handle {
  Connection() : Handle(Kind::kConnection) {}
  std::string host;
  INTERNET_PORT port = 0;
};

using Clock = std::chrono::steady_clock;

// Set through ScopedHttpCancellation. An Exchange copies it when made, so a later change on the
// thread reaches only later exchanges.
thread_local std::shared_ptr<win32::HttpCancellation> tCancellation;

// One live exchange with one server: the socket, TLS state and response parser. It enlists with
// the cancellation of the thread that makes it; a cancel closes its socket from within its own
// event loop, so every wait of the exchange ends.
class Exchange {
 public:
  // If the cancellation has already happened, Enlist runs the callback at once; the flag is then
  // set before Open, and the first Run gives up.
  Exchange() : cancellation_(tCancellation) {
    if (cancellation_)
      enlisted_ = cancellation_->Enlist([this] {
        cancelled_ = true;
        // The callback may run on another thread, so it touches only the atomic flag and the
        // thread-safe post. The streams are left to the thread that runs the loop.
        asio::post(io_, [this] { CloseSocket(); });
      });
  }
  // Cancel runs its callbacks under the lock that Withdraw takes, so after this call no callback
  // can still use the object. The members are still alive at this point.
  ~Exchange() {
    if (cancellation_) cancellation_->Withdraw(enlisted_);
  }
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  bool secure = false;
  std::string host;
  INTERNET_PORT port = 0;
  std::string target;
  std::optional<Clock::time_point> deadline;  // of the whole exchange

  // The calls build on each other: Open makes the stream, Send writes to it, ReadHeader makes the
  // parser, and only then can ReadSomeBody and parser() be used. Each step returns 0 or an error
  // code.
  DWORD Open(const Timeouts& t);
  DWORD Send(const Timeouts& t, const http::request<http::empty_body>& request);
  DWORD ReadHeader(const Timeouts& t, std::uint64_t bodyLimit);
  // Reads more body; false with an error code when the body cannot be completed.
  DWORD ReadSomeBody(const Timeouts& t);
  http::response_parser<http::string_body>& parser() { return *parser_; }

 private:
  template <class Start>
  error_code Run(int timeoutMs, Start start);
  // The phase's bound cut to what is left of the deadline; -1 when nothing is left.
  int Bound(int phaseMs) const;
  // Open fills exactly one of tls_ and tcp_. Before that there is no stream to return, so Run must
  // not be called earlier.
  beast::tcp_stream& Lowest() { return tls_ ? beast::get_lowest_layer(*tls_) : *tcp_; }
  void CloseSocket() {
    if (tls_) beast::get_lowest_layer(*tls_).close();
    else if (tcp_) tcp_->close();
  }

  // Declared ahead of the streams so that it is destroyed after them; their sockets and timers
  // belong to it.
  asio::io_context io_;
  std::shared_ptr<asio::ssl::context> tlsContext_;  // the process's, for a secure exchange only
  std::optional<beast::tcp_stream> tcp_;
  std::optional<beast::ssl_stream<beast::tcp_stream>> tls_;
  // Holds bytes received but not yet parsed, such as the start of a body that came with the
  // header. All reads of the exchange must therefore share it.
  beast::flat_buffer buffer_;
  std::optional<http::response_parser<http::string_body>> parser_;
  std::shared_ptr<win32::HttpCancellation> cancellation_;
  int enlisted_ = 0;
  std::atomic<bool> cancelled_{false};
};

struct Request : Handle {
  Request() : Handle(Kind::kRequest) {}
  bool secure = false;
  std::string host;
  INTERNET_PORT port = 0;
  std::string verb;
  std::string object;
  bool refresh = false;
  std::vector<std::pair<std::string, std::string>> headers;
  // Null before the send and after a failed send, header read or redirect. The query and read
  // calls then answer ERROR_WINHTTP_INCORRECT_HANDLE_STATE.
  std::unique_ptr<Exchange> exchange;
  int exchangeTimeoutMs = 0;
  // Set once at the send and copied into every exchange, so all redirects share one total time.
  std::optional<Clock::time_point> deadline;
  std::uint64_t bodyLimit = std::numeric_limits<std::uint64_t>::max();
  // Stays set when the send fails: a request handle is good for one send.
  bool sent = false;
  bool received = false;
  size_t consumed = 0;  // body bytes handed out, at the front of the parser's body
};

// Guards the set, not the objects in it. Lookup returns its pointer after unlocking, so a handle
// must stay open while a call uses it.
std::mutex gHandlesLock;
std::unordered_set<Handle*> gHandles;

HINTERNET Register(std::unique_ptr<Handle> h) {
  std::lock_guard<std::mutex> lock(gHandlesLock);
  // Ownership passes to the set until WinHttpCloseHandle deletes the object. The value given out
  // is the Handle pointer, the type Lookup casts back to.
  Handle* raw = h.release();
  gHandles.insert(raw);
  return raw;
}

template <class T>
T* Lookup(HINTERNET handle, Kind kind) {
  std::lock_guard<std::mutex> lock(gHandlesLock);
  auto* h = static_cast<Handle*>(handle);
  // Until it is found in the set the pointer is only compared, so a closed or unknown handle is
  // refused without being read.
  if (handle == nullptr || gHandles.count(h) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (h->kind != kind) {
    SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  return static_cast<T*>(h);
}

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// Maps a library error to a WinHTTP code; `otherwise` is the phase's own answer for the rest. The
// single HTTP errors must be tested before the category at the end: body_limit and partial_message
// belong to it too and would come out as ERROR_WINHTTP_INVALID_SERVER_RESPONSE.
DWORD ErrorOf(const error_code& ec, DWORD otherwise) {
  if (ec == beast::error::timeout || ec == asio::error::timed_out) return ERROR_WINHTTP_TIMEOUT;
  if (ec == asio::error::operation_aborted) return ERROR_WINHTTP_OPERATION_CANCELLED;
  if (ec == http::error::body_limit) return ERROR_FILE_TOO_LARGE;
  if (ec == asio::error::connection_refused) return ERROR_WINHTTP_CANNOT_CONNECT;
  if (ec.category() == asio::error::get_ssl_category() || ec == asio::ssl::error::stream_truncated)
    return ERROR_WINHTTP_SECURE_FAILURE;
  if (ec == http::error::partial_message || ec == http::error::end_of_stream || ec == asio::error::eof ||
      ec == asio::error::connection_reset)
    return ERROR_WINHTTP_CONNECTION_ERROR;
  if (ec.category() == make_error_code(http::error::bad_version).category())
    return ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
  return otherwise;
}

// getaddrinfo on a thread of its own, waited for at most `timeoutMs` (0: no bound). A look-up
// that outlives the wait finishes in the background and frees its own result.
DWORD ResolveWithin(const std::string& host, INTERNET_PORT port, int timeoutMs, std::vector<tcp::endpoint>& out) {
  struct State {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    bool abandoned = false;
    int rc = 0;
    addrinfo* result = nullptr;
  };
  // Either the thread or the waiter may finish last, so both hold the state, and the thread has
  // its own copies of host and port.
  auto state = std::make_shared<State>();
  std::thread([state, host, port] {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* result = nullptr;
    int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &result);
    std::lock_guard<std::mutex> lock(state->lock);
    // Who frees the list is decided under the lock: the thread if the waiter has given up,
    // otherwise the waiter after reading it.
    if (state->abandoned) {
      if (result) ::freeaddrinfo(result);
      return;
    }
    state->rc = rc;
    state->result = result;
    state->finished = true;
    state->done.notify_one();
  }).detach();
  std::unique_lock<std::mutex> lock(state->lock);
  auto finished = [&] { return state->finished; };
  if (timeoutMs > 0) {
    // wait_for returns with the lock held, so the thread cannot slip in a result before
    // `abandoned` is set. The predicate also covers a look-up that finished before the wait began.
    if (!state->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), finished)) {
      state->abandoned = true;
      return ERROR_WINHTTP_TIMEOUT;
    }
  } else {
    state->done.wait(lock, finished);
  }
  for (addrinfo* a = state->result; a; a = a->ai_next) {
    // address_v4 takes its number in host order, hence ntohl; the IPv6 bytes are copied in network
    // order as they stand.
    if (a->ai_family == AF_INET)
      out.emplace_back(asio::ip::address_v4(ntohl(reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr)), port);
    else if (a->ai_family == AF_INET6) {
      asio::ip::address_v6::bytes_type bytes;
      std::memcpy(bytes.data(), &reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr, bytes.size());
      out.emplace_back(asio::ip::address_v6(bytes), port);
    }
  }
  if (state->result) ::freeaddrinfo(state->result);
  // A look-up that succeeds without any IPv4 or IPv6 address counts as unresolved.
  return state->rc != 0 || out.empty() ? ERROR_WINHTTP_NAME_NOT_RESOLVED : 0;
}

// With 12000 ms left, a phase of 30000 gives 12000, one of 5000 stays 5000, and an unbounded one
// (0) gives 12000. Less than a whole millisecond left is cut to 0 and reported as -1, because
// callers take 0 for no bound.
int Exchange::Bound(int phaseMs) const {
  if (!deadline) return phaseMs;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  if (left <= 0) return -1;
  return phaseMs > 0 ? static_cast<int>(std::min<long long>(phaseMs, left))
                     : static_cast<int>(std::min<long long>(left, std::numeric_limits<int>::max()));
}

// Turns one asynchronous operation into a blocking call: it sets the stream's expiry, lets `start`
// launch the operation and runs the event loop until nothing is pending.
template <class Start>
error_code Exchange::Run(int timeoutMs, Start start) {
  if (cancelled_) return asio::error::operation_aborted;
  const int bound = Bound(timeoutMs);
  if (bound < 0) return beast::error::timeout;
  error_code result = asio::error::would_block;
  // The expiry belongs to the stream and outlasts an operation, so each one sets it anew, if only
  // to lift the last.
  if (bound > 0) Lowest().expires_after(std::chrono::milliseconds(bound));
  else Lowest().expires_never();
  // The trailing pack swallows what operations add to the error, such as an endpoint or a byte
  // count. Capturing `result` by reference holds because io_.run() returns only after the handler
  // has run.
  start([&result](error_code ec, auto&&...) { result = ec; });
  // A loop that ran out of work counts as stopped; without the restart the next run() would return
  // at once.
  io_.restart();
  io_.run();
  // The closed socket ends the operation with an error of its own; the flag makes the answer a
  // cancellation whatever that error was.
  if (cancelled_) return asio::error::operation_aborted;
  return result;
}

DWORD Exchange::Open(const Timeouts& t) {
  tcp::resolver::results_type endpoints;
  error_code literal;
  // The brackets of an IPv6 literal come off for parsing only: [::1] is parsed as ::1, while
  // `host` keeps them.
  std::string bare =
      host.size() > 2 && host.front() == '[' && host.back() == ']' ? host.substr(1, host.size() - 2) : host;
  // `literal` receives the parse error, so !literal below means that the host is an address.
  auto address = asio::ip::make_address(bare, literal);
  if (win32::IsLoopbackName(host) || !literal) {
    // No look-up for loopback names (RFC 6761) and address literals.
    if (literal) address = asio::ip::address_v4::loopback();
    endpoints = tcp::resolver::results_type::create(tcp::endpoint(address, port), host, std::to_string(port));
  } else {
    std::vector<tcp::endpoint> found;
    const int bound = Bound(t.resolve);
    if (bound < 0) return ERROR_WINHTTP_TIMEOUT;
    if (DWORD e = ResolveWithin(host, port, bound, found)) return e;
    endpoints = tcp::resolver::results_type::create(found.begin(), found.end(), host, std::to_string(port));
  }

  if (secure) {
    tlsContext_ = win32::TlsClientContext();
    tls_.emplace(io_, *tlsContext_);
    // The host name check and the server name sent to the peer must both be set before the
    // handshake. A server with several names picks its certificate by the latter.
    tls_->set_verify_callback(asio::ssl::host_name_verification(host));
    if (!SSL_set_tlsext_host_name(tls_->native_handle(), host.c_str())) return ERROR_WINHTTP_SECURE_FAILURE;
  } else {
    tcp_.emplace(io_);
  }
  // One bound covers all endpoints, which are tried in turn until one connects.
  error_code ec = Run(t.connect, [&](auto handler) { Lowest().async_connect(endpoints, handler); });
  if (ec) return ErrorOf(ec, ERROR_WINHTTP_CANNOT_CONNECT);
  if (tls_) {
    ec = Run(t.connect, [&](auto handler) { tls_->async_handshake(asio::ssl::stream_base::client, handler); });
    if (ec) return ErrorOf(ec, ERROR_WINHTTP_SECURE_FAILURE);
  }
  return 0;
}

DWORD Exchange::Send(const Timeouts& t, const http::request<http::empty_body>& request) {
  // The operation refers to the caller's request; that holds because Run blocks until the write
  // has ended.
  error_code ec = Run(t.send, [&](auto handler) {
    if (tls_) http::async_write(*tls_, request, handler);
    else http::async_write(*tcp_, request, handler);
  });
  return ec ? ErrorOf(ec, ERROR_WINHTTP_CONNECTION_ERROR) : 0;
}

DWORD Exchange::ReadHeader(const Timeouts& t, std::uint64_t bodyLimit) {
  // Beast has a body limit of its own, so both limits are set before the first read. A
  // Content-Length above bodyLimit can fail here already, as ERROR_FILE_TOO_LARGE.
  parser_.emplace();
  parser_->header_limit(kHeaderLimit);
  parser_->body_limit(bodyLimit);
  error_code ec = Run(t.receive, [&](auto handler) {
    if (tls_) http::async_read_header(*tls_, buffer_, *parser_, handler);
    else http::async_read_header(*tcp_, buffer_, *parser_, handler);
  });
  return ec ? ErrorOf(ec, ERROR_WINHTTP_INVALID_SERVER_RESPONSE) : 0;
}

// The bytes received may be framing only and add nothing to the body, which is why the callers
// loop.
DWORD Exchange::ReadSomeBody(const Timeouts& t) {
  error_code ec = Run(t.receive, [&](auto handler) {
    if (tls_) http::async_read_some(*tls_, buffer_, *parser_, handler);
    else http::async_read_some(*tcp_, buffer_, *parser_, handler);
  });
  return ec ? ErrorOf(ec, ERROR_WINHTTP_CONNECTION_ERROR) : 0;
}

// The object as sent: UTF-8, spaces as %20; empty when it holds a control character.
std::optional<std::string> EncodeObject(LPCWSTR object) {
  // Null and empty both mean the root. As an example, "a b" becomes "/a%20b".
  std::string text = win32::WideToUtf8(object && *object ? object : L"/");
  std::string out;
  for (unsigned char c : text) {
    // A line break in the object would end the request line early, so such text is refused, not
    // escaped.
    if (c < 0x20 || c == 0x7f) return std::nullopt;
    if (c == ' ') out += "%20";
    else out += static_cast<char>(c);
  }
  // "*" alone is a valid target and gets no slash.
  if (out.empty() || (out[0] != '/' && out != "*")) out.insert(out.begin(), '/');
  return out;
}

// The port is left out only when it is the scheme's default: 80 stays away without TLS, but 443
// without TLS is written out.
std::string HostHeader(const Request& r) {
  bool defaultPort = (!r.secure && r.port == 80) || (r.secure && r.port == 443);
  return defaultPort ? r.host : r.host + ":" + std::to_string(r.port);
}

// Applies a Location to the request; false when it cannot be followed.
bool FollowLocation(Request& r, const std::string& location) {
  std::string loc = location;
  auto lower = [](std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  // Only the prefix is lower-cased for the comparison; the location keeps its case.
  if (lower(loc.substr(0, 7)) == "http://" || lower(loc.substr(0, 8)) == "https://") {
    URL_COMPONENTS uc;
    // A length of -1 with a null pointer makes WinHttpCrackUrl point into the string it is given.
    // `wide` must therefore outlive every use of uc's pointers.
    uc.dwHostNameLength = uc.dwUrlPathLength = uc.dwExtraInfoLength = uc.dwSchemeLength = static_cast<DWORD>(-1);
    std::wstring wide = win32::Utf8ToWide(loc);
    if (!WinHttpCrackUrl(wide.c_str(), 0, 0, &uc)) return false;
    bool secure = uc.nScheme == INTERNET_SCHEME_HTTPS;
    if (r.secure && !secure) return false;  // never from https to http
    r.secure = secure;
    r.host = win32::WideToUtf8(std::wstring(uc.lpszHostName, uc.dwHostNameLength));
    r.port = uc.nPort;
    std::wstring path(uc.lpszUrlPath, uc.dwUrlPathLength);
    path += std::wstring(uc.lpszExtraInfo, uc.dwExtraInfoLength);
    // With no path in the URL, EncodeObject supplies the slash: "?x=1" becomes "/?x=1".
    auto object = EncodeObject(path.c_str());
    if (!object) return false;
    r.object = *object;
  } else if (!loc.empty() && loc[0] == '/') {
    auto object = EncodeObject(win32::Utf8ToWide(loc).c_str());
    if (!object) return false;
    r.object = *object;
  } else {
    // The query goes first, since a slash inside it would mislead rfind. From "/a/b?x=/1" the base
    // is "/a/b", then "/a/", and the location "c" gives "/a/c".
    std::string base = r.object.substr(0, r.object.find('?'));
    base = base.substr(0, base.rfind('/') + 1);
    auto object = EncodeObject(win32::Utf8ToWide(base + loc).c_str());
    if (!object) return false;
    r.object = *object;
  }
  return true;
}

DWORD SendOnce(Request& r) {
  // Each send gets a new exchange, in keeping with the "close" sent below. The assignment destroys
  // the previous exchange and its parser, so nothing may still refer to the old response.
  r.exchange = std::make_unique<Exchange>();
  Exchange& ex = *r.exchange;
  ex.secure = r.secure;
  ex.host = r.host;
  ex.port = r.port;
  ex.deadline = r.deadline;
  if (DWORD e = ex.Open(r.timeouts)) return e;
  http::request<http::empty_body> request;
  request.method_string(r.verb);
  request.target(r.object);
  request.version(11);
  request.set(http::field::host, HostHeader(r));
  if (!r.agent.empty()) request.set(http::field::user_agent, r.agent);
  if (r.refresh) {
    request.set(http::field::pragma, "no-cache");
    request.set(http::field::cache_control, "no-cache");
  }
  request.set(http::field::connection, "close");
  // insert keeps fields of the same name, so a repeated header goes out as separate fields.
  for (const auto& [name, value] : r.headers) request.insert(name, value);
  return ex.Send(r.timeouts, request);
}

std::vector<std::pair<std::string, std::string>> SplitHeaders(const std::wstring& text) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t start = 0;
  while (start < text.size()) {
    // "A: 1\r\nB:2" gives the pairs A/1 and B/2. The last line needs no line end, and lines
    // without a name or a colon are dropped.
    size_t end = text.find(L"\r\n", start);
    std::wstring line = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    start = end == std::wstring::npos ? text.size() : end + 2;
    size_t colon = line.find(L':');
    if (colon == std::wstring::npos || colon == 0) continue;
    bool bad = false;
    // A lone CR or LF survives the split and would break up the header on the wire, so it costs
    // the whole line. Tabs are allowed.
    for (wchar_t c : line) bad |= (c < 0x20 && c != L'\t') || c == 0x7f;
    if (bad) continue;
    std::wstring value = line.substr(colon + 1);
    size_t first = value.find_first_not_of(L" \t");
    value = first == std::wstring::npos ? std::wstring() : value.substr(first);
    out.emplace_back(win32::WideToUtf8(line.substr(0, colon)), win32::WideToUtf8(value));
  }
  return out;
}

// Lengths are in bytes. On failure the length includes the terminator, on success it does not:
// with a four-byte wchar_t, "OK" needs 12 and reports 8. The caller must have checked bufferLength
// for null.
BOOL CopyText(const std::string& utf8, LPVOID buffer, LPDWORD bufferLength) {
  std::wstring text = win32::Utf8ToWide(utf8);
  DWORD needed = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  if (buffer == nullptr || *bufferLength < needed) {
    *bufferLength = needed;
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(buffer, text.c_str(), needed);
  *bufferLength = needed - sizeof(wchar_t);
  return TRUE;
}

}  // namespace

HINTERNET WinHttpOpen(LPCWSTR agent, DWORD, LPCWSTR, LPCWSTR, DWORD) {
  auto s = std::make_unique<Session>();
  s->agent = win32::WideToUtf8(agent ? agent : L"");
  return Register(std::move(s));
}

BOOL WinHttpSetTimeouts(HINTERNET handle, int resolveMs, int connectMs, int sendMs, int receiveMs) {
  // Both -1 and 0 mean no bound; only 0 is stored, because Bound uses -1 for an expired deadline.
  if (resolveMs < -1 || connectMs < -1 || sendMs < -1 || receiveMs < -1) return Fail(ERROR_INVALID_PARAMETER);
  Handle* h = nullptr;
  {
    std::lock_guard<std::mutex> lock(gHandlesLock);
    if (handle && gHandles.count(static_cast<Handle*>(handle))) h = static_cast<Handle*>(handle);
  }
  if (h == nullptr) return Fail(ERROR_INVALID_HANDLE);
  auto bound = [](int v) { return v == -1 ? 0 : v; };
  h->timeouts = Timeouts{bound(resolveMs), bound(connectMs), bound(sendMs), bound(receiveMs)};
  return TRUE;
}

HINTERNET WinHttpConnect(HINTERNET session, LPCWSTR server, INTERNET_PORT port, DWORD) {
  auto* s = Lookup<Session>(session, Kind::kSession);
  if (s == nullptr) return nullptr;
  if (server == nullptr || *server == L'\0') {
    SetLastError(ERROR_WINHTTP_INVALID_URL);
    return nullptr;
  }
  auto c = std::make_unique<Connection>();
  // Copied now, so changing the session's timeouts later leaves this connection as it is.
  c->agent = s->agent;
  c->timeouts = s->timeouts;
  c->host = win32::WideToUtf8(server);
  // The name goes into the look-up and the Host header, where a space, slash or control character
  // would change the meaning.
  for (char ch : c->host)
    if (static_cast<unsigned char>(ch) <= 0x20 || ch == '/' || ch == 0x7f) {
      SetLastError(ERROR_WINHTTP_INVALID_URL);
      return nullptr;
    }
  c->port = port;
  return Register(std::move(c));
}

HINTERNET WinHttpOpenRequest(HINTERNET connection, LPCWSTR verb, LPCWSTR object, LPCWSTR, LPCWSTR referrer, LPCWSTR*,
                             DWORD flags) {
  auto* c = Lookup<Connection>(connection, Kind::kConnection);
  if (c == nullptr) return nullptr;
  auto encoded = EncodeObject(object);
  if (!encoded) {
    SetLastError(ERROR_WINHTTP_INVALID_URL);
    return nullptr;
  }
  auto r = std::make_unique<Request>();
  r->agent = c->agent;
  r->timeouts = c->timeouts;
  r->host = c->host;
  r->secure = (flags & WINHTTP_FLAG_SECURE) != 0;
  // INTERNET_DEFAULT_PORT is settled only here, since the secure flag belongs to the request and
  // not to the connection.
  r->port = c->port != INTERNET_DEFAULT_PORT ? c->port : (r->secure ? 443 : 80);
  r->verb = verb && *verb ? win32::WideToUtf8(verb) : "GET";
  r->object = *encoded;
  r->refresh = (flags & WINHTTP_FLAG_REFRESH) != 0;
  if (referrer && *referrer) r->headers.emplace_back("Referer", win32::WideToUtf8(referrer));
  return Register(std::move(r));
}

BOOL WinHttpAddRequestHeaders(HINTERNET request, LPCWSTR headers, DWORD length, DWORD modifiers) {
  auto* r = Lookup<Request>(request, Kind::kRequest);
  if (r == nullptr) return FALSE;
  if (headers == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // -1 stands for null-terminated text; any other length is taken as exactly that many characters.
  std::wstring text = length == static_cast<DWORD>(-1) ? std::wstring(headers) : std::wstring(headers, length);
  for (auto& header : SplitHeaders(text)) {
    // Every stored header of that name goes before the new one is added. If one call with this
    // flag names a header twice, the last value remains.
    if (modifiers & WINHTTP_ADDREQ_FLAG_REPLACE) {
      auto same = [&](const auto& h) { return beast::iequals(h.first, header.first); };
      r->headers.erase(std::remove_if(r->headers.begin(), r->headers.end(), same), r->headers.end());
    }
    r->headers.push_back(std::move(header));
  }
  return TRUE;
}

BOOL WinHttpSendRequest(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID, DWORD, DWORD, DWORD_PTR) {
  auto* r = Lookup<Request>(request, Kind::kRequest);
  if (r == nullptr) return FALSE;
  if (r->sent) return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  if (headers && !WinHttpAddRequestHeaders(request, headers, headersLength, WINHTTP_ADDREQ_FLAG_ADD)) return FALSE;
  r->sent = true;
  // The total time starts here, so WinHttpSetExchangeTimeout works only before the send. Zero
  // leaves no deadline.
  if (r->exchangeTimeoutMs > 0) r->deadline = Clock::now() + std::chrono::milliseconds(r->exchangeTimeoutMs);
  if (DWORD e = SendOnce(*r)) {
    r->exchange.reset();
    return Fail(e);
  }
  return TRUE;
}

BOOL WinHttpReceiveResponse(HINTERNET request, LPVOID) {
  auto* r = Lookup<Request>(request, Kind::kRequest);
  if (r == nullptr) return FALSE;
  if (!r->sent || !r->exchange || r->received) return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  // Each round reads one response header. A redirect sends the request again and goes round;
  // anything else ends the loop with its body still to be read.
  for (int hop = 0;; ++hop) {
    if (DWORD e = r->exchange->ReadHeader(r->timeouts, r->bodyLimit)) {
      r->exchange.reset();
      return Fail(e);
    }
    auto& response = r->exchange->parser().get();
    unsigned status = response.result_int();
    bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    auto location = response.find(http::field::location);
    // A redirect status without a Location is handed to the caller as an ordinary response.
    if (!redirect || location == response.end()) break;
    // `location` points into the current parser, so its text is copied before SendOnce destroys
    // that parser.
    if (hop >= kMaxRedirects || !FollowLocation(*r, std::string(location->value()))) {
      r->exchange.reset();
      return Fail(ERROR_WINHTTP_REDIRECT_FAILED);
    }
    // 303 asks for the result to be fetched with GET; the other redirects repeat the verb.
    if (status == 303) r->verb = "GET";
    if (DWORD e = SendOnce(*r)) {
      r->exchange.reset();
      return Fail(e);
    }
  }
  r->received = true;
  return TRUE;
}

BOOL WinHttpQueryHeaders(HINTERNET request, DWORD infoLevel, LPCWSTR name, LPVOID buffer, LPDWORD bufferLength,
                         LPDWORD) {
  auto* r = Lookup<Request>(request, Kind::kRequest);
  if (r == nullptr) return FALSE;
  if (!r->received || !r->exchange) return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  if (bufferLength == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  const auto& response = r->exchange->parser().get();
  bool number = (infoLevel & WINHTTP_QUERY_FLAG_NUMBER) != 0;
  // The low 16 bits choose the item, and flags such as the number flag lie above them.
  DWORD level = infoLevel & 0xffffu;
  std::string text;
  switch (level) {
    case WINHTTP_QUERY_STATUS_CODE: text = std::to_string(response.result_int()); break;
    case WINHTTP_QUERY_STATUS_TEXT: text = std::string(response.reason()); break;
    case WINHTTP_QUERY_CONTENT_LENGTH:
    case WINHTTP_QUERY_CONTENT_TYPE:
    case WINHTTP_QUERY_CUSTOM: {
      std::string field = level == WINHTTP_QUERY_CONTENT_LENGTH ? "Content-Length"
                          : level == WINHTTP_QUERY_CONTENT_TYPE ? "Content-Type"
                                                                : win32::WideToUtf8(name ? name : L"");
      auto it = response.find(field);
      if (field.empty() || it == response.end()) return Fail(ERROR_WINHTTP_HEADER_NOT_FOUND);
      text = std::string(it->value());
      break;
    }
    case WINHTTP_QUERY_RAW_HEADERS_CRLF: {
      // Beast keeps the version as a two-digit number: 11 gives "HTTP/1.1".
      text = "HTTP/" + std::to_string(response.version() / 10) + "." + std::to_string(response.version() % 10) + " " +
             std::to_string(response.result_int()) + " " + std::string(response.reason()) + "\r\n";
      for (const auto& f : response) text += std::string(f.name_string()) + ": " + std::string(f.value()) + "\r\n";
      text += "\r\n";
      break;
    }
    default: return Fail(ERROR_NOT_SUPPORTED);
  }
  if (number) {
    if (buffer == nullptr || *bufferLength < sizeof(DWORD)) {
      *bufferLength = sizeof(DWORD);
      return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    DWORD value = 0;
    // Any item can be asked for as a number as long as its text is all digits: "200" runs through
    // 2, 20 and 200, while a content type fails with ERROR_INVALID_DATA.
    for (char c : text) {
      if (c < '0' || c > '9') return Fail(ERROR_INVALID_DATA);
      value = value * 10 + static_cast<DWORD>(c - '0');
    }
    std::memcpy(buffer, &value, sizeof value);
    *bufferLength = sizeof value;
    return TRUE;
  }
  return CopyText(text, buffer, bufferLength);
}

BOOL WinHttpQueryDataAvailable(HINTERNET request, LPDWORD available) {
  auto* r = Lookup<Request>(request, Kind::kRequest);
  if (r == nullptr) return FALSE;
  if (!r->received || !r->exchange) return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  auto& parser = r->exchange->parser();
  auto& body = parser.get().body();
  // Reads only when everything received has been handed out, so bytes already held are reported
  // without a wait. A result of 0 thus means the end of the body.
  while (body.size() == r->consumed && !parser.is_done()) {
    if (DWORD e = r->exchange->ReadSomeBody(r->timeouts)) return Fail(e);
  }
  // Reports at most 1048576 bytes at a time; the rest shows up in later calls.
  DWORD n = static_cast<DWORD>(std::min<size_t>(body.size() - r->consumed, 1u << 20));
  if (available) *available = n;
  return TRUE;
}

BOOL WinHttpReadData(HINTERNET request, LPVOID buffer, DWORD toRead, LPDWORD read) {
  auto* r = Lookup<Request>(request, Kind::kRequest);
  if (r == nullptr) return FALSE;
  if (!r->received || !r->exchange) return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  if (buffer == nullptr && toRead > 0) return Fail(ERROR_INVALID_PARAMETER);
  auto& parser = r->exchange->parser();
  auto& body = parser.get().body();
  // Zero bytes read means the end of the body: a receive that only brought framing (a chunk
  // header) is followed by another.
  while (body.size() == r->consumed && !parser.is_done() && toRead > 0) {
    if (DWORD e = r->exchange->ReadSomeBody(r->timeouts)) return Fail(e);
  }
  // Hands out what is held without waiting to fill the buffer: with 1500 bytes held, 500 consumed
  // and 4096 asked for, it copies 1000. Callers repeat until they get 0.
  size_t n = std::min<size_t>(toRead, body.size() - r->consumed);
  if (n) std::memcpy(buffer, body.data() + r->consumed, n);
  r->consumed += n;
  if (r->consumed > (1u << 20)) {  // keep the held body small while streaming
    // erase moves the remaining bytes to the front, so it waits for more than 1 MiB of consumed
    // data instead of running on every read. `consumed` must return to 0 with it.
    body.erase(0, r->consumed);
    r->consumed = 0;
  }
  if (read) *read = static_cast<DWORD>(n);
  return TRUE;
}

BOOL WinHttpCloseHandle(HINTERNET handle) {
  Handle* h = nullptr;
  {
    std::lock_guard<std::mutex> lock(gHandlesLock);
    auto it = gHandles.find(static_cast<Handle*>(handle));
    if (handle == nullptr || it == gHandles.end()) return Fail(ERROR_INVALID_HANDLE);
    h = *it;
    // Taken out under the lock, so of two closes of one handle only one gets to delete it.
    gHandles.erase(it);
  }
  // Deleted outside the lock, as a request's exchange may wait here for a running cancel.
  delete h;
  return TRUE;
}

BOOL WinHttpCrackUrl(LPCWSTR url, DWORD urlLength, DWORD, LPURL_COMPONENTS uc) {
  if (url == nullptr || uc == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // A length of 0 stands for null-terminated text.
  size_t length = urlLength ? urlLength : std::wcslen(url);
  std::wstring_view text(url, length);
  size_t schemeEnd = text.find(L"://");
  if (schemeEnd == std::wstring_view::npos || schemeEnd == 0) return Fail(ERROR_WINHTTP_UNRECOGNIZED_SCHEME);
  std::wstring scheme(text.substr(0, schemeEnd));
  for (auto& c : scheme) c = static_cast<wchar_t>(std::towlower(c));
  INTERNET_SCHEME kind;
  INTERNET_PORT port;
  if (scheme == L"http") {
    kind = INTERNET_SCHEME_HTTP;
    port = 80;
  } else if (scheme == L"https") {
    kind = INTERNET_SCHEME_HTTPS;
    port = 443;
  } else {
    return Fail(ERROR_WINHTTP_UNRECOGNIZED_SCHEME);
  }
  size_t hostStart = schemeEnd + 3;
  // The host ends at the first of these marks, so a query may follow it directly; the path is then
  // empty.
  size_t pathStart = text.find_first_of(L"/?#", hostStart);
  if (pathStart == std::wstring_view::npos) pathStart = length;
  std::wstring_view authority = text.substr(hostStart, pathStart - hostStart);
  // The last @ ends the user part, so an earlier one counts as part of the name or password.
  size_t at = authority.rfind(L'@');
  size_t userStart = hostStart, userLength = 0, passStart = hostStart, passLength = 0;
  if (at != std::wstring_view::npos) {
    std::wstring_view user = authority.substr(0, at);
    size_t colon = user.find(L':');
    userLength = colon == std::wstring_view::npos ? user.size() : colon;
    if (colon != std::wstring_view::npos) {
      passStart = hostStart + colon + 1;
      passLength = user.size() - colon - 1;
    }
    hostStart += at + 1;
    authority = text.substr(hostStart, pathStart - hostStart);
  }
  size_t hostLength = authority.size();
  size_t colon = authority.rfind(L':');
  // A colon with a ] after it lies inside an IPv6 literal and marks no port. "[::1]" keeps the
  // default port, while "[::1]:8080" gives 8080 and the host "[::1]" with its brackets.
  if (colon != std::wstring_view::npos && authority.find(L']', colon) == std::wstring_view::npos) {
    hostLength = colon;
    unsigned long value = 0;
    std::wstring_view digits = authority.substr(colon + 1);
    if (digits.empty()) return Fail(ERROR_WINHTTP_INVALID_URL);
    for (wchar_t c : digits) {
      // Testing the value before each multiplication stops it from growing without limit on a long
      // run of digits; the test after the loop catches the last digit.
      if (c < L'0' || c > L'9' || value > 65535) return Fail(ERROR_WINHTTP_INVALID_URL);
      value = value * 10 + static_cast<unsigned long>(c - L'0');
    }
    if (value == 0 || value > 65535) return Fail(ERROR_WINHTTP_INVALID_URL);
    port = static_cast<INTERNET_PORT>(value);
  }
  if (hostLength == 0) return Fail(ERROR_WINHTTP_INVALID_URL);
  size_t extraStart = text.find_first_of(L"?#", pathStart);
  if (extraStart == std::wstring_view::npos) extraStart = length;

  // Serves one component in one of three ways: skipped, pointed at inside the caller's URL without
  // a terminator, or copied with one. A buffer must hold count + 1 characters; if it is too short,
  // its length field receives that size.
  auto set = [&](LPWSTR& ptr, DWORD& len, size_t start, size_t count) -> bool {
    if (len == 0 && ptr == nullptr) return true;  // not asked for
    if (ptr == nullptr) {                         // point into the URL
      ptr = const_cast<LPWSTR>(url + start);
      len = static_cast<DWORD>(count);
      return true;
    }
    if (len <= count) {
      len = static_cast<DWORD>(count + 1);
      return false;
    }
    std::wmemcpy(ptr, url + start, count);
    ptr[count] = L'\0';
    len = static_cast<DWORD>(count);
    return true;
  };
  bool ok = set(uc->lpszScheme, uc->dwSchemeLength, 0, schemeEnd);
  // &= does not short-circuit, so one call reports the needed size of every short buffer.
  ok &= set(uc->lpszHostName, uc->dwHostNameLength, hostStart, hostLength);
  ok &= set(uc->lpszUserName, uc->dwUserNameLength, userStart, userLength);
  ok &= set(uc->lpszPassword, uc->dwPasswordLength, passStart, passLength);
  ok &= set(uc->lpszUrlPath, uc->dwUrlPathLength, pathStart, extraStart - pathStart);
  ok &= set(uc->lpszExtraInfo, uc->dwExtraInfoLength, extraStart, length - extraStart);
  if (!ok) return Fail(ERROR_INSUFFICIENT_BUFFER);
  uc->nScheme = kind;
  uc->nPort = port;
  return TRUE;
}

namespace win32 {

BOOL WinHttpSetExchangeTimeout(HINTERNET request, int totalMs) {
  auto* r = Lookup<Request>(request, Kind::kRequest);
  if (r == nullptr) return FALSE;
  if (totalMs < 0) return Fail(ERROR_INVALID_PARAMETER);
  r->exchangeTimeoutMs = totalMs;
  return TRUE;
}

BOOL WinHttpSetBodyLimit(HINTERNET request, std::uint64_t maxBytes) {
  auto* r = Lookup<Request>(request, Kind::kRequest);
  if (r == nullptr) return FALSE;
  // Handed to the parser for each header read, so it must be set before WinHttpReceiveResponse.
  r->bodyLimit = maxBytes;
  return TRUE;
}

void HttpCancellation::Cancel() {
  std::lock_guard<std::mutex> lock(lock_);
  // Cancelling is final and runs each callback once; later calls do nothing.
  if (cancelled_) return;
  cancelled_ = true;
  // Under the lock: an exchange that withdraws waits until its cancel has run.
  for (auto& [id, cancel] : enlisted_) cancel();
  enlisted_.clear();
}

bool HttpCancellation::IsCancelled() const {
  std::lock_guard<std::mutex> lock(lock_);
  return cancelled_;
}

// After a cancel the callback runs at once and is not stored, so late arrivals are cancelled too.
// Callbacks run with lock_ held and must not call back into this object.
int HttpCancellation::Enlist(std::function<void()> cancel) {
  std::lock_guard<std::mutex> lock(lock_);
  const int id = ++nextId_;
  if (cancelled_) cancel();
  else enlisted_.emplace(id, std::move(cancel));
  return id;
}

// An id that is no longer listed, because its cancel has run, is ignored.
void HttpCancellation::Withdraw(int id) {
  std::lock_guard<std::mutex> lock(lock_);
  enlisted_.erase(id);
}

// Keeps the thread's former cancellation for the destructor to put back. Scopes can nest, but must
// end in reverse order on the thread that opened them.
ScopedHttpCancellation::ScopedHttpCancellation(std::shared_ptr<HttpCancellation> cancellation)
    : previous_(std::exchange(tCancellation, std::move(cancellation))) {}

ScopedHttpCancellation::~ScopedHttpCancellation() { tCancellation = std::move(previous_); }

std::shared_ptr<HttpCancellation> CurrentHttpCancellation() { return tCancellation; }

}  // namespace win32
