// The TLS client contexts of the process. Building a context (loading the system's trusted roots)
// costs far more than a whole request on a local network, so every secure connection of the
// process shares one context per set of trusted roots; plain connections never ask for one, so a
// program speaking only plain HTTP never initialises OpenSSL's TLS layer.
#pragma once

#include <boost/asio/ssl/context.hpp>

#include <memory>
#include <string>

namespace win32 {

// The shared client context trusting the system's roots and, when `extraCaFile` names a file,
// the authorities in it too. It verifies the peer; the caller adds the host name check per
// connection. Built on first use for each `extraCaFile`; thread-safe. A CA file that cannot be
// read adds nothing (the system's roots still hold).
std::shared_ptr<boost::asio::ssl::context> TlsClientContext(const std::string& extraCaFile = {});

}  // namespace win32
