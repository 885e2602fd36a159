#include "cloud/oss_settings.h"
#include "core/general_helpers.h"
#include "tests/support/temp_home.h"

#include <gtest/gtest.h>

namespace {

TEST(OssSettings, EndpointComesFromTheSettingsFile) {
  qxtest::TempDir program;
  SetAppDirOverride(CString(program.path().wstring().c_str()) + L"/");
  EXPECT_EQ(cloud::GetOssEndpoint(), cloud::kDefaultOssEndpoint);
  std::filesystem::create_directories(program.path() / "SoftInfo");
  qxtest::WriteFileBytes(program.path() / "SoftInfo" / "msgs.ini", "[Oss]\r\nendpoint=localhost:18080\r\n");
  EXPECT_EQ(cloud::GetOssEndpoint(), "localhost:18080");
  SetAppDirOverride(L"");
}

}  // namespace
