/*
 * Ties each OpenSSL object type to its free function, so that a pointer leaving scope on any
 * return path releases its object.
 */
#pragma once
// Owning pointers for the OpenSSL objects the signature check builds.

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pkcs7.h>
#include <openssl/ts.h>
#include <openssl/x509.h>

#include <memory>

namespace win32 {

// The free function is a template argument, so the deleter carries no state and cannot be paired
// with the wrong type. unique_ptr does not call it for a null pointer.
template <typename T, void (*Free)(T*)>
struct OpenSslDeleter {
  void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)>
using OpenSslPtr = std::unique_ptr<T, OpenSslDeleter<T, Free>>;

using Pkcs7Ptr = OpenSslPtr<PKCS7, PKCS7_free>;
using SignerInfoPtr = OpenSslPtr<PKCS7_SIGNER_INFO, PKCS7_SIGNER_INFO_free>;
using StorePtr = OpenSslPtr<X509_STORE, X509_STORE_free>;
using StoreCtxPtr = OpenSslPtr<X509_STORE_CTX, X509_STORE_CTX_free>;
using BioPtr = OpenSslPtr<BIO, BIO_free_all>;
using AlgorPtr = OpenSslPtr<X509_ALGOR, X509_ALGOR_free>;
using OctetPtr = OpenSslPtr<ASN1_OCTET_STRING, ASN1_OCTET_STRING_free>;
using MdCtxPtr = OpenSslPtr<EVP_MD_CTX, EVP_MD_CTX_free>;
using TstInfoPtr = OpenSslPtr<TS_TST_INFO, TS_TST_INFO_free>;

}  // namespace win32
