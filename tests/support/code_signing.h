#pragma once
// A test certification authority for code signing, made with the openssl tool, and Authenticode
// signatures made with osslsigncode: the peers the program's signature check is tested against.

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

// Whether the signing tools are on PATH.
bool HaveSigningTools();

}  // namespace qxtest
