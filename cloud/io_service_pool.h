// The process-wide I/O service on which every object-storage request runs: one Boost.Asio
// service, kept busy by a work guard, run by four threads. Made on first use; it lives until the
// process ends, when it is stopped and its threads are joined before the libraries it uses
// (OpenSSL among them, once InitTlsForIoService has run) are torn down. Handlers still queued
// then are dropped unrun.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class CIoServicePool {
 public:
  static constexpr int kThreads = 4;

  CIoServicePool();
  CIoServicePool(const CIoServicePool&) = delete;
  CIoServicePool& operator=(const CIoServicePool&) = delete;

  // Not to be called once Shutdown has run.
  boost::asio::io_context& GetService() { return *service_; }

  // Stops the service, joins the threads (not the calling one) and destroys the service with
  // the handlers it still holds, so nothing runs or stays allocated afterwards. Called at
  // process exit; a second call does nothing.
  void Shutdown();

 private:
  std::unique_ptr<boost::asio::io_context> service_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
  std::vector<std::thread> threads_;
  std::atomic<bool> shutDown_{false};
};

// The pool, made (and its threads started) by the first call; thread-safe.
CIoServicePool* GetIoService();

// Initialises OpenSSL's TLS layer, once, at the first secure request rather than at start, and
// keeps the pool stopping before OpenSSL's own exit cleanup; thread-safe.
void InitTlsForIoService();
