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
  for (char& c : header) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto at = header.find("\r\ncontent-length:");
  return at == std::string::npos ? 0 : std::strtoul(header.c_str() + at + 17, nullptr, 10);
}

}  // namespace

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
    stopping_ = true;
    if (connection_ >= 0) ::shutdown(connection_, SHUT_RDWR);
  }
  thread_.join();
}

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

}  // namespace cloudtest
