#include "tools/devserver/oss/oss_listener.h"

#include "tools/devserver/deadline_stream.h"
#include "tools/devserver/oss/store_crypto.h"
#include "tools/devserver/oss/store_exchange.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <sys/socket.h>

namespace devserver::oss {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {
// A kept-open connection may wait this long for its next request.
constexpr std::chrono::hours kIdleLimit{1};
constexpr std::chrono::minutes kBodyTimeout{5};
}  // namespace

struct Listener::Acceptor {
  asio::io_context context;
  tcp::acceptor acceptor{context};
};

struct Listener::Connection {
  explicit Connection(tcp::socket s) : socket(std::move(s)), fd(socket.native_handle()) {}
  tcp::socket socket;  // used by the connection's own thread only
  const int fd;        // for waking that thread from Stop()
  std::mutex closing;  // guards `closed` against a wake-up on a descriptor already closed
  bool closed = false;
  std::thread thread;
  std::atomic<bool> finished{false};

  void Wake() {
    std::lock_guard lock(closing);
    if (!closed) ::shutdown(fd, SHUT_RDWR);
  }
  void Close() {
    std::lock_guard lock(closing);
    boost::system::error_code ignored;
    socket.close(ignored);
    closed = true;
  }
};

Listener::Listener(ObjectStore& store) : store_(store), acceptor_(std::make_unique<Acceptor>()) {
  tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
  acceptor_->acceptor.open(endpoint.protocol());
  acceptor_->acceptor.set_option(tcp::acceptor::reuse_address(true));
  acceptor_->acceptor.bind(endpoint);
  acceptor_->acceptor.listen(asio::socket_base::max_listen_connections);
  port_ = acceptor_->acceptor.local_endpoint().port();
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

Listener::~Listener() { Stop(); }

void Listener::Stop() {
  if (stopping_.exchange(true)) return;
  // shutdown() wakes the blocking accept and reads on Linux without touching the objects
  // from two threads at once.
  ::shutdown(acceptor_->acceptor.native_handle(), SHUT_RDWR);
  if (acceptThread_.joinable()) acceptThread_.join();
  std::list<std::shared_ptr<Connection>> connections;
  {
    std::lock_guard lock(mutex_);
    connections.swap(live_);
  }
  for (auto& connection : connections) connection->Wake();
  for (auto& connection : connections) {
    if (connection->thread.joinable()) connection->thread.join();
  }
}

void Listener::ReapFinished() {
  std::list<std::shared_ptr<Connection>> done;
  {
    std::lock_guard lock(mutex_);
    for (auto it = live_.begin(); it != live_.end();) {
      if ((*it)->finished.load()) {
        done.push_back(*it);
        it = live_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& connection : done) connection->thread.join();
}

void Listener::AcceptLoop() {
  while (!stopping_.load()) {
    beast::error_code error;
    tcp::socket socket(acceptor_->context);
    acceptor_->acceptor.accept(socket, error);
    if (error) {
      if (stopping_.load()) return;
      continue;
    }
    // A reply goes out in several writes (head, then the body from its file): without this the
    // last one waits for the client's delayed acknowledgement, 40 ms on a kept-alive connection.
    socket.set_option(tcp::no_delay(true), error);
    ++connections_;
    ReapFinished();
    auto connection = std::make_shared<Connection>(std::move(socket));
    std::lock_guard lock(mutex_);
    if (stopping_.load()) return;
    live_.push_back(connection);
    connection->thread = std::thread([this, connection] {
      Serve(connection);
      connection->finished.store(true);
    });
  }
}

void Listener::Serve(const std::shared_ptr<Connection>& connection) {
  tcp::socket& socket = connection->socket;
  beast::flat_buffer buffer;
  while (!stopping_.load()) {
    beast::error_code error;
    HeadParser head;
    PrepareHeadParser(head);
    DeadlineStream headStream(socket, std::chrono::steady_clock::now() + kIdleLimit);
    http::read_header(headStream, buffer, head, error);
    if (error) return;
    auto host = head.get().find(http::field::host);
    const std::string bucket = BucketFromHost(host == head.get().end() ? std::string_view() : Sv(host->value()));
    switch (ExchangeWithStore(store_, bucket, head, socket, buffer, kBodyTimeout)) {
      case ExchangeEnd::kKeepOpen: continue;
      case ExchangeEnd::kReset: {
        // An abortive close: the client sees a reset instead of an answer.
        ::linger hard{1, 0};
        ::setsockopt(connection->fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        connection->Close();
        return;
      }
      case ExchangeEnd::kStall: {
        // Answer nothing; wait for the client to give up (or the listener to stop).
        char sink[4096];
        while (!error) socket.read_some(asio::buffer(sink), error);
        return;
      }
      case ExchangeEnd::kClose: socket.shutdown(tcp::socket::shutdown_both, error); return;
    }
  }
}

}  // namespace devserver::oss
