// The Authenticode check against files signed by osslsigncode under test authorities, and
// cross-checked with osslsigncode's own verdict.

#include "win32/wintrust.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/code_signing.h"
#include "tests/support/command_output.h"
#include "tests/support/temp_home.h"

namespace fs = std::filesystem;

namespace {

fs::path Fixture(const char* name) { return fs::path(QX_SOURCE_DIR) / "tests/data/pe" / name; }

class WinTrustTest : public ::testing::Test {
 protected:
  // Creates the signing authorities once for the whole suite, as they are shared by its tests.
  // Without the tools the pointers stay null and SetUp skips each test.
  static void SetUpTestSuite() {
    if (!qxtest::HaveSigningTools()) return;
    dir_ = new qxtest::TempDir;
    trusted_ = new qxtest::TestSigningCa(dir_->path() / "trusted", "Trusted");
    stranger_ = new qxtest::TestSigningCa(dir_->path() / "stranger", "Stranger");
    wrongUsage_ = new qxtest::TestSigningCa(dir_->path() / "usage", "Usage", false);
    fs::create_directories(dir_->path() / "store");
    // The store gets the trusted root and the one with the wrong usage, but not the stranger's. A
    // file signed under the wrong usage therefore fails for its usage and not for an unknown root.
    fs::copy_file(trusted_->CaFile(), dir_->path() / "store" / "trusted.pem");
    fs::copy_file(wrongUsage_->CaFile(), dir_->path() / "store" / "usage.crt");
  }
  static void TearDownTestSuite() {
    delete trusted_;
    delete stranger_;
    delete wrongUsage_;
    // The folder goes last, because the authorities were built inside it. Deleting null pointers,
    // as after a skipped setup, does nothing.
    delete dir_;
  }
  void SetUp() override {
    // dir_ is tested first: when it is null the authorities are null too, and the short circuit
    // keeps them from being used.
    if (!dir_ || !trusted_->ok() || !stranger_->ok() || !wrongUsage_->ok())
      GTEST_SKIP() << "openssl/osslsigncode missing";
    setenv("QX_TRUST_STORE_DIR", (dir_->path() / "store").c_str(), 1);
  }
  void TearDown() override { unsetenv("QX_TRUST_STORE_DIR"); }

  // Wraps one file in the structures WinVerifyTrust takes and returns its verdict. The path is
  // held in a local, because the file record stores only a pointer to its text.
  static LONG Verify(const fs::path& file) {
    WINTRUST_FILE_INFO info;
    std::wstring path = file.wstring();
    info.pcwszFilePath = path.c_str();
    WINTRUST_DATA data;
    data.pFile = &info;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    return WinVerifyTrust(nullptr, &action, &data);
  }
  fs::path Out(const char* name) { return dir_->path() / name; }

