#pragma once
// A test certification authority for code signing, made with the openssl tool, and Authenticode
// signatures made with osslsigncode: the peers the program's signature check is tested against.

#include <ctime>
#include <filesystem>
#include <string>

namespace qxtest {

class TestSigningCa {
 public:
  // Makes, in `folder`: a root CA (ca.pem, the file a trust store holds), a code-signing leaf
  // under it (signer.pem, signer.key) and, when `codeSigningUsage` is false, a leaf that names
  // only the server usage instead. `name` tells two authorities apart.
  TestSigningCa(const std::filesystem::path& folder, const std::string& name, bool codeSigningUsage = true);

  bool ok() const { return ok_; }
  std::filesystem::path CaFile() const { return folder_ / "ca.pem"; }
  // Copies `in` signed with the leaf to `out`; false when osslsigncode fails. `hash` is "sha256"
  // or "sha1".
  bool Sign(const std::filesystem::path& in, const std::filesystem::path& out,
            const std::string& hash = "sha256") const;

 private:
  std::filesystem::path folder_;
  bool ok_ = false;
};

// A test authority made with `openssl ca`, whose certificates carry chosen validity periods: for
// signatures that outlive their signer's certificate and for the time-stamping authorities that
// vouch for them.
class DatedSigningCa {
 public:
  // Makes, in `folder`, a root (ca.pem) valid from `from` until `until`.
  DatedSigningCa(const std::filesystem::path& folder, const std::string& name, std::time_t from, std::time_t until);

  bool ok() const { return ok_; }
  std::filesystem::path CaFile() const { return folder_ / "ca.pem"; }
  // Issues <stem>.pem and <stem>.key, valid from `from` until `until`, with the extended key
  // usage `usage` as openssl writes it ("codeSigning", "critical,timeStamping").
  bool Issue(const std::string& stem, const std::string& usage, std::time_t from, std::time_t until);
  std::filesystem::path Cert(const std::string& stem) const { return folder_ / (stem + ".pem"); }
  std::filesystem::path Key(const std::string& stem) const { return folder_ / (stem + ".key"); }

 private:
  std::filesystem::path folder_;
  std::string name_;
  bool ok_ = false;
};

// Copies `in` to `out` signed with `signer` (a leaf of `ca`) and, when `stamper` is not empty,
// stamped by osslsigncode's built-in authority with `stamper` (a leaf of `stamperCa`) at `stampTime`.
bool SignWithTimeStamp(const std::filesystem::path& in, const std::filesystem::path& out, const DatedSigningCa& ca,
                       const std::string& signer, const DatedSigningCa& stamperCa, const std::string& stamper,
                       std::time_t stampTime);

// `when` as YYYYMMDDHHMMSSZ: how `openssl ca` takes a date and how a time-stamp token states its
// time (a countersignature's UTCTime drops the first two digits).
std::string GeneralizedTime(std::time_t when);

// Whether the signing tools are on PATH.
bool HaveSigningTools();

}  // namespace qxtest
