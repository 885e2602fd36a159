// The user tools: a stored tool or its archive is run only when every program file of it has a
// signature that verifies; archives are unpacked safely into the tool's own folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/general_helpers.h"
#include "soft/user_tool.h"
#include "tests/support/code_signing.h"
#include "tests/support/raw_zip.h"
#include "tests/support/temp_home.h"
#include "win32/codepage.h"

namespace fs = std::filesystem;

namespace {

class UserToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qxtest::HaveSigningTools()) GTEST_SKIP() << "openssl/osslsigncode missing";
    ca_ = std::make_unique<qxtest::TestSigningCa>(pki_.path() / "ca", "Tools");
    ASSERT_TRUE(ca_->ok());
    fs::create_directories(pki_.path() / "store");
    fs::copy_file(ca_->CaFile(), pki_.path() / "store" / "ca.pem");
    setenv("QX_TRUST_STORE_DIR", (pki_.path() / "store").c_str(), 1);
    const fs::path pe = fs::path(QX_SOURCE_DIR) / "tests/data/pe/ver_full.exe";
    ASSERT_TRUE(ca_->Sign(pe, pki_.path() / "signed.exe"));
    signed_ = qxtest::ReadFileBytes(pki_.path() / "signed.exe");
    unsigned_ = qxtest::ReadFileBytes(pe);
    fs::create_directories(Tools());
    SetToolLauncher([this](const CString& program, const CString& folder) {
      started_.push_back(win32::WideToUtf8(program.GetString()) + " in " + win32::WideToUtf8(folder.GetString()));
      return true;
    });
  }
  void TearDown() override {
    SetToolLauncher(nullptr);
    unsetenv("QX_TRUST_STORE_DIR");
  }
  fs::path Tools() const { return home_.Documents() / "Tovrek Files" / "UserTool"; }
  std::string ToolPath(const std::string& relative) const {
    return win32::WideToUtf8(UserToolFolder().GetString()) + "\\" + relative;
  }

  qxtest::TempHome home_;
  qxtest::TempDir pki_;
  std::unique_ptr<qxtest::TestSigningCa> ca_;
  std::string signed_, unsigned_;
  std::vector<std::string> started_;
};

TEST_F(UserToolTest, AnArchiveWithNestedFoldersIsUnpackedIntoItsFolderAndItsProgramStartedThere) {
  qxtest::WriteFileBytes(
      Tools() / "Tool.zip",
      rawzip::Make({{"Tool.exe", signed_}, {"lib/helper.dll", signed_}, {"doc/read me.txt", "hello"}}));
  EXPECT_EQ(RunTool(L"Tool.zip"), ToolRunResult::kStarted);
  EXPECT_TRUE(fs::exists(Tools() / "Tool" / "lib" / "helper.dll"));
  EXPECT_TRUE(fs::exists(Tools() / "Tool" / "doc" / "read me.txt"));
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0], ToolPath("Tool\\Tool.exe") + " in " + ToolPath("Tool"));
  // A later run finds the program and unpacks nothing more.
  fs::remove(Tools() / "Tool" / "doc" / "read me.txt");
  EXPECT_EQ(RunTool(L"Tool.zip"), ToolRunResult::kStarted);
  EXPECT_FALSE(fs::exists(Tools() / "Tool" / "doc" / "read me.txt"));
}

TEST_F(UserToolTest, AToolWithAnUnsignedDllOrProgramIsNotStarted) {
  qxtest::WriteFileBytes(Tools() / "Bad.zip", rawzip::Make({{"Bad.exe", signed_}, {"bin/plugin.dll", unsigned_}}));
  EXPECT_EQ(RunTool(L"Bad.zip"), ToolRunResult::kNotTrusted);
  // A DLL that calls itself a text file is still a program file.
  qxtest::WriteFileBytes(Tools() / "Sly.zip", rawzip::Make({{"Sly.exe", signed_}, {"notes.txt", unsigned_}}));
  EXPECT_EQ(RunTool(L"Sly.zip"), ToolRunResult::kNotTrusted);
  qxtest::WriteFileBytes(Tools() / "Plain.exe", unsigned_);
  EXPECT_EQ(RunTool(L"Plain.exe"), ToolRunResult::kNotTrusted);
  qxtest::WriteFileBytes(Tools() / "Good.exe", signed_);
  EXPECT_EQ(RunTool(L"Good.exe"), ToolRunResult::kStarted);
  EXPECT_EQ(started_,
            std::vector<std::string>{ToolPath("Good.exe") + " in " + win32::WideToUtf8(UserToolFolder().GetString())});
}

TEST_F(UserToolTest, UnsafeArchivesAndNamesStartNothingAndWriteNothingOutside) {
  qxtest::WriteFileBytes(Tools() / "Escape.zip",
                         rawzip::Make({{"Escape.exe", signed_}, {"../../outside.exe", signed_}}));
  EXPECT_EQ(RunTool(L"Escape.zip"), ToolRunResult::kUnpackFailed);
  EXPECT_FALSE(fs::exists(home_.Documents() / "outside.exe"));
  EXPECT_FALSE(fs::exists(Tools() / "Escape"));
  const std::string whole = rawzip::Make({{"Cut.exe", signed_}});
  qxtest::WriteFileBytes(Tools() / "Cut.zip", whole.substr(0, whole.size() / 2));
  EXPECT_EQ(RunTool(L"Cut.zip"), ToolRunResult::kUnpackFailed);
  qxtest::WriteFileBytes(Tools() / "NoProgram.zip", rawzip::Make({{"other.exe", signed_}}));
  EXPECT_EQ(RunTool(L"NoProgram.zip"), ToolRunResult::kUnpackFailed);
  for (const wchar_t* name : {L"..\\Good.exe", L"/etc/passwd", L"", L"Missing.exe"})
    EXPECT_EQ(RunTool(name), ToolRunResult::kMissing) << win32::WideToUtf8(name);
  EXPECT_TRUE(started_.empty());
}

}  // namespace