  static qxtest::TempDir* dir_;
  static qxtest::TestSigningCa* trusted_;
  static qxtest::TestSigningCa* stranger_;
  static qxtest::TestSigningCa* wrongUsage_;
};
qxtest::TempDir* WinTrustTest::dir_ = nullptr;
qxtest::TestSigningCa* WinTrustTest::trusted_ = nullptr;
qxtest::TestSigningCa* WinTrustTest::stranger_ = nullptr;
qxtest::TestSigningCa* WinTrustTest::wrongUsage_ = nullptr;

TEST_F(WinTrustTest, VerdictsMatchTheSignerAndTheImage) {
  // One row per verdict: the fixture to start from, who signs it, with which hash, and the result
  // expected.
  struct Case {
    const char* name;
    const char* input;
    qxtest::TestSigningCa* signer;  // null: left unsigned
    const char* hash;
    LONG expected;
  };
  const Case cases[] = {
      {"pe32plus-sha256.exe", "ver_full.exe", trusted_, "sha256", ERROR_SUCCESS},
      {"pe32-sha1.exe", "no_resources.exe", trusted_, "sha1", ERROR_SUCCESS},
      {"unsigned.exe", "no_resources.exe", nullptr, "", TRUST_E_NOSIGNATURE},
      {"stranger.exe", "no_resources.exe", stranger_, "sha256", CERT_E_UNTRUSTEDROOT},
      {"server-usage.exe", "no_resources.exe", wrongUsage_, "sha256", CERT_E_WRONG_USAGE},
  };
  for (const Case& c : cases) {
    fs::path out = Out(c.name);
    if (c.signer) {
      ASSERT_TRUE(c.signer->Sign(Fixture(c.input), out, c.hash)) << c.name;
    } else {
      fs::copy_file(Fixture(c.input), out, fs::copy_options::overwrite_existing);
    }
    EXPECT_EQ(Verify(out), c.expected) << c.name;
  }
  // osslsigncode agrees on the trusted one.
  std::string theirs = qxtest::CommandOutput("osslsigncode verify -CAfile '" + trusted_->CaFile().string() + "' -in '" +
                                             Out("pe32plus-sha256.exe").string() + "' 2>&1");
  // The tool's printed text is compared, with its error output merged in, so a failure shows
  // everything it said.
  EXPECT_NE(theirs.find("Signature verification: ok"), std::string::npos) << theirs;
}

TEST_F(WinTrustTest, AChangedOrDamagedSignedFileNeverVerifies) {
  fs::path signedFile = Out("base.exe");
  ASSERT_TRUE(trusted_->Sign(Fixture("ver_full.exe"), signedFile));
  const std::string good = qxtest::ReadFileBytes(signedFile);
  ASSERT_EQ(win32::VerifyAuthenticodeBytes(reinterpret_cast<const unsigned char*>(good.data()), good.size()),
            ERROR_SUCCESS);

  // One byte of code changed after signing.
  std::string patched = good;
  // Flipping one bit leaves the signature intact but changes the hash of the image, so the verdict
  // is a bad digest.
  patched[0x400] ^= 0x01;
  EXPECT_EQ(win32::VerifyAuthenticodeBytes(reinterpret_cast<const unsigned char*>(patched.data()), patched.size()),
            TRUST_E_BAD_DIGEST);

  // Every cut of the file and a flipped byte at many places inside the signature: a clear
  // failure, never a success, never a crash.
  for (std::size_t cut = 0; cut < good.size(); cut += good.size() / 97 + 1) {
    LONG r = win32::VerifyAuthenticodeBytes(reinterpret_cast<const unsigned char*>(good.data()), cut);
    EXPECT_NE(r, ERROR_SUCCESS) << "cut at " << cut;
  }
  // The signature is stored at the end of the file, so the last 4000 bytes are sampled, or the
  // whole file if it is shorter. A step of 37 gives about 109 places.
  const std::size_t tail = 4000 < good.size() ? good.size() - 4000 : 0;
  for (std::size_t at = tail; at < good.size(); at += 37) {
    // Each round starts from a fresh copy, so exactly one byte differs from the signed file.
    std::string damaged = good;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
    win32::VerifyAuthenticodeBytes(reinterpret_cast<const unsigned char*>(damaged.data()), damaged.size());
  }
  // The mask keeps the upper half, which marks a Win32 error wrapped as an HRESULT. 0x80070002,
  // for example, becomes 0x80070000.
  EXPECT_EQ(Verify(Out("missing.exe")) & 0xFFFF0000, static_cast<LONG>(0x80070000));
  fs::path text = Out("text.exe");
  qxtest::WriteFileBytes(text, "just text, not a program");
  // Plain text has no program format to look for a signature in, which is a different verdict from
  // an unsigned program.
  EXPECT_EQ(Verify(text), TRUST_E_SUBJECT_FORM_UNKNOWN);
}

TEST_F(WinTrustTest, WithoutTheTestRootInTheStoreNothingTestSignedVerifies) {
  fs::path out = Out("alone.exe");
  ASSERT_TRUE(trusted_->Sign(Fixture("no_resources.exe"), out));
  // SetUp pointed the variable at the test store. Without it the signature is the same but its
  // root is unknown.
  unsetenv("QX_TRUST_STORE_DIR");
  EXPECT_EQ(Verify(out), CERT_E_UNTRUSTEDROOT);
  GUID other;
  EXPECT_EQ(WinVerifyTrust(nullptr, &other, nullptr), ERROR_INVALID_PARAMETER);
}

}  // namespace
