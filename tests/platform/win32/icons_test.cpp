// Icon groups of real PE files, compared with the ".ico" files they were made from and checked
// by icoutils.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/command_output.h"
#include "tests/support/temp_home.h"
#include "win32/icons.h"
#include "win32/pe_image.h"

namespace {

std::filesystem::path Fixture(const char* name) {
  return std::filesystem::path(QX_SOURCE_DIR) / "tests/data/pe" / name;
}

// Takes the one group out of the program, parses the result and the source icon with the same
// parser, and compares them image by image. Then icotool reads the extracted file as an
// independent check.
TEST(Icons, AGroupBecomesTheIcoFileItWasMadeFrom) {
  const auto image = win32::PeImage::FromFile(Fixture("ver_full.exe").wstring());
  ASSERT_TRUE(image);
  DWORD error = 0;
  const auto groups = win32::IconGroups(*image, &error);
  ASSERT_TRUE(groups);
  ASSERT_EQ(groups->size(), 1u);
  const auto ico = win32::ExtractIconGroupToIco(*image, groups->front(), &error);
  ASSERT_TRUE(ico) << error;

  const std::string source = qxtest::ReadFileBytes(Fixture("full.ico"));
  const auto extracted = win32::ParseIcoFile(win32::ByteView(*ico));
  const auto original = win32::ParseIcoFile(win32::ByteView(source));
  ASSERT_TRUE(extracted);
  ASSERT_TRUE(original);
  ASSERT_EQ(extracted->size(), 4u);
  // The counts must agree before the loop, which indexes both lists with the same i.
  ASSERT_EQ(extracted->size(), original->size());
  for (std::size_t i = 0; i < extracted->size(); ++i) {
    EXPECT_EQ((*extracted)[i].entry.width, (*original)[i].entry.width);
    EXPECT_EQ((*extracted)[i].entry.bitCount, 32);
    // The image data is compared rather than the whole files, so the position of an image within
    // its file does not matter.
    EXPECT_EQ((*extracted)[i].bytes.AsString(), (*original)[i].bytes.AsString()) << "image " << i;
  }

  const qxtest::TempDir dir;
  const auto path = dir.path() / "group.ico";
  qxtest::WriteFileBytes(path, *ico);
  // The quotes keep the path one shell word, and "2>&1" brings icotool's own errors into the
  // listing shown on failure.
  const std::string listing = qxtest::CommandOutput("icotool -l '" + path.string() + "' 2>&1");
  // icotool counts images from 1, so index 3 is the third image.
  EXPECT_NE(listing.find("--index=3 --width=48 --height=48 --bit-depth=32"), std::string::npos) << listing;
  EXPECT_NE(listing.find("--index=4 --width=256 --height=256"), std::string::npos) << listing;
}

TEST(Icons, NamedGroupsAreListedByName) {
  const auto image = win32::PeImage::FromFile(Fixture("icon_named.exe").wstring());
  ASSERT_TRUE(image);
  const auto groups = win32::IconGroups(*image, nullptr);
  ASSERT_TRUE(groups);
  ASSERT_EQ(groups->size(), 1u);
  EXPECT_FALSE(groups->front().isId);
  EXPECT_EQ(groups->front().name, L"MAINICON");
  // Names match without regard to letter case, both in a comparison of keys here and in the
  // extraction below.
  EXPECT_TRUE(groups->front().Matches(win32::ResourceKey::Name(L"mainicon")));
  EXPECT_TRUE(win32::ExtractIconGroupToIco(*image, win32::ResourceKey::Name(L"MainIcon"), nullptr));
}

TEST(Icons, ImageHeadersOfBitmapsAndPngs) {
  // A bitmap header of 40 bytes that starts with its own size. The fields are little-endian, so
  // for values below 256 setting the lowest byte is enough.
  std::string bitmap(40, '\0');
  bitmap[0] = 40;
  bitmap[4] = 48;   // width
  bitmap[8] = 96;   // stored height: colour and mask rows
  bitmap[12] = 1;   // planes
  bitmap[14] = 32;  // bits
  auto header = win32::ReadIconImageHeader(win32::ByteView(bitmap));
  ASSERT_TRUE(header);
  EXPECT_FALSE(header->png);
  EXPECT_EQ(header->width, 48);
  // The height comes back as stored, 96 for an icon 48 high, so callers must halve it themselves
  // for a bitmap.
  EXPECT_EQ(header->height, 96);
  // One byte short of the full header must fail.
  EXPECT_FALSE(win32::ReadIconImageHeader(win32::ByteView(bitmap.substr(0, 39))));
  bitmap[4] = '\0';
  EXPECT_FALSE(win32::ReadIconImageHeader(win32::ByteView(bitmap)));  // zero width

  const std::string png = qxtest::ReadFileBytes(Fixture("png.ico"));
  const auto images = win32::ParseIcoFile(win32::ByteView(png));
  ASSERT_TRUE(images);
  ASSERT_EQ(images->size(), 2u);
  header = win32::ReadIconImageHeader((*images)[1].bytes);
  ASSERT_TRUE(header);
  EXPECT_TRUE(header->png);
  EXPECT_EQ(header->width, 64);
  // A PNG has no mask rows, so its height is the real one and must not be halved.
  EXPECT_EQ(header->height, 64);
}

TEST(Icons, MissingImagesAndNonIconGroupsFail) {
  const auto image = win32::PeImage::FromFile(Fixture("icon_missing.exe").wstring());
  ASSERT_TRUE(image);
  DWORD error = 0;
  // A group whose image cannot be found fails as a whole and gives no partial file.
  EXPECT_FALSE(win32::ExtractIconGroupToIco(*image, win32::ResourceKey::Id(1), &error));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));

  const auto bare = win32::PeImage::FromFile(Fixture("no_resources.exe").wstring());
  ASSERT_TRUE(bare);
  // Without resources the call fails with an error rather than giving an empty list.
  EXPECT_FALSE(win32::IconGroups(*bare, &error));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
}

}  // namespace
