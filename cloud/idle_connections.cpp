#include "cloud/idle_connections.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace cloud {
namespace {

// Open, and nothing waiting to be read: a server that closed the connection (or wrote to it
// unasked, such as a time-out reply) has made it unusable.
bool StillOpen(IdleConnections::Socket& socket) {
  char byte = 0;
  const ssize_t peeked = ::recv(socket.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

void Close(IdleConnections::Socket& socket) {
  boost::system::error_code ignored;
  socket.close(ignored);
}

}  // namespace

boost::asio::execution_context::id IdleConnections::id;

IdleConnections::IdleConnections(boost::asio::io_context& service)
    : boost::asio::execution_context::service(service), sweep_(service) {}

IdleConnections& IdleConnections::Of(boost::asio::io_context& service) {
  return boost::asio::use_service<IdleConnections>(service);
}

std::optional<IdleConnections::Socket> IdleConnections::Take(const std::string& endpoint) {
  std::lock_guard lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  for (auto it = entries_.rbegin(); it != entries_.rend();) {
    if (it->endpoint != endpoint) {
      ++it;
      continue;
    }
    Socket socket = std::move(it->socket);
    const bool usable = it->closesAt > now && StillOpen(socket);
    it = std::make_reverse_iterator(entries_.erase(std::next(it).base()));
    if (usable) return socket;
    Close(socket);
  }
  return std::nullopt;
}

void IdleConnections::Give(const std::string& endpoint, Socket socket) {
  std::lock_guard lock(mutex_);
  if (shutDown_) return Close(socket);
  const auto same = [&](const Entry& entry) { return entry.endpoint == endpoint; };
  if (static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), same)) >= kMaxPerEndpoint) {
    auto oldest = std::find_if(entries_.begin(), entries_.end(), same);
    Close(oldest->socket);
    entries_.erase(oldest);
  }
  entries_.push_back(Entry{endpoint, std::move(socket), std::chrono::steady_clock::now() + kIdleLimit});
  SweepLocked();
}

void IdleConnections::SweepLocked() {
  const auto now = std::chrono::steady_clock::now();
  while (!entries_.empty() && entries_.front().closesAt <= now) {
    Close(entries_.front().socket);
    entries_.pop_front();
  }
  if (entries_.empty() || sweepPending_) return;
  sweepPending_ = true;
  sweep_.expires_at(entries_.front().closesAt);
  sweep_.async_wait([this](const boost::system::error_code& error) { OnSweep(error); });
}

void IdleConnections::OnSweep(const boost::system::error_code& error) {
  std::lock_guard lock(mutex_);
  sweepPending_ = false;
  if (error == boost::asio::error::operation_aborted || shutDown_) return;
  SweepLocked();
}

void IdleConnections::shutdown() {
  std::lock_guard lock(mutex_);
  shutDown_ = true;
  for (Entry& entry : entries_) Close(entry.socket);
  entries_.clear();
  sweep_.cancel();
}

}  // namespace cloud
