#include "tests/support/code_signing.h"

#include <cstdlib>
#include <fstream>

namespace qxtest {
namespace {

bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

}  // namespace

bool HaveSigningTools() { return Run("command -v openssl") && Run("command -v osslsigncode"); }

TestSigningCa::TestSigningCa(const std::filesystem::path& folder, const std::string& name, bool codeSigningUsage)
    : folder_(folder) {
  std::filesystem::create_directories(folder_);
  {
    std::ofstream ext(folder_ / "leaf.ext");
    ext << "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n"
        << "extendedKeyUsage=" << (codeSigningUsage ? "codeSigning" : "serverAuth") << "\n";
  }
  const std::string f = folder_.string() + "/";
  ok_ = Run("openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj '/CN=" + name + " Test Root' -keyout '" + f +
            "ca.key' -out '" + f + "ca.pem' -addext basicConstraints=critical,CA:TRUE -addext keyUsage=keyCertSign") &&
        Run("openssl req -newkey rsa:2048 -nodes -subj '/CN=" + name + " Test Signer' -keyout '" + f +
            "signer.key' -out '" + f + "signer.csr'") &&
        Run("openssl x509 -req -in '" + f + "signer.csr' -CA '" + f + "ca.pem' -CAkey '" + f +
            "ca.key' -CAcreateserial -days 30 -extfile '" + f + "leaf.ext' -out '" + f + "signer.pem'");
}

bool TestSigningCa::Sign(const std::filesystem::path& in, const std::filesystem::path& out,
                         const std::string& hash) const {
  std::filesystem::remove(out);
  return Run("osslsigncode sign -h " + hash + " -certs " + Quote(folder_ / "signer.pem") + " -ac " + Quote(CaFile()) +
             " -key " + Quote(folder_ / "signer.key") + " -in " + Quote(in) + " -out " + Quote(out));
}

}  // namespace qxtest
