/*
 * Gathers trusted roots into an OpenSSL store and judges one certificate's chain against it.
 * NewTrustStore fills the store from the folder first and the system paths after. VerifyChain
 * reads it through a fresh context per call, so one store can serve several checks, and
 * ChainFailureText turns its error code into log text.
 */
#include "win32/wintrust_chain.h"

#include <openssl/pem.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "win32/openssl_ptr.h"

namespace win32 {
namespace {

void AddCertificatesFromFile(X509_STORE* store, const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  BioPtr bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
  bool any = false;
  while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    // The store takes its own reference, so the local one is released right after.
    X509_STORE_add_cert(store, cert);
    X509_free(cert);
    any = true;
  }
  // Without a PEM block the bytes are tried as one DER certificate; a file in neither form adds
  // nothing.
  if (any) return;
  const unsigned char* der = reinterpret_cast<const unsigned char*>(bytes.data());
  if (X509* cert = d2i_X509(nullptr, &der, static_cast<long>(bytes.size()))) {
    X509_STORE_add_cert(store, cert);
    X509_free(cert);
  }
}

}  // namespace

X509_STORE* NewTrustStore() {
  X509_STORE* store = X509_STORE_new();
  if (!store) return nullptr;
  if (const char* folder = std::getenv("QX_TRUST_STORE_DIR"); folder && *folder) {
    // With the error code, a folder that cannot be opened gives an empty loop and not an
    // exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
      if (entry.is_regular_file(ec)) AddCertificatesFromFile(store, entry.path());
  }
  X509_STORE_set_default_paths(store);
  return store;
}

int VerifyChain(X509_STORE* store, X509* leaf, STACK_OF(X509) * untrusted, std::optional<std::time_t> at) {
  StoreCtxPtr ctx(X509_STORE_CTX_new());
  if (!ctx || X509_STORE_CTX_init(ctx.get(), store, leaf, untrusted) != 1) return X509_V_ERR_UNSPECIFIED;
  if (at) X509_VERIFY_PARAM_set_time(X509_STORE_CTX_get0_param(ctx.get()), *at);
  if (X509_verify_cert(ctx.get()) == 1) return X509_V_OK;
  const int error = X509_STORE_CTX_get_error(ctx.get());
  // A failure must not come back as X509_V_OK, which callers take as success.
  return error == X509_V_OK ? X509_V_ERR_UNSPECIFIED : error;
}

std::string ChainFailureText(const char* who, int error) {
  return std::string(who) + " not trusted: " + X509_verify_cert_error_string(error);
}

}  // namespace win32
