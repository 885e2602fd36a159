// ExtractIconToFile over real PE files, and the icon cache folders.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/general_helpers.h"
#include "core/icon_cache.h"
#include "tests/core/data_folders.h"
#include "tests/support/temp_home.h"
#include "win32/icons.h"

namespace {

std::filesystem::path Fixture(const char* name) {
  return std::filesystem::path(QX_SOURCE_DIR) / "tests/data/pe" / name;
}

// Returns what the command prints, gathered in chunks of up to 511 characters. If the pipe cannot
// be opened the result is empty, and the exit status is not passed on, so callers judge by the
// text. They add 2>&1 so that an error message shows up in the comparison.
std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

// Copies four bytes in the machine's own order, which equals the file's order on a little-endian
// machine. memcpy is used because the offset need not be aligned; at + 4 must not exceed the size
// of s.
std::uint32_t Get32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}

class IconCacheTest : public ::testing::Test {
 protected:
  DWORD Extract(const char* fixture, CIconGroupNames& names) {
    return ExtractIconToFile(CString(Fixture(fixture).wstring().c_str()), names, CString(ico_.wstring().c_str()));
  }
  qxtest::TempDir dir_;
  // Has to stay below dir_: members are initialised in the order of their declaration, and this
  // one is built from dir_.
  std::filesystem::path ico_ = dir_.path() / "out.ico";
};

TEST_F(IconCacheTest, TheLargestImageBelow20000BytesIsWrittenAsASingleImageIcon) {
  CIconGroupNames names;
  ASSERT_EQ(Extract("ver_full.exe", names), 0u);
  // The extraction also reports the icon groups it found: here one with the numeric id 1 and none
  // with a name.
  EXPECT_EQ(names.idCount, 1);
  EXPECT_EQ(names.ids[0], 1);
  EXPECT_EQ(names.nameCount, 0);

  const std::string ico = qxtest::ReadFileBytes(ico_);
  // 22 bytes are the 6-byte icon header plus one 16-byte directory entry. 9640 is a 40-byte bitmap
  // header, 48 x 48 x 4 = 9216 bytes of colour and a mask of 48 rows of 8 bytes, 384 in all.
  ASSERT_EQ(ico.size(), 22u + 9640u);  // the 48x48 image, never the 270 KB 256x256 one
  // The last four bytes are the image size, 0x25A8 = 9640, low byte first. The offset that follows
  // is checked separately below.
  const unsigned char expectedHeader[18] = {0, 0, 1, 0, 1, 0, 48, 48, 0, 0, 1, 0, 32, 0, 0xA8, 0x25, 0, 0};
  EXPECT_EQ(std::memcmp(ico.data(), expectedHeader, sizeof expectedHeader), 0);
  EXPECT_EQ(Get32(ico, 18), 22u);

  // The image is the stored one with biSizeImage zeroed.
  const std::string source = qxtest::ReadFileBytes(Fixture("full.ico"));
  const auto images = win32::ParseIcoFile(win32::ByteView(source));
  ASSERT_TRUE(images);
  std::string expected((*images)[2].bytes.AsString());
  // biSizeImage lies 20 bytes into the bitmap header, after size, width, height, planes, bit count
  // and compression. Everything else must match the source byte for byte.
  std::memset(expected.data() + 20, 0, 4);
  EXPECT_EQ(ico.substr(22), expected);

  // icotool reads the file independently of the code under test, so it has to be installed where
  // the tests run.
  const std::string listing = RunCommand("icotool -l '" + ico_.string() + "' 2>&1");
  EXPECT_EQ(listing, "--icon --index=1 --width=48 --height=48 --bit-depth=32 --palette-size=0\n");
}

