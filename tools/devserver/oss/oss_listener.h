// A small HTTP/1.1 listener on 127.0.0.1 that serves one ObjectStore, with the bucket taken from
// the Host header ("<bucket>.localhost:PORT"). One thread per connection; the fault deliveries of
// the store (reset, stall, cut body, chunked, lower-case headers) are carried out here. Used by
// tests and benchmarks that need the store without the whole local server.
#pragma once

#include "tools/devserver/oss/object_store.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace devserver::oss {

class Listener {
 public:
  explicit Listener(ObjectStore& store);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  unsigned short Port() const { return port_; }
  // "localhost:PORT", the endpoint host the client is given.
  std::string Endpoint() const { return "localhost:" + std::to_string(port_); }
  // Connections accepted so far.
  uint64_t Connections() const { return connections_.load(); }

  void Stop();

 private:
  struct Connection;
  void AcceptLoop();
  void Serve(const std::shared_ptr<Connection>& connection);
  void ReapFinished();

  ObjectStore& store_;
  struct Acceptor;
  std::unique_ptr<Acceptor> acceptor_;
  unsigned short port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<uint64_t> connections_{0};
  std::thread acceptThread_;
  std::mutex mutex_;  // guards live_
  std::list<std::shared_ptr<Connection>> live_;
};

}  // namespace devserver::oss
