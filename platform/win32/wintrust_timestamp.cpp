/*
 * Decides whether an Authenticode signature carries a time stamp and whether that stamp holds.
 * CheckTimeStamp takes the first stamp attribute of the signer and hands its DER to the check for
 * that form. Both forms first tie the stamp to the signer's encrypted digest, then read the time,
 * verify the stamp's own signature and end in TrustStamper, which chains the stamper at that time.
 * A failed step returns a kBroken verdict with its reason at once; kAbsent comes back only when no
 * stamp attribute is found.
 */
#include "win32/wintrust_timestamp.h"

#include <openssl/objects.h>
#include <openssl/x509v3.h>

#include <cstring>
#include <optional>

#include "win32/openssl_ptr.h"
#include "win32/wintrust_chain.h"

namespace win32 {
namespace {

constexpr char kRfc3161TimeStampOid[] = "1.3.6.1.4.1.311.3.3.1";

using State = TimeStampVerdict::State;

TimeStampVerdict Broken(std::string reason) { return {State::kBroken, 0, std::move(reason)}; }

bool IsRfc3161Attribute(X509_ATTRIBUTE* attribute) {
  char oid[64] = {};  // OpenSSL has no name for this attribute: compare its dotted text
  // OBJ_obj2txt cuts a longer identifier to the buffer, 63 characters and a null, which cannot
  // equal the 21 characters compared here.
  return OBJ_obj2txt(oid, sizeof oid, X509_ATTRIBUTE_get0_object(attribute), 1) > 0 &&
         std::strcmp(oid, kRfc3161TimeStampOid) == 0;
}

// The DER of the attribute's single value, when it is a SEQUENCE.
const ASN1_STRING* SequenceValue(X509_ATTRIBUTE* attribute) {
  // An attribute with no value or several is refused, so there is no choice of which stamp to
  // believe.
  if (X509_ATTRIBUTE_count(attribute) != 1) return nullptr;
  const ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(attribute, 0);
  if (!value || value->type != V_ASN1_SEQUENCE || !value->value.sequence) return nullptr;
  return value->value.sequence;
}

// Whether `stated` is the `md` hash of the signer's encrypted digest.
bool HashesSignature(const EVP_MD* md, const ASN1_OCTET_STRING* encryptedDigest, const ASN1_STRING* stated) {
  unsigned char hash[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  // A null `md` is a digest algorithm OpenSSL does not know; it counts as a mismatch.
  if (!md || !stated ||
      EVP_Digest(encryptedDigest->data, static_cast<std::size_t>(encryptedDigest->length), hash, &length, md,
                 nullptr) != 1)
    return false;
  // The length is compared first, so memcmp stays inside `stated`: 20 stated bytes against a
  // 32-byte SHA-256 hash fail here.
  return static_cast<unsigned>(stated->length) == length && std::memcmp(stated->data, hash, length) == 0;
}

std::optional<std::time_t> ToTime(const ASN1_TIME* time) {
  struct tm parts {};
  // ASN1_TIME_to_tm reads a null time as the current time, so without the null test a stamp with
  // no time would count as made now.
  if (!time || ASN1_TIME_to_tm(time, &parts) != 1) return std::nullopt;
  // timegm takes the fields as UTC; mktime would shift the result by the local time zone.
  return timegm(&parts);
}

// The stamp's signer: chained at the stamped time, for time stamping.
TimeStampVerdict TrustStamper(X509_STORE* store, X509* stamper, STACK_OF(X509) * untrusted, std::time_t when) {
  // Judged at `when`, a stamper certificate that has expired since still passes.
  const int error = VerifyChain(store, stamper, untrusted, when);
  if (error != X509_V_OK) return Broken(ChainFailureText("time stamp signer", error));
  // For a certificate without the usage extension OpenSSL reports all usage bits set, so the flag
  // test is what refuses it.
  if (!(X509_get_extension_flags(stamper) & EXFLAG_XKUSAGE) || !(X509_get_extended_key_usage(stamper) & XKU_TIMESTAMP))
    return Broken("time stamp signer certificate is not for time stamping");
  return {State::kValid, when, {}};
}

TimeStampVerdict CheckRfc3161(const ASN1_STRING* der, const ASN1_OCTET_STRING* encryptedDigest, X509_STORE* store) {
  // d2i moves the pointer it is given, so it gets a copy and `der` stays as it was.
  const unsigned char* cursor = der->data;
  Pkcs7Ptr token(d2i_PKCS7(nullptr, &cursor, der->length));
  if (!token || !PKCS7_type_is_signed(token.get()) || !token->d.sign)
    return Broken("time stamp is not PKCS#7 SignedData");
  TstInfoPtr info(PKCS7_to_TS_TST_INFO(token.get()));
  if (!info) return Broken("time stamp holds no TSTInfo");
  // The imprint and its algorithm point into `info` and live only as long as it does.
  TS_MSG_IMPRINT* imprint = TS_TST_INFO_get_msg_imprint(info.get());
  const X509_ALGOR* algorithm = imprint ? TS_MSG_IMPRINT_get_algo(imprint) : nullptr;
  if (!algorithm ||
      !HashesSignature(EVP_get_digestbyobj(algorithm->algorithm), encryptedDigest, TS_MSG_IMPRINT_get_msg(imprint)))
    return Broken("time stamp is not over this signature");
  auto when = ToTime(TS_TST_INFO_get_time(info.get()));
  if (!when) return Broken("time stamp has no readable time");

  // The token carries its content: its signature is checked over that, its chain below.
  if (PKCS7_verify(token.get(), nullptr, store, nullptr, nullptr, PKCS7_NOVERIFY) != 1)
    return Broken("time stamp signature does not verify");
  STACK_OF(X509)* signers = PKCS7_get0_signers(token.get(), nullptr, 0);
  X509* stamper = signers && sk_X509_num(signers) == 1 ? sk_X509_value(signers, 0) : nullptr;
  // This frees only the list; the certificate belongs to `token`, so `stamper` stays valid until
  // the function returns.
  sk_X509_free(signers);
  if (!stamper) return Broken("time stamp has no single signer");
  return TrustStamper(store, stamper, token->d.sign->cert, *when);
}

// Two links bind the stamp to the signature: the signed messageDigest must be the hash of
// `encryptedDigest`, and the countersigner's key must verify the attributes that hold that
// messageDigest. The signing time is one of the same attributes, so it is covered too.
TimeStampVerdict CheckCountersignature(const ASN1_STRING* der, PKCS7* signature,
                                       const ASN1_OCTET_STRING* encryptedDigest, X509_STORE* store) {
  const unsigned char* cursor = der->data;
  SignerInfoPtr counter(d2i_PKCS7_SIGNER_INFO(nullptr, &cursor, der->length));
  if (!counter || !counter->digest_alg || !counter->issuer_and_serial || !counter->enc_digest)
    return Broken("countersignature is not a SignerInfo");
  const EVP_MD* md = EVP_get_digestbyobj(counter->digest_alg->algorithm);
  ASN1_TYPE* digest = PKCS7_get_signed_attribute(counter.get(), NID_pkcs9_messageDigest);
  if (!md || !digest || digest->type != V_ASN1_OCTET_STRING ||
      !HashesSignature(md, encryptedDigest, digest->value.octet_string))
    return Broken("countersignature is not over this signature");
  ASN1_TYPE* signingTime = PKCS7_get_signed_attribute(counter.get(), NID_pkcs9_signingTime);
  std::optional<std::time_t> when;
  // The type is tested before the union is read as a string, since an attribute may hold another
  // ASN.1 type.
  if (signingTime && (signingTime->type == V_ASN1_UTCTIME || signingTime->type == V_ASN1_GENERALIZEDTIME))
    when = ToTime(signingTime->value.asn1_string);
  if (!when) return Broken("countersignature has no readable signing time");

  STACK_OF(X509)* certificates = signature->d.sign->cert;
  // The certificate found belongs to `signature` and is not freed here; a missing certificate set
  // simply finds none.
  X509* stamper = X509_find_by_issuer_and_serial(certificates, counter->issuer_and_serial->issuer,
                                                 counter->issuer_and_serial->serial);
  if (!stamper) return Broken("countersigner certificate is missing");
  // The countersigner signs the DER of its signed attributes, as a SET.
  unsigned char* attributes = nullptr;
  // PKCS7_ATTR_VERIFY keeps the attributes in the order received, where sorting them could change
  // the signed bytes. OpenSSL allocates the buffer because `attributes` is null, and a failure
  // shows as a length of zero or less.
  const int attributesLength =
      ASN1_item_i2d(reinterpret_cast<ASN1_VALUE*>(counter->auth_attr), &attributes, ASN1_ITEM_rptr(PKCS7_ATTR_VERIFY));
  MdCtxPtr ctx(EVP_MD_CTX_new());
  const bool verified =
      attributesLength > 0 && ctx &&
      EVP_DigestVerifyInit(ctx.get(), nullptr, md, nullptr, X509_get0_pubkey(stamper)) == 1 &&
      EVP_DigestVerify(ctx.get(), counter->enc_digest->data, static_cast<std::size_t>(counter->enc_digest->length),
                       attributes, static_cast<std::size_t>(attributesLength)) == 1;
  // Freed before the verdict is looked at, so success and failure both release it.
  OPENSSL_free(attributes);
  if (!verified) return Broken("countersignature does not verify");
  return TrustStamper(store, stamper, certificates, *when);
}

}  // namespace

// `signature` must be SignedData, because the older form reads its certificates through d.sign. A
// signer without unsigned attributes skips the loop, as the count of a null stack is -1.
TimeStampVerdict CheckTimeStamp(PKCS7* signature, PKCS7_SIGNER_INFO* signer, X509_STORE* store) {
  if (!signer || !signer->enc_digest) return Broken("signature has no signer");
  STACK_OF(X509_ATTRIBUTE)* unsignedAttributes = signer->unauth_attr;
  for (int i = 0; i < sk_X509_ATTRIBUTE_num(unsignedAttributes); ++i) {
    X509_ATTRIBUTE* attribute = sk_X509_ATTRIBUTE_value(unsignedAttributes, i);
    const bool rfc3161 = IsRfc3161Attribute(attribute);
    if (!rfc3161 && OBJ_obj2nid(X509_ATTRIBUTE_get0_object(attribute)) != NID_pkcs9_countersignature) continue;
    const ASN1_STRING* der = SequenceValue(attribute);
    // A malformed stamp is broken, not absent: treating it as absent would let the signature be
    // judged as if it had never been stamped.
    if (!der) return Broken("time stamp attribute is malformed");
    return rfc3161 ? CheckRfc3161(der, signer->enc_digest, store)
                   : CheckCountersignature(der, signature, signer->enc_digest, store);
  }
  return {};
}

}  // namespace win32
