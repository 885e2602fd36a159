#include "cloud/io_service_pool.h"

#include <openssl/ssl.h>

#include <cstdlib>
#include <mutex>

CIoServicePool::CIoServicePool()
    : service_(std::make_unique<boost::asio::io_context>(kThreads)), work_(boost::asio::make_work_guard(*service_)) {
  threads_.reserve(kThreads);
  for (int i = 0; i < kThreads; ++i) threads_.emplace_back([this] { service_->run(); });
}

void CIoServicePool::Shutdown() {
  if (shutDown_.exchange(true)) return;
  work_.reset();
  service_->stop();
  bool fromOwnThread = false;
  for (auto& thread : threads_) {
    if (!thread.joinable()) continue;
    if (thread.get_id() == std::this_thread::get_id()) {
      fromOwnThread = true;
      thread.detach();  // the process is ending from one of the pool's own handlers
    } else {
      thread.join();
    }
  }
  if (!fromOwnThread) service_.reset();
}

CIoServicePool* GetIoService() {
  // The pool object itself is never destroyed, so a late caller still finds it.
  static CIoServicePool* const pool = [] {
    // The pool's threads sign requests (HMAC, MD5), so OpenSSL keeps state for each of them that
    // is freed as each thread ends, which needs OpenSSL set up (and its exit cleanup registered)
    // before the pool's own exit hook. The pool is made with the first storage client, after a
    // log-in, never at the program's start.
    OPENSSL_init_ssl(0, nullptr);
    auto* made = new CIoServicePool();
    std::atexit([] { GetIoService()->Shutdown(); });
    return made;
  }();
  return pool;
}

void InitTlsForIoService() {
  static std::once_flag once;
  std::call_once(once, [] {
    // OpenSSL registers its own exit cleanup when it is first initialised; exit hooks run in
    // reverse order, so the hook registered after it stops the pool first.
    GetIoService();
    OPENSSL_init_ssl(0, nullptr);
    std::atexit([] { GetIoService()->Shutdown(); });
  });
}
