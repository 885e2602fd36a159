// A loopback server that answers one connection with fixed bytes, for replies no real server
// would send.
#pragma once

#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace cloudtest {

class ScriptedServer {
 public:
  enum class After { kClose, kKeepOpen };
  // `silent`: accept, read the request and never answer.
  ScriptedServer(std::string reply, After after, bool silent = false);
  ~ScriptedServer();
  std::string Port() const { return std::to_string(port_); }
  std::string Request() const;  // the request as received: its header and the body it announces

 private:
  void Serve();
  boost::asio::io_context context_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::mutex mutex_;     // guards the two below
  int connection_ = -1;  // the accepted descriptor, for waking the server thread
  bool stopping_ = false;
  std::string reply_;
  After after_;
  bool silent_;
  unsigned short port_ = 0;
  std::string request_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace cloudtest
