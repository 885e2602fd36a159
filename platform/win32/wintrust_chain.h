#pragma once
// Building a signer's certificate chain to a trusted root, for the signature check.

#include <openssl/x509.h>

#include <ctime>
#include <optional>
#include <string>

namespace win32 {

// The trust store the signature check uses: every PEM or DER certificate in the folder named by
// QX_TRUST_STORE_DIR, then the system store. Null when OpenSSL cannot make one.
X509_STORE* NewTrustStore();

// Builds `leaf`'s chain to a root in `store`, with `untrusted` (may be null) offered as
// intermediates, every certificate judged valid at `at` (the current time when empty).
// Returns X509_V_OK or the OpenSSL verify error of the first failure.
int VerifyChain(X509_STORE* store, X509* leaf, STACK_OF(X509) * untrusted, std::optional<std::time_t> at);

// "not trusted: <OpenSSL's text for `error`>" prefixed with `who`.
std::string ChainFailureText(const char* who, int error);

}  // namespace win32
