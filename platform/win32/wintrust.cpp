#include "win32/wintrust.h"

#include <openssl/objects.h>
#include <openssl/x509v3.h>

#include <optional>

#include "win32/byte_view.h"
#include "win32/error.h"
#include "win32/mapped_file.h"
#include "win32/openssl_ptr.h"
#include "win32/wintrust_chain.h"
#include "win32/wintrust_timestamp.h"

namespace win32 {
namespace {

constexpr char kSpcIndirectDataOid[] = "1.3.6.1.4.1.311.2.1.4";
constexpr char kLifetimeSigningOid[] = "1.3.6.1.4.1.311.10.3.13";
constexpr WORD kWinCertRevision2 = 0x0200;
constexpr WORD kWinCertTypePkcsSignedData = 0x0002;

LONG Fail(LONG result, std::string* reason, const char* text) {
  if (reason) *reason = text;
  return result;
}

// Where the fields the hash leaves out lie in the file.
struct PeSignatureLayout {
  std::uint64_t checksumOffset = 0;
  std::uint64_t securityEntryOffset = 0;
  std::uint64_t tableOffset = 0;
  std::uint64_t tableSize = 0;
};

std::optional<PeSignatureLayout> ReadLayout(ByteView file) {
  if (file.U16(0) != 0x5A4D) return std::nullopt;  // "MZ"
  auto peOffset = file.U32(0x3C);
  if (!peOffset || file.U32(*peOffset) != 0x00004550) return std::nullopt;  // "PE\0\0"
  const std::uint64_t optional = std::uint64_t{*peOffset} + 24;
  auto magic = file.U16(optional);
  if (!magic || (*magic != 0x10B && *magic != 0x20B)) return std::nullopt;
  const bool plus = *magic == 0x20B;
  auto rvaCount = file.U32(optional + (plus ? 108 : 92));
  if (!rvaCount) return std::nullopt;
  PeSignatureLayout layout;
  layout.checksumOffset = optional + 64;
  layout.securityEntryOffset = optional + (plus ? 112 : 96) + 4 * 8;
  if (*rvaCount <= 4 || !file.Contains(layout.securityEntryOffset, 8)) {
    layout.securityEntryOffset = 0;  // no certificate directory entry at all
    return layout;
  }
  layout.tableOffset = *file.U32(layout.securityEntryOffset);
  layout.tableSize = *file.U32(layout.securityEntryOffset + 4);
  return layout;
}

// The Authenticode hash: every byte of the file except the checksum, the certificate directory
// entry and the certificate table.
bool HashImage(ByteView file, const PeSignatureLayout& layout, const EVP_MD* md, unsigned char* out,
               unsigned* outLength) {
  MdCtxPtr ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) return false;
  auto hash = [&](std::uint64_t from, std::uint64_t to) {
    return from >= to || EVP_DigestUpdate(ctx.get(), file.data() + from, static_cast<std::size_t>(to - from)) == 1;
  };
  const std::uint64_t tableEnd = layout.tableOffset + layout.tableSize;
  return hash(0, layout.checksumOffset) && hash(layout.checksumOffset + 4, layout.securityEntryOffset) &&
         hash(layout.securityEntryOffset + 8, layout.tableOffset) && hash(tableEnd, file.size()) &&
         EVP_DigestFinal_ex(ctx.get(), out, outLength) == 1;
}

// One DER element at `p`: its header length and its whole length, within `size`.
bool DerElement(const unsigned char* p, long size, long* headerLength, long* totalLength) {
  const unsigned char* cursor = p;
  long length = 0;
  int tag = 0, xclass = 0;
  int flags = ASN1_get_object(&cursor, &length, &tag, &xclass, size);
  if (flags & 0x80) return false;                       // damaged header
  if (flags == (V_ASN1_CONSTRUCTED | 1)) return false;  // indefinite length: not DER
  *headerLength = static_cast<long>(cursor - p);
  *totalLength = *headerLength + length;
  return *totalLength <= size;
}

// The digest the signer states: SpcIndirectDataContent ::= SEQUENCE { data, DigestInfo }.
struct StatedDigest {
  const EVP_MD* md = nullptr;
  std::string digest;
  const unsigned char* content = nullptr;  // the SEQUENCE's value octets: what the signature covers
  long contentLength = 0;
};

std::optional<StatedDigest> ReadIndirectData(PKCS7* p7) {
  PKCS7* inner = p7->d.sign->contents;
  char oid[64] = {};  // OpenSSL has no name for this content type: compare its dotted text
  if (!inner || OBJ_obj2txt(oid, sizeof oid, inner->type, 1) <= 0 || std::string(oid) != kSpcIndirectDataOid)
    return std::nullopt;
  ASN1_TYPE* other = inner->d.other;
  if (!other || other->type != V_ASN1_SEQUENCE || !other->value.sequence) return std::nullopt;
  const unsigned char* der = other->value.sequence->data;
  const long derLength = other->value.sequence->length;
  long header = 0, total = 0;
  if (!DerElement(der, derLength, &header, &total)) return std::nullopt;
  StatedDigest stated;
  stated.content = der + header;
  stated.contentLength = total - header;

  const unsigned char* cursor = stated.content;
  long left = stated.contentLength;
  long dataHeader = 0, dataTotal = 0;
  if (!DerElement(cursor, left, &dataHeader, &dataTotal)) return std::nullopt;  // SpcAttributeTypeAndOptionalValue
  cursor += dataTotal;
  left -= dataTotal;
  long infoHeader = 0, infoTotal = 0;
  if (!DerElement(cursor, left, &infoHeader, &infoTotal)) return std::nullopt;  // DigestInfo
  const unsigned char* info = cursor + infoHeader;
  const unsigned char* infoEnd = cursor + infoTotal;
  AlgorPtr algorithm(d2i_X509_ALGOR(nullptr, &info, infoEnd - info));
  if (!algorithm) return std::nullopt;
  OctetPtr digest(d2i_ASN1_OCTET_STRING(nullptr, &info, infoEnd - info));
  if (!digest) return std::nullopt;
  stated.md = EVP_get_digestbyobj(algorithm->algorithm);
  if (!stated.md) return std::nullopt;
  stated.digest.assign(reinterpret_cast<const char*>(digest->data), static_cast<std::size_t>(digest->length));
  return stated;
}

// A certificate with the lifetime-signing usage makes its signatures end with it: a time stamp
// does not keep them valid.
bool HasLifetimeSigningUsage(X509* cert) {
  auto* usages = static_cast<EXTENDED_KEY_USAGE*>(X509_get_ext_d2i(cert, NID_ext_key_usage, nullptr, nullptr));
  bool found = false;
  for (int i = 0; usages && !found && i < sk_ASN1_OBJECT_num(usages); ++i) {
    char oid[64] = {};
    found =
        OBJ_obj2txt(oid, sizeof oid, sk_ASN1_OBJECT_value(usages, i), 1) > 0 && std::string(oid) == kLifetimeSigningOid;
  }
  EXTENDED_KEY_USAGE_free(usages);
  return found;
}

LONG ChainResult(int error) {
  switch (error) {
    case X509_V_OK: return ERROR_SUCCESS;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID: return CERT_E_EXPIRED;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_CERT_UNTRUSTED: return CERT_E_UNTRUSTEDROOT;
    default: return CERT_E_CHAINING;
  }
}

}  // namespace

