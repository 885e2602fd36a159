// A loopback server that answers one connection with fixed bytes, for replies no real server
// would send.
#pragma once

#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

// A loopback server that keeps its connections open and treats the requests it reads, on any
// connection, as its script says, one step per request; once the script is done it closes every
// connection. A request's body is what its Content-Length announces.
class ConversationServer {
 public:
  enum class Step {
    kAnswer,           // "HTTP/1.1 200" with the body "reply <n>", n counting requests from 1
    kCloseUnanswered,  // an orderly close once the request is read, as a server whose
                       // keep-alive time ran out just then
  };
  struct Seen {
    int connection = 0;  // counted from 1 in the order accepted
    std::string requestLine;
    std::string body;
  };

  explicit ConversationServer(std::vector<Step> script);
  ~ConversationServer();
  std::string Port() const { return std::to_string(port_); }
  std::vector<Seen> Requests() const;

 private:
  struct Connection {
    boost::asio::ip::tcp::socket socket;
    int number = 0;
    std::thread thread;
  };
  void Accept();
  void Serve(Connection& connection);

  boost::asio::io_context context_;
  boost::asio::ip::tcp::acceptor acceptor_;
  unsigned short port_ = 0;
  mutable std::mutex mutex_;  // guards everything below
  std::vector<Step> script_;
  std::vector<Seen> seen_;
  std::list<Connection> connections_;
  bool stopping_ = false;
  std::thread acceptThread_;
};

}  // namespace cloudtest
