#include "tests/support/code_signing.h"

#include <cstdlib>
#include <fstream>

namespace qxtest {
namespace {

bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

}  // namespace

std::string GeneralizedTime(std::time_t when) {
  char text[32];
  struct tm parts {};
  gmtime_r(&when, &parts);
  std::strftime(text, sizeof text, "%Y%m%d%H%M%SZ", &parts);
  return text;
}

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

DatedSigningCa::DatedSigningCa(const std::filesystem::path& folder, const std::string& name, std::time_t from,
                               std::time_t until)
    : folder_(folder), name_(name) {
  std::filesystem::create_directories(folder_);
  {
    std::ofstream config(folder_ / "ca.cnf");
    config << "[ca]\ndefault_ca=dated\n[dated]\ndatabase=index.txt\nnew_certs_dir=.\nserial=serial\n"
           << "default_md=sha256\npolicy=any\nunique_subject=no\n[any]\ncommonName=supplied\n";
    std::ofstream(folder_ / "index.txt");
    std::ofstream(folder_ / "serial") << "01\n";
    std::ofstream(folder_ / "root.ext") << "basicConstraints=critical,CA:TRUE\nkeyUsage=keyCertSign\n";
  }
  ok_ = Run("(cd " + Quote(folder_) + " && openssl req -newkey rsa:2048 -nodes -subj '/CN=" + name +
            " Dated Root' -keyout ca.key -out ca.csr && openssl ca -batch -config ca.cnf -selfsign -keyfile ca.key " +
            "-in ca.csr -startdate " + GeneralizedTime(from) + " -enddate " + GeneralizedTime(until) +
            " -extfile root.ext -out ca.pem)");
}

bool DatedSigningCa::Issue(const std::string& stem, const std::string& usage, std::time_t from, std::time_t until) {
  std::ofstream(folder_ / (stem + ".ext")) << "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n"
                                           << "extendedKeyUsage=" << usage << "\n";
  return Run("(cd " + Quote(folder_) + " && openssl req -newkey rsa:2048 -nodes -subj '/CN=" + name_ + " " + stem +
             "' -keyout " + stem + ".key -out " + stem + ".csr && openssl ca -batch -config ca.cnf -cert ca.pem " +
             "-keyfile ca.key -in " + stem + ".csr -startdate " + GeneralizedTime(from) + " -enddate " +
             GeneralizedTime(until) + " -extfile " + stem + ".ext -out " + stem + ".pem)");
}

bool SignWithTimeStamp(const std::filesystem::path& in, const std::filesystem::path& out, const DatedSigningCa& ca,
                       const std::string& signer, const DatedSigningCa& stamperCa, const std::string& stamper,
                       std::time_t stampTime) {
  std::filesystem::remove(out);
  std::string command = "osslsigncode sign -h sha256 -certs " + Quote(ca.Cert(signer)) + " -ac " + Quote(ca.CaFile()) +
                        " -key " + Quote(ca.Key(signer));
  if (!stamper.empty())
    command += " -TSA-certs " + Quote(stamperCa.Cert(stamper)) + " -TSA-key " + Quote(stamperCa.Key(stamper)) +
               " -TSA-time " + std::to_string(static_cast<long long>(stampTime));
  return Run(command + " -in " + Quote(in) + " -out " + Quote(out));
}

}  // namespace qxtest
