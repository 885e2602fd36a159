#pragma once
// The countersigned time stamp of an Authenticode signature.
//
// A stamping authority vouches that a signature existed at a time by signing a hash of the
// signer's encrypted digest (the SignerInfo's signature value). The stamp travels as an unsigned
// attribute of that SignerInfo, in one of two forms:
// - RFC 3161 (attribute 1.3.6.1.4.1.311.3.3.1): a TimeStampToken, a SignedData over a TSTInfo
//   whose message imprint is the hash and whose genTime is the time;
// - the older Authenticode countersignature (PKCS#9 countersignature): a SignerInfo whose signed
//   messageDigest is the hash and whose signingTime is the time.
// A stamp counts only when its hash matches, its own signature verifies, and its signer chains,
// at the stamped time, to the same trust store and carries the time-stamping usage.

#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <ctime>
#include <string>

namespace win32 {

struct TimeStampVerdict {
  enum class State {
    kAbsent,  // no stamp: the signer's chain is judged now
    kValid,   // the signer's chain is judged at `time`
    kBroken,  // a stamp is there and fails a check: the whole signature fails
  };
  State state = State::kAbsent;
  std::time_t time = 0;
  std::string reason;  // kBroken: why, for the run log
};

// Checks the stamp on `signer`, one of the SignerInfos of `signature` (whose certificate set the
// older form names its countersigner from), against `store`.
TimeStampVerdict CheckTimeStamp(PKCS7* signature, PKCS7_SIGNER_INFO* signer, X509_STORE* store);

}  // namespace win32
