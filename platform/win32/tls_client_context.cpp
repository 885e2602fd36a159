/*
 * Builds one peer-verifying TLS client context per CA file path on demand and hands out shared
 * ownership of it from a mutex-guarded map.
 */
#include "win32/tls_client_context.h"

#include <map>
#include <mutex>

namespace win32 {

std::shared_ptr<boost::asio::ssl::context> TlsClientContext(const std::string& extraCaFile) {
  namespace ssl = boost::asio::ssl;
  static std::mutex mutex;
  // Never destroyed: a connection may still hold its context while the process ends.
  static auto* const built = new std::map<std::string, std::shared_ptr<ssl::context>>();
  std::lock_guard lock(mutex);
  auto& context = (*built)[extraCaFile];
  if (!context) {
    auto made = std::make_shared<ssl::context>(ssl::context::tls_client);
    boost::system::error_code ignored;
    made->set_default_verify_paths(ignored);
    if (!extraCaFile.empty()) made->load_verify_file(extraCaFile, ignored);
    made->set_verify_mode(ssl::verify_peer);
    // Stored only once fully configured, so an exception during the build leaves a null entry and
    // the next call tries again.
    context = std::move(made);
  }
  return context;
}

}  // namespace win32