LONG VerifyAuthenticodeBytes(const unsigned char* data, std::size_t size, std::string* reason) {
  ByteView file(data, size);
  auto layout = ReadLayout(file);
  if (!layout) return Fail(TRUST_E_SUBJECT_FORM_UNKNOWN, reason, "not a PE image");
  if (!layout->securityEntryOffset || layout->tableSize == 0) return Fail(TRUST_E_NOSIGNATURE, reason, "no signature");
  if (!file.Contains(layout->tableOffset, layout->tableSize) || layout->tableOffset < layout->securityEntryOffset + 8)
    return Fail(TRUST_E_NOSIGNATURE, reason, "certificate table outside the file");

  auto length = file.U32(layout->tableOffset);
  auto revision = file.U16(layout->tableOffset + 4);
  auto type = file.U16(layout->tableOffset + 6);
  if (!length || *length < 8 || *length > layout->tableSize || revision != kWinCertRevision2 ||
      type != kWinCertTypePkcsSignedData)
    return Fail(TRUST_E_NOSIGNATURE, reason, "no PKCS#7 certificate entry");
  const unsigned char* der = file.data() + layout->tableOffset + 8;
  Pkcs7Ptr p7(d2i_PKCS7(nullptr, &der, static_cast<long>(*length - 8)));
  if (!p7 || !PKCS7_type_is_signed(p7.get()) || !p7->d.sign)
    return Fail(CRYPT_E_BAD_MSG, reason, "signature is not PKCS#7 SignedData");

  auto stated = ReadIndirectData(p7.get());
  if (!stated) return Fail(CRYPT_E_BAD_MSG, reason, "signature holds no Authenticode digest");
  unsigned char computed[EVP_MAX_MD_SIZE];
  unsigned computedLength = 0;
  if (!HashImage(file, *layout, stated->md, computed, &computedLength))
    return Fail(TRUST_E_BAD_DIGEST, reason, "image hash failed");
  if (stated->digest != std::string(reinterpret_cast<const char*>(computed), computedLength))
    return Fail(TRUST_E_BAD_DIGEST, reason, "image does not match its signed digest");

  // Every digest the signature names must be one this library knows: PKCS7_verify does not free
  // its copy of the content when it cannot set one up.
  for (int i = 0; i < sk_X509_ALGOR_num(p7->d.sign->md_algs); ++i)
    if (!EVP_get_digestbyobj(sk_X509_ALGOR_value(p7->d.sign->md_algs, i)->algorithm))
      return Fail(CRYPT_E_BAD_MSG, reason, "signature names an unknown digest");

  StorePtr store(NewTrustStore());
  if (!store) return Fail(CRYPT_E_BAD_MSG, reason, "no trust store");
  BioPtr content(BIO_new_mem_buf(stated->content, static_cast<int>(stated->contentLength)));
  if (PKCS7_verify(p7.get(), nullptr, store.get(), content.get(), nullptr, PKCS7_NOVERIFY | PKCS7_BINARY) != 1)
    return Fail(TRUST_E_NO_SIGNER_CERT, reason, "signature does not verify with its signer certificate");

  STACK_OF(X509)* signers = PKCS7_get0_signers(p7.get(), nullptr, 0);
  STACK_OF(PKCS7_SIGNER_INFO)* signerInfos = PKCS7_get_signer_info(p7.get());
  if (!signers || sk_X509_num(signers) != 1 || sk_PKCS7_SIGNER_INFO_num(signerInfos) != 1) {
    sk_X509_free(signers);
    return Fail(TRUST_E_NO_SIGNER_CERT, reason, "no single signer certificate");
  }
  X509* signer = sk_X509_value(signers, 0);
  sk_X509_free(signers);

  // A time stamp moves the moment the signer's chain is judged at from now to the stamped time, so
  // a signature made while its certificate was valid stays valid after the certificate expires. A
  // stamp that is present but fails a check fails the whole signature: it never falls back to
  // judging the chain now, as a stamp that was never there would.
  TimeStampVerdict stamp = CheckTimeStamp(p7.get(), sk_PKCS7_SIGNER_INFO_value(signerInfos, 0), store.get());
  if (stamp.state == TimeStampVerdict::State::kBroken) {
    if (reason) *reason = stamp.reason;
    return TRUST_E_TIME_STAMP;
  }
  std::optional<std::time_t> judgedAt;
  if (stamp.state == TimeStampVerdict::State::kValid && !HasLifetimeSigningUsage(signer)) judgedAt = stamp.time;
  const int chainError = VerifyChain(store.get(), signer, p7->d.sign->cert, judgedAt);
  if (chainError != X509_V_OK) {
    if (reason) *reason = ChainFailureText("signer", chainError);
    return ChainResult(chainError);
  }
  if ((X509_get_extension_flags(signer) & EXFLAG_XKUSAGE) && !(X509_get_extended_key_usage(signer) & XKU_CODE_SIGN))
    return Fail(CERT_E_WRONG_USAGE, reason, "signer certificate is not for code signing");
  if (reason) reason->clear();
  return ERROR_SUCCESS;
}

LONG VerifyAuthenticodeFile(const std::wstring& path, std::string* reason) {
  DWORD error = 0;
  auto mapped = MappedFile::Open(path, &error);
  if (!mapped) return Fail(static_cast<LONG>(0x80070000u | (error & 0xFFFFu)), reason, "file cannot be read");
  return VerifyAuthenticodeBytes(mapped->bytes().data(), mapped->bytes().size(), reason);
}

}  // namespace win32

LONG WinVerifyTrust(HWND, GUID* actionId, LPVOID data) {
  if (!actionId || !data) return ERROR_INVALID_PARAMETER;
  if (!(*actionId == WINTRUST_ACTION_GENERIC_VERIFY_V2)) return TRUST_E_PROVIDER_UNKNOWN;
  auto* trust = static_cast<WINTRUST_DATA*>(data);
  if (trust->dwStateAction == WTD_STATEACTION_CLOSE) return ERROR_SUCCESS;  // no state is kept
  if (trust->dwUnionChoice != WTD_CHOICE_FILE || !trust->pFile || !trust->pFile->pcwszFilePath)
    return ERROR_INVALID_PARAMETER;
  return win32::VerifyAuthenticodeFile(trust->pFile->pcwszFilePath);
}
