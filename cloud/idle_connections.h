// Plain-HTTP connections left open after a complete reply, kept for the next request to the same
// host and port: the pages of a listing follow one another over one connection instead of
// paying a connect (and the server a new connection) each.
//
// One set per I/O service, made on first use and owned by the service (an Asio service object):
// its connections are closed when the service shuts down, and each is closed after kIdleLimit
// without use, so no connection stays open on the server's side for long. Thread-safe.
#pragma once

#include <boost/asio/execution_context.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>

namespace cloud {

class IdleConnections : public boost::asio::execution_context::service {
 public:
  using Socket = boost::asio::ip::tcp::socket;

  // Below the keep-alive time of common servers (5 seconds and more), so a connection is rarely
  // closed by the server while it waits here.
  static constexpr std::chrono::seconds kIdleLimit{4};
  // Connections kept per host and port; more are closed.
  static constexpr size_t kMaxPerEndpoint = 8;

  static boost::asio::execution_context::id id;
  explicit IdleConnections(boost::asio::io_context& service);

  // The set of `service`.
  static IdleConnections& Of(boost::asio::io_context& service);

  // The connection to `endpoint` ("host:port") that was given back last and is still open; the
  // caller owns it from here on. Connections found closed by the server on the way are dropped.
  std::optional<Socket> Take(const std::string& endpoint);
  // Keeps an open connection to `endpoint` with nothing unread and no operation pending.
  void Give(const std::string& endpoint, Socket socket);

 private:
  struct Entry {
    std::string endpoint;
    Socket socket;
    std::chrono::steady_clock::time_point closesAt;
  };

  void shutdown() override;
  // Closes the connections whose time is up and waits for the next one's; under mutex_.
  void SweepLocked();
  void OnSweep(const boost::system::error_code& error);

  std::mutex mutex_;
  std::list<Entry> entries_;  // oldest first
  boost::asio::steady_timer sweep_;
  bool sweepPending_ = false;
  bool shutDown_ = false;
};

}  // namespace cloud
