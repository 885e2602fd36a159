// The process-wide I/O service on which every object-storage request runs: one Boost.Asio
// service, kept busy by a work guard, run by four threads. Made on first use; it lives until the
// process ends.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <thread>
#include <vector>

class CIoServicePool {
 public:
  static constexpr int kThreads = 4;

  CIoServicePool();
  CIoServicePool(const CIoServicePool&) = delete;
  CIoServicePool& operator=(const CIoServicePool&) = delete;

  boost::asio::io_context& GetService() { return service_; }

 private:
  boost::asio::io_context service_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
  std::vector<std::thread> threads_;
};

// The pool, made (and its threads started) by the first call; thread-safe.
CIoServicePool* GetIoService();
