// CModuleVersion over real PE files and over our own program.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/module_version.h"

namespace {

// The path is built from the source directory, so the tests don't depend on the working directory.
CString Fixture(const char* name) {
  return CString((std::filesystem::path(QX_SOURCE_DIR) / "tests/data/pe" / name).wstring().c_str());
}

TEST(ModuleVersion, ReadsTheFirstTranslationsStrings) {
  CModuleVersion version;
  ASSERT_TRUE(version.LoadVersionInfo(Fixture("ver_full.exe")));
  EXPECT_EQ(version.dwSignature, 0xFEEF04BDu);
  // The major number sits in the high word and the minor in the low word, so this is 1.2.
  EXPECT_EQ(version.dwProductVersionMS, 0x00010002u);
  EXPECT_EQ(version.Language(), 0x0804);
  EXPECT_EQ(version.CodePage(), 1200);
  EXPECT_EQ(version.GetStringValue(L"ProductVersion"), CString(L"1.2.3.4"));
  EXPECT_EQ(version.GetStringValue(L"FileVersion"), CString(L"1, 2, 3, 4"));
  EXPECT_EQ(version.GetStringValue(L"NoSuchKey"), CString());
}

TEST(ModuleVersion, WithoutATranslationTableStringsAreReadUnder000004e4) {
  CModuleVersion version;
  ASSERT_TRUE(version.LoadVersionInfo(Fixture("ver_notrans.exe")));
  // The fallback pair matches 000004e4: language 0 and code page 0x04E4, which is 1252.
  EXPECT_EQ(version.Language(), 0);
  EXPECT_EQ(version.CodePage(), 1252);
  EXPECT_EQ(version.GetStringValue(L"ProductVersion"), CString(L"5.6.7.8"));
}

TEST(ModuleVersion, AFailedLoadForgetsTheEarlierFile) {
  CModuleVersion version;
  ASSERT_TRUE(version.LoadVersionInfo(Fixture("ver_full.exe")));
  // The same object is reused without a good load in between, so stale strings from the first file
  // would show up in the first round.
  for (const char* name : {"no_resources.exe", "icon_named.exe", "missing.exe"}) {
    EXPECT_FALSE(version.LoadVersionInfo(Fixture(name))) << name;
    EXPECT_EQ(version.dwSignature, 0u);
    EXPECT_EQ(version.CodePage(), 1252);
    EXPECT_EQ(version.GetStringValue(L"ProductVersion"), CString()) << name;
  }
  // An object that has loaded nothing must answer like one whose load failed.
  CModuleVersion fresh;
  EXPECT_EQ(fresh.GetStringValue(L"ProductVersion"), CString());
}

TEST(ModuleVersion, OwnProgramHasAFourPartProductVersion) {
  const auto program = std::filesystem::path(QX_BINARY_DIR) / "app" / "QXDeskhive_Wnd";
  // Stops here with a hint, as the test reads a built program and not a fixture.
  ASSERT_TRUE(std::filesystem::exists(program)) << "build the program target QXDeskhive_Wnd first";
  CModuleVersion version;
  ASSERT_TRUE(version.LoadVersionInfo(CString(program.wstring().c_str())));
  const CString text = version.GetStringValue(L"ProductVersion");
  int dots = 0;
  // Four parts mean three dots, as in 1.2.3.4.
  for (int i = 0; i < text.GetLength(); ++i) dots += text[i] == L'.' ? 1 : 0;
  EXPECT_EQ(dots, 3) << std::wstring(text.GetString());
  EXPECT_EQ(version.GetStringValue(L"FileVersion"), text);
}

}  // namespace