TEST_F(IconCacheTest, ANamedGroupIsUsedWhenThereAreNoIds) {
  CIconGroupNames names;
  ASSERT_EQ(Extract("icon_named.exe", names), 0u);
  EXPECT_EQ(names.idCount, 0);
  ASSERT_EQ(names.nameCount, 1);
  EXPECT_EQ(names.names[0], CString(L"MAINICON"));
  const std::string ico = qxtest::ReadFileBytes(ico_);
  // Byte 6 is the width. At 32 bits per pixel a 32x32 image takes 40 + 4096 + 128 = 4264 bytes and
  // a 16x16 one 40 + 1024 + 64 = 1128, so the larger picture is chosen.
  EXPECT_EQ(static_cast<unsigned char>(ico[6]), 32);  // 4264 bytes beat 1128
}

TEST_F(IconCacheTest, APngImageIsKeptWhole) {
  // The 16521-byte PNG beats the 1128-byte bitmap; a PNG has no biSizeImage to clear.
  CIconGroupNames names;
  ASSERT_EQ(Extract("icon_png.exe", names), 0u);
  const std::string ico = qxtest::ReadFileBytes(ico_);
  const std::string source = qxtest::ReadFileBytes(Fixture("png.ico"));
  const auto images = win32::ParseIcoFile(win32::ByteView(source));
  ASSERT_TRUE(images);
  // The image starts right after the 22-byte header, and nothing in it may be cleared: four zeroed
  // bytes at offset 20 would damage a PNG, where they belong to its first chunk.
  EXPECT_EQ(ico.substr(22), std::string((*images)[1].bytes.AsString()));  // not altered
  EXPECT_EQ(ico[6], 64);                                                  // the picture's own size, not half of it
  EXPECT_EQ(ico[7], 64);
  EXPECT_EQ(RunCommand("icotool -l '" + ico_.string() + "' 2>&1"),
            "--icon --index=1 --width=64 --height=64 --bit-depth=32 --palette-size=0\n");
}

