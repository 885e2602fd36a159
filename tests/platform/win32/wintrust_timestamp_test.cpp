// Signatures whose signer's certificate has expired, kept valid (or not) by a countersigned time
// stamp: the RFC 3161 form from osslsigncode's built-in stamping authority, and the older
// Authenticode countersignature, added here with OpenSSL.

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/sha.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

#include "tests/support/code_signing.h"
#include "tests/support/temp_home.h"
#include "win32/openssl_ptr.h"
#include "win32/wintrust.h"

namespace fs = std::filesystem;

namespace {

constexpr std::time_t kDay = 24 * 60 * 60;

fs::path Fixture(const char* name) { return fs::path(QX_SOURCE_DIR) / "tests/data/pe" / name; }

// Passes the length along with the data, so zero bytes inside the image do not cut it short.
LONG VerifyBytes(const std::string& bytes, std::string* reason) {
  return win32::VerifyAuthenticodeBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), reason);
}

using win32::Pkcs7Ptr;
using X509Ptr = win32::OpenSslPtr<X509, X509_free>;
using KeyPtr = win32::OpenSslPtr<EVP_PKEY, EVP_PKEY_free>;

// Copies four bytes in host order, which matches the little-endian PE fields only on a
// little-endian host. memcpy is used because `at` need not be aligned. The caller must keep `at` +
// 4 within the string.
std::uint32_t ReadU32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}
// Overwrites four bytes in place and never grows the string, so the field must already exist.
void WriteU32(std::string& bytes, std::size_t at, std::uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

// The offset of the certificate directory entry of a well-formed PE image.
std::size_t SecurityEntryOffset(const std::string& pe) {
  // Offset 0x3C holds the position of the PE signature; 24 skips its 4 bytes and the 20-byte COFF
  // header.
  const std::size_t optional = ReadU32(pe, 0x3C) + 24;
  // The magic is stored low byte first, 0B 01 for PE32 and 0B 02 for PE32+, so the second byte
  // tells them apart.
  const bool plus = static_cast<unsigned char>(pe[optional + 1]) == 0x02;  // magic 0x20B
  // The data directories start 96 or 112 bytes into the optional header, and the certificate entry
  // is number 4 of 8 bytes each. With the PE signature at 128, a PE32+ image gives 152 + 112 + 32
  // = 296.
  return optional + (plus ? 112 : 96) + 4 * 8;
}

// `signedPe` with an Authenticode countersignature by `cert`/`key` that states `when` added to
// its signature; empty when OpenSSL refuses.
std::string AddCountersignature(const std::string& signedPe, const fs::path& certFile, const fs::path& keyFile,
                                std::time_t when) {
  const std::size_t entry = SecurityEntryOffset(signedPe);
  // Unlike the other directories, this entry holds a file offset and not a virtual address, so it
  // indexes the bytes directly.
  const std::size_t table = ReadU32(signedPe, entry);
  // The 8 bytes skipped are the header of the certificate record: length, revision and type. The
  // stored length counts them too, hence the subtraction in the next step.
  const unsigned char* der = reinterpret_cast<const unsigned char*>(signedPe.data()) + table + 8;
  Pkcs7Ptr signature(d2i_PKCS7(nullptr, &der, ReadU32(signedPe, table) - 8));
  FILE* certIn = std::fopen(certFile.c_str(), "r");
  FILE* keyIn = std::fopen(keyFile.c_str(), "r");
  X509Ptr cert(certIn ? PEM_read_X509(certIn, nullptr, nullptr, nullptr) : nullptr);
  KeyPtr key(keyIn ? PEM_read_PrivateKey(keyIn, nullptr, nullptr, nullptr) : nullptr);
  // Both files are closed before the check below, so its early return leaks neither of them.
  if (certIn) std::fclose(certIn);
  if (keyIn) std::fclose(keyIn);
  if (!signature || !cert || !key) return {};
  // Borrowed from `signature`, so it must not be freed here and lives only as long as that object.
  PKCS7_SIGNER_INFO* signer = sk_PKCS7_SIGNER_INFO_value(PKCS7_get_signer_info(signature.get()), 0);

  PKCS7_SIGNER_INFO* counter = PKCS7_SIGNER_INFO_new();
  unsigned char hash[SHA256_DIGEST_LENGTH];
  // A countersignature vouches for the signer's signature value, not for the image. Its digest
  // attribute is therefore the hash of `enc_digest`, which ties the stamp to this one signature.
  SHA256(signer->enc_digest->data, static_cast<std::size_t>(signer->enc_digest->length), hash);
  // The order matters: the first call sets certificate, key and digest algorithm, and the last one
  // signs the attributes added in between. An attribute added after signing would not be covered.
  // The chain stops at the first failure.
  bool ok = PKCS7_SIGNER_INFO_set(counter, cert.get(), key.get(), EVP_sha256()) == 1 &&
            PKCS7_add_signed_attribute(counter, NID_pkcs9_contentType, V_ASN1_OBJECT, OBJ_nid2obj(NID_pkcs7_data)) &&
            PKCS7_add0_attrib_signing_time(counter, ASN1_TIME_set(nullptr, when)) &&
            PKCS7_add1_attrib_digest(counter, hash, sizeof hash) && PKCS7_SIGNER_INFO_sign(counter) == 1;
  // Starting from a null pointer makes OpenSSL allocate the output buffer, which is released with
  // OPENSSL_free below.
  unsigned char* counterDer = nullptr;
  const int counterLength = ok ? i2d_PKCS7_SIGNER_INFO(counter, &counterDer) : 0;
  PKCS7_SIGNER_INFO_free(counter);
  if (counterLength <= 0) return {};
  // The encoded signer info goes in as a ready-made SEQUENCE. ASN1_STRING_set copies the bytes, so
  // the buffer can be freed right after.
  ASN1_STRING* value = ASN1_STRING_type_new(V_ASN1_SEQUENCE);
  ASN1_STRING_set(value, counterDer, counterLength);
  OPENSSL_free(counterDer);
  // This adds an unsigned attribute, so the signer's own signature stays valid. On success the
  // attribute owns `value`; only on failure must it be freed here.
  if (!PKCS7_add_attribute(signer, NID_pkcs9_countersignature, V_ASN1_SEQUENCE, value)) {
    ASN1_STRING_free(value);
    return {};
  }
  // The stamper's certificate travels with the signature so that a verifier can find it. OpenSSL
  // takes its own reference, and `cert` still releases the one held here.
  PKCS7_add_certificate(signature.get(), cert.get());

  unsigned char* signatureDer = nullptr;
  const int signatureLength = i2d_PKCS7(signature.get(), &signatureDer);
  if (signatureLength <= 0) return {};
  std::string entryBytes(8, '\0');
  // The length field counts the header and the DER data but not the padding added below.
  WriteU32(entryBytes, 0, static_cast<std::uint32_t>(8 + signatureLength));
  entryBytes[4] = 0x00, entryBytes[5] = 0x02, entryBytes[6] = 0x02, entryBytes[7] = 0x00;  // revision 2, PKCS#7
  entryBytes.append(reinterpret_cast<const char*>(signatureDer), static_cast<std::size_t>(signatureLength));
  OPENSSL_free(signatureDer);
  // Rounds up to a multiple of 8: 1509 bytes become 1516 / 8 * 8 = 1512.
  entryBytes.resize((entryBytes.size() + 7) / 8 * 8, '\0');
  // Everything from the old table onwards is replaced, which assumes that the table is the last
  // thing in the file. The Authenticode hash leaves out the table and its directory entry, so the
  // signed image digest still matches.
  std::string out = signedPe.substr(0, table) + entryBytes;
  // Only the size half of the entry changes, as the table keeps its offset. This size includes the
  // padding.
  WriteU32(out, entry + 4, static_cast<std::uint32_t>(entryBytes.size()));
  return out;
}

// The certificate authorities are created once and shared by the suite through static members.
// `ready_` becomes true only when every certificate was issued, and each test is skipped
// otherwise.
class WinTrustTimeStampTest : public ::testing::Test {
 protected:
  // A root of the store and a stranger's root, both valid for the whole test window; code signers
  // that expired 100 days ago after 100 days of validity, one of them for lifetime signing;
  // stamping authorities with and without the time-stamping usage, one that has expired since,
  // and one under the stranger.
  static void SetUpTestSuite() {
    if (!qxtest::HaveSigningTools()) return;
    // One clock reading serves all the validity windows, so their distances from each other are
    // exact.
    const std::time_t now = std::time(nullptr);
    dir_ = new qxtest::TempDir;
    trusted_ = new qxtest::DatedSigningCa(dir_->path() / "trusted", "Trusted", now - 400 * kDay, now + 400 * kDay);
    stranger_ = new qxtest::DatedSigningCa(dir_->path() / "stranger", "Stranger", now - 400 * kDay, now + 400 * kDay);
    // The stranger's stamper has the same name, usage and dates as the trusted "tsa", so the root
    // is what sets the two apart.
    ready_ = trusted_->ok() && stranger_->ok() &&
             trusted_->Issue("expired", "codeSigning", now - 200 * kDay, now - 100 * kDay) &&
             trusted_->Issue("tsa", "critical,timeStamping", now - 400 * kDay, now + 400 * kDay) &&
             trusted_->Issue("nousage", "codeSigning", now - 400 * kDay, now + 400 * kDay) &&
             trusted_->Issue("lifetime", "codeSigning,1.3.6.1.4.1.311.10.3.13", now - 200 * kDay, now - 100 * kDay) &&
             trusted_->Issue("oldtsa", "critical,timeStamping", now - 400 * kDay, now - 20 * kDay) &&
             stranger_->Issue("tsa", "critical,timeStamping", now - 400 * kDay, now + 400 * kDay);
    fs::create_directories(dir_->path() / "store");
    // Only the trusted root enters the store; the stranger's chains end at a root that is not in
    // it.
    if (ready_) fs::copy_file(trusted_->CaFile(), dir_->path() / "store" / "trusted.pem");
  }
  static void TearDownTestSuite() {
    // The pointers are still null when the tools were missing, and deleting null does nothing.
    delete trusted_;
    delete stranger_;
    delete dir_;
  }
  void SetUp() override {
    // Skipping returns from here at once, so the variable is not set. TearDown still runs, and
    // unsetting an absent variable is harmless.
    if (!ready_) GTEST_SKIP() << "openssl/osslsigncode missing";
    setenv("QX_TRUST_STORE_DIR", (dir_->path() / "store").c_str(), 1);
  }
  void TearDown() override { unsetenv("QX_TRUST_STORE_DIR"); }

  static qxtest::TempDir* dir_;
  static qxtest::DatedSigningCa* trusted_;
  static qxtest::DatedSigningCa* stranger_;
  static bool ready_;
};
qxtest::TempDir* WinTrustTimeStampTest::dir_ = nullptr;
qxtest::DatedSigningCa* WinTrustTimeStampTest::trusted_ = nullptr;
qxtest::DatedSigningCa* WinTrustTimeStampTest::stranger_ = nullptr;
bool WinTrustTimeStampTest::ready_ = false;

// The signer was valid from 200 to 100 days ago. A stamp 150 days old falls inside that window,
// one 50 days old comes after it and one 300 days old before it. The other rows vary the stamper,
// the form of the stamp or the damage around the good 150-day case.
TEST_F(WinTrustTimeStampTest, AStampInsideTheSignersValidityKeepsAnExpiredSignatureTrusted) {
  enum class Form { kNone, kRfc3161, kCountersignature };
  // Damage is done after signing and stamping, so it breaks a result that would otherwise be
  // complete.
  enum class Damage { kNone, kStampTime, kImage };
  struct Case {
    const char* name;
    const char* signer;
    Form form;
    qxtest::DatedSigningCa* stamperCa;
    const char* stamper;
    int stampDaysAgo;
    Damage damage;
    LONG expected;
  };
  // osslsigncode's authority stamps only with a certificate for time stamping: the stamper
  // without that usage is tried in the older form, which this test signs itself.
  const Case cases[] = {
      {"not-stamped", "expired", Form::kNone, trusted_, "", 0, Damage::kNone, CERT_E_EXPIRED},
      {"stamped-while-valid", "expired", Form::kRfc3161, trusted_, "tsa", 150, Damage::kNone, ERROR_SUCCESS},
      {"stamped-after-expiry", "expired", Form::kRfc3161, trusted_, "tsa", 50, Damage::kNone, CERT_E_EXPIRED},
      {"stamped-before-issue", "expired", Form::kRfc3161, trusted_, "tsa", 300, Damage::kNone, CERT_E_EXPIRED},
      {"stamper-expired-since", "expired", Form::kRfc3161, trusted_, "oldtsa", 150, Damage::kNone, ERROR_SUCCESS},
      {"lifetime-signer-stamped", "lifetime", Form::kRfc3161, trusted_, "tsa", 150, Damage::kNone, CERT_E_EXPIRED},
      {"untrusted-stamper", "expired", Form::kRfc3161, stranger_, "tsa", 150, Damage::kNone, TRUST_E_TIME_STAMP},
      {"stamp-time-altered", "expired", Form::kRfc3161, trusted_, "tsa", 150, Damage::kStampTime, TRUST_E_TIME_STAMP},
      {"image-altered", "expired", Form::kRfc3161, trusted_, "tsa", 150, Damage::kImage, TRUST_E_BAD_DIGEST},
      {"countersigned-while-valid", "expired", Form::kCountersignature, trusted_, "tsa", 150, Damage::kNone,
       ERROR_SUCCESS},
      {"countersigned-after-expiry", "expired", Form::kCountersignature, trusted_, "tsa", 50, Damage::kNone,
       CERT_E_EXPIRED},
      {"untrusted-countersigner", "expired", Form::kCountersignature, stranger_, "tsa", 150, Damage::kNone,
       TRUST_E_TIME_STAMP},
      {"countersigner-without-usage", "expired", Form::kCountersignature, trusted_, "nousage", 150, Damage::kNone,
       TRUST_E_TIME_STAMP},
      {"countersigned-time-altered", "expired", Form::kCountersignature, trusted_, "tsa", 150, Damage::kStampTime,
       TRUST_E_TIME_STAMP},
  };
  // Read later than the clock in SetUpTestSuite, but every stamp time lies at least 50 days from
  // either end of the signer's window, so the drift cannot change a result.
  const std::time_t now = std::time(nullptr);
  for (const Case& c : cases) {
    const fs::path out = dir_->path() / (std::string(c.name) + ".exe");
    const std::time_t stampTime = now - c.stampDaysAgo * kDay;
    // Only the RFC 3161 rows name a stamper here. The countersignature rows are first signed
    // without a stamp and get theirs below.
    ASSERT_TRUE(qxtest::SignWithTimeStamp(Fixture("ver_full.exe"), out, *trusted_, c.signer, *c.stamperCa,
                                          c.form == Form::kRfc3161 ? c.stamper : "", stampTime))
        << c.name;
    std::string bytes = qxtest::ReadFileBytes(out);
    if (c.form == Form::kCountersignature) {
      bytes = AddCountersignature(bytes, c.stamperCa->Cert(c.stamper), c.stamperCa->Key(c.stamper), stampTime);
      ASSERT_FALSE(bytes.empty()) << c.name;
    }
    if (c.damage == Damage::kStampTime) {
      // The stamp states its time as GeneralizedTime (RFC 3161) or UTCTime (countersignature).
      const std::string spelled = qxtest::GeneralizedTime(stampTime).substr(c.form == Form::kRfc3161 ? 0 : 2);
      const std::size_t at = bytes.find(spelled);
      ASSERT_NE(at, std::string::npos) << c.name;
      // Both indexes hit the last digit of the year: 3 in 20240315..., and 1 in 240315... once the
      // century is dropped. 2024 turns into 2020 and 2030 into 2031, and since the length is kept,
      // the DER structure still parses.
      const std::size_t yearDigit = at + (c.form == Form::kRfc3161 ? 3 : 1);
      bytes[yearDigit] = bytes[yearDigit] == '0' ? '1' : '0';  // another year, same length
    } else if (c.damage == Damage::kImage) {
      // One flipped bit in the hashed part of the image is enough to change its digest, while
      // signature and stamp stay intact.
      bytes[0x400] ^= 0x01;
    }
    std::string reason;
    // A mismatch does not end the loop, so one run reports every wrong row.
    EXPECT_EQ(VerifyBytes(bytes, &reason), c.expected) << c.name << ": " << reason;
  }
}

}  // namespace
