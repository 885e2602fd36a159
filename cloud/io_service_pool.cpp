#include "cloud/io_service_pool.h"

#include <mutex>

CIoServicePool::CIoServicePool() : work_(boost::asio::make_work_guard(service_)) {
  threads_.reserve(kThreads);
  for (int i = 0; i < kThreads; ++i) threads_.emplace_back([this] { service_.run(); });
}

CIoServicePool* GetIoService() {
  // Deliberately never destroyed: handlers may still be queued when the process ends, and its
  // threads must not be joined from a static destructor.
  static CIoServicePool* const pool = new CIoServicePool();
  return pool;
}