TEST_F(IconCacheTest, FailuresGiveTheirCodeAndLeaveNoFile) {
  struct Case {
    const char* fixture;
    DWORD result;
  };
  // Each stage of the search has its own code: the file is missing, it has no resources, it has no
  // icon group, the group names an absent image, or no image is suitable. A caller can therefore
  // tell how far the extraction got.
  const Case cases[] = {
      {"icon_oversize.exe", kIconNoUsableImage},            // only a 67624-byte image
      {"icon_wide.exe", kIconNoUsableImage},                // 1200 pixels wide
      {"icon_missing.exe", ERROR_RESOURCE_NAME_NOT_FOUND},  // names an image it lacks
      {"no_resources.exe", ERROR_RESOURCE_DATA_NOT_FOUND},
      {"ver_notrans.exe", ERROR_RESOURCE_TYPE_NOT_FOUND},  // resources, but no icon group
      {"missing.exe", ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    CIconGroupNames names;
    EXPECT_EQ(Extract(c.fixture, names), c.result) << c.fixture;
    // All cases share one output path, so a file left behind by one of them would also fail those
    // after it.
    EXPECT_FALSE(std::filesystem::exists(ico_)) << c.fixture;
  }
  // A file that is no PE image at all.
  qxtest::WriteFileBytes(dir_.path() / "text.exe", "MZ but nothing more");
  CIconGroupNames names;
  // The MZ mark alone is not enough: with no PE header behind it the file is refused. The call is
  // written out because Extract looks only among the fixtures.
  EXPECT_EQ(
      ExtractIconToFile(CString((dir_.path() / "text.exe").wstring().c_str()), names, CString(ico_.wstring().c_str())),
      static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
}

TEST_F(IconCacheTest, AFailedExtractionKeepsAnOlderIconWhole) {
  // A failed extraction must not touch the file already at the output path; the successful one
  // afterwards replaces it, as the exact size shows.
  qxtest::WriteFileBytes(ico_, "older icon");
  CIconGroupNames names;
  EXPECT_NE(Extract("icon_oversize.exe", names), 0u);
  EXPECT_EQ(qxtest::ReadFileBytes(ico_), "older icon");
  EXPECT_EQ(Extract("ver_full.exe", names), 0u);
  EXPECT_EQ(qxtest::ReadFileBytes(ico_).size(), 22u + 9640u);
}

TEST(IcoHeader, FieldsFollowTheImageHeader) {
  struct Case {
    bool png;
    LONG width;
    LONG storedHeight;
    WORD planes;
    WORD bitCount;
    unsigned char widthByte, heightByte, colourCount;
  };
  // A bitmap inside an icon counts its colour rows and mask rows in one height, so the header gets
  // half of it: 96 becomes 48. The colour count is 2 to the power of planes times bits per pixel,
  // so 1 x 4 and 2 x 2 both give 16, and from 8 bits upwards the byte is 0.
  const Case cases[] = {
      {false, 16, 32, 1, 1, 16, 16, 2},                                      // monochrome: 2 colours
      {false, 32, 64, 1, 4, 32, 32, 16},                                     // 16 colours
      {false, 32, 64, 2, 2, 32, 32, 16},                                     // planes times bits per pixel decides
      {false, 48, 96, 1, 8, 48, 48, 0},                                      // 256 colours are written as 0
      {false, 48, 96, 1, 32, 48, 48, 0}, {false, 256, 512, 1, 32, 0, 0, 0},  // 256 pixels do not fit the byte
      {true, 64, 64, 1, 32, 64, 64, 0},                                      // a PNG's height is the picture's own
  };
  for (const Case& c : cases) {
    IconImageInfo info;
    info.png = c.png;
    info.width = c.width;
    info.storedHeight = c.storedHeight;
    info.planes = c.planes;
    info.bitCount = c.bitCount;
    // The three low bytes of this size all differ, so a wrong byte order would show; it has to
    // appear as 45 23 01 00.
    const std::string header = WriteIcoHeader(info, 0x12345);
    ASSERT_EQ(header.size(), 22u);
    // Type 1 and an image count of 1 come first, then the directory entry: width, height, colours,
    // a zero byte, planes, bit count, image size and the offset 22. Planes and bit count are
    // two-byte fields, but every case fits the low byte, so the high one is written as 0.
    const unsigned char expected[22] = {0,
                                        0,
                                        1,
                                        0,
                                        1,
                                        0,
                                        c.widthByte,
                                        c.heightByte,
                                        c.colourCount,
                                        0,
                                        static_cast<unsigned char>(c.planes),
                                        0,
                                        static_cast<unsigned char>(c.bitCount),
                                        0,
                                        0x45,
                                        0x23,
                                        0x01,
                                        0,
                                        22,
                                        0,
                                        0,
                                        0};
    EXPECT_EQ(std::memcmp(header.data(), expected, sizeof expected), 0)
        << c.width << "x" << c.storedHeight << " planes " << c.planes << " bpp " << c.bitCount;
  }
}

TEST(IconCacheFolders, OwnAndSysIconFoldersLieInTheDataFolder) {
  coretest::DataFolders folders;
  EXPECT_EQ(GetOwnIconDir(), GetUserDataDir() + L"OwnIcon\\");
  EXPECT_EQ(GetSysIconDir(), GetUserDataDir() + L"SysIcon\\");
  // Asking for the folder names has not created OwnIcon. GetOwnIconFilePath makes it while
  // building the path, so a caller can write the icon file straight away.
  ASSERT_FALSE(std::filesystem::exists(folders.DataRoot() / "OwnIcon"));
  EXPECT_EQ(GetOwnIconFilePath(L"a.ico"), GetOwnIconDir() + L"a.ico");
  EXPECT_TRUE(std::filesystem::is_directory(folders.DataRoot() / "OwnIcon"));
  EXPECT_EQ(GetOwnIconFilePath(L"b.ico"), GetOwnIconDir() + L"b.ico");  // an existing folder is fine
}

}  // namespace
