/*
 * Two small loopback servers that give an HTTP client exact replies and exact failures.
 * ScriptedServer takes one connection, records its request and sends a fixed reply or stays
 * silent; ConversationServer takes many connections and lets a script decide, request by request,
 * whether to answer or hang up. Both block in their own threads, so their destructors shut the
 * sockets down to wake those threads before joining them. A mutex guards what the threads share
 * with the destructor.
 */
#include "tests/cloud/scripted_server.h"

#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>

#include <cctype>
#include <cstdlib>

#include <sys/socket.h>

namespace cloudtest {
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// The Content-Length a request header announces, 0 without one.
size_t AnnouncedBodyLength(std::string header) {
  // Header names are case-insensitive, so the copy is lowered before the search.
  for (char& c : header) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto at = header.find("\r\ncontent-length:");
  // 17 is the length of the search text, line break and colon included. strtoul skips the blanks
  // after it and stops at the line's end.
  return at == std::string::npos ? 0 : std::strtoul(header.c_str() + at + 17, nullptr, 10);
}

}  // namespace

// Port 0 lets the system choose a free port, which is read back once the acceptor is bound. The
// thread starts last, when the members it uses are set.
ScriptedServer::ScriptedServer(std::string reply, After after, bool silent)
    : acceptor_(context_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)),
      reply_(std::move(reply)),
      after_(after),
      silent_(silent) {
  port_ = acceptor_.local_endpoint().port();
  thread_ = std::thread([this] { Serve(); });
}

ScriptedServer::~ScriptedServer() {
  ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
  {
    std::lock_guard lock(mutex_);
    // Set under the lock that Serve takes before publishing its socket: either Serve sees the flag
    // and leaves, or the socket is already known here and gets shut down.
    stopping_ = true;
    if (connection_ >= 0) ::shutdown(connection_, SHUT_RDWR);
  }
  thread_.join();
}

// `request_` is written before `done_` is set and not touched afterwards, so it can be read
// without the lock once the flag is true.
std::string ScriptedServer::Request() const { return done_.load() ? request_ : std::string(); }

void ScriptedServer::Serve() {
  boost::system::error_code error;
  tcp::socket socket_(context_);
  acceptor_.accept(socket_, error);
  if (error) return;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    connection_ = socket_.native_handle();
  }
  // Runs on every way out of Serve. The number is withdrawn and the socket closed under one lock,
  // so the destructor cannot shut down a descriptor that has since been given to something else.
  struct Forget {
    ScriptedServer* server;
    tcp::socket& socket;
    ~Forget() {
      std::lock_guard lock(server->mutex_);
      server->connection_ = -1;
      boost::system::error_code ignored;
      socket.close(ignored);
    }
  } forget{this, socket_};
  std::string received;
  const size_t headerLength = asio::read_until(socket_, asio::dynamic_buffer(received), "\r\n\r\n", error);
  if (!error) {
    // read_until may already have taken part of the body. With a 100-byte header, a 20-byte body
    // and 110 bytes received, 10 are still to be read.
    const size_t wanted = headerLength + AnnouncedBodyLength(received.substr(0, headerLength));
    if (received.size() < wanted) {
      asio::read(socket_, asio::dynamic_buffer(received), asio::transfer_exactly(wanted - received.size()), error);
    }
  }
  request_ = received;
  done_.store(true);
  if (!silent_ && !error) {
    asio::write(socket_, asio::buffer(reply_), error);
    if (after_ == After::kClose) {
      socket_.shutdown(tcp::socket::shutdown_both, error);
      return;
    }
  }
  char sink[1024];
  while (!error) socket_.read_some(asio::buffer(sink), error);  // until the client closes
}

ConversationServer::ConversationServer(std::vector<Step> script)
    : acceptor_(context_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)), script_(std::move(script)) {
  port_ = acceptor_.local_endpoint().port();
  acceptThread_ = std::thread([this] { Accept(); });
}

// The accept thread is joined first, so the list of connections no longer grows. The connection
// threads are joined outside the lock because Serve takes the same mutex and could otherwise never
// finish.
ConversationServer::~ConversationServer() {
  ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
  acceptThread_.join();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (Connection& c : connections_) ::shutdown(c.socket.native_handle(), SHUT_RDWR);
  }
  for (Connection& c : connections_) c.thread.join();  // no thread is added any more
}

std::vector<ConversationServer::Seen> ConversationServer::Requests() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

void ConversationServer::Accept() {
  for (int number = 1;; ++number) {
    tcp::socket socket(context_);
    boost::system::error_code error;
    acceptor_.accept(socket, error);
    if (error) return;
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    // The thread keeps a reference to this element, so the container must not move its elements
    // when another is added.
    Connection& c = connections_.emplace_back(Connection{std::move(socket), number, {}});
    c.thread = std::thread([this, &c] { Serve(c); });
  }
}

void ConversationServer::Serve(Connection& c) {
  std::string received;
  boost::system::error_code error;
  for (;;) {
    const size_t headerLength = asio::read_until(c.socket, asio::dynamic_buffer(received), "\r\n\r\n", error);
    if (error) return;
    const size_t bodyLength = AnnouncedBodyLength(received.substr(0, headerLength));
    if (received.size() < headerLength + bodyLength) {
      asio::read(c.socket, asio::dynamic_buffer(received),
                 asio::transfer_exactly(headerLength + bodyLength - received.size()), error);
      if (error) return;
    }
    // Holds for requests beyond the end of the script: they are recorded, then the connection is
    // closed without an answer.
    Step step = Step::kCloseUnanswered;
    int count = 0;
    {
      std::lock_guard lock(mutex_);
      seen_.push_back(
          Seen{c.number, received.substr(0, received.find("\r\n")), received.substr(headerLength, bodyLength)});
      // Counted over all connections under the lock, so the script follows the order of arrival:
      // the third request takes script_[2] and, if answered, gets "reply 3", whichever connection
      // it came on.
      count = static_cast<int>(seen_.size());
      if (static_cast<size_t>(count) <= script_.size()) step = script_[count - 1];
    }
    // Removes this request alone; bytes of a following one that were read along with it stay for
    // the next round.
    received.erase(0, headerLength + bodyLength);
    if (step == Step::kCloseUnanswered) {
      c.socket.shutdown(tcp::socket::shutdown_both, error);
      return;
    }
    const std::string body = "reply " + std::to_string(count);
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    asio::write(c.socket, asio::buffer(reply), error);
    if (error) return;
  }
}

}  // namespace cloudtest
