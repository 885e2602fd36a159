// Damaged PE files: cuts and bit flips of a real fixture must fail cleanly (the sanitizers of
// the test build catch any read outside the bytes), and a resource tree that points back at
// itself must not hang a lookup.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/temp_home.h"
#include "win32/icons.h"
#include "win32/pe_image.h"
#include "win32/version.h"

namespace {

std::string FixtureBytes(const char* name) {
  return qxtest::ReadFileBytes(std::filesystem::path(QX_SOURCE_DIR) / "tests/data/pe" / name);
}

std::uint32_t Get32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}

// The file offset of the ".rsrc" section's raw data.
std::size_t ResourceSectionOffset(const std::string& pe) {
  const std::size_t peAt = Get32(pe, 0x3C);
  const std::size_t sections =
      peAt + 24 + static_cast<unsigned char>(pe[peAt + 20]) + (static_cast<unsigned char>(pe[peAt + 21]) << 8);
  const unsigned count = static_cast<unsigned char>(pe[peAt + 6]);
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t at = sections + i * 40;
    if (pe.compare(at, 5, ".rsrc") == 0) return Get32(pe, at + 20);
  }
  return 0;
}

std::size_t VersionBlockOffset(const std::string& pe) {
  const std::string key("V\0S\0_\0V\0E\0R\0S\0I\0O\0N", 19);
  const std::size_t at = pe.find(key);
  return at == std::string::npos ? 0 : at - 6;
}

// Runs every reader over the bytes; true when the version block was read.
bool ReadEverything(const std::string& bytes) {
  const win32::ByteView view(bytes);
  bool versionRead = false;
  DWORD error = 0;
  if (const auto block = win32::FindVersionBlock(view, &error)) {
    if (const auto buffer = win32::BuildVersionInfoBuffer(*block, &error)) {
      versionRead = true;
      for (const wchar_t* query : {L"\\", L"\\VarFileInfo\\Translation", L"\\StringFileInfo\\080404b0\\ProductVersion",
                                   L"\\StringFileInfo\\080404b0\\CompanyName"}) {
        LPVOID value = nullptr;
        UINT length = 0;
        if (VerQueryValueW(buffer->data(), query, &value, &length) && query[1] == L'S') {
          EXPECT_LT(length, 1000u);
          EXPECT_EQ(std::wcslen(static_cast<const wchar_t*>(value)) + 1, length);
        }
      }
    }
  }
  if (const auto image = win32::PeImage::FromView(view, &error)) {
    if (const auto groups = win32::IconGroups(*image, &error)) {
      for (const auto& group : *groups) {
        if (const auto ico = win32::ExtractIconGroupToIco(*image, group, &error)) {
          EXPECT_TRUE(win32::ParseIcoFile(win32::ByteView(*ico)).has_value());
        }
      }
    }
  }
  return versionRead;
}

TEST(PeDamage, TheWholeFixtureReads) { EXPECT_TRUE(ReadEverything(FixtureBytes("ver_full.exe"))); }

TEST(PeDamage, CutFilesFailCleanly) {
  const std::string pe = FixtureBytes("ver_full.exe");
  const std::size_t peAt = Get32(pe, 0x3C);
  const std::size_t rsrc = ResourceSectionOffset(pe);
  const std::size_t block = VersionBlockOffset(pe);
  ASSERT_GT(rsrc, 0u);
  ASSERT_GT(block, rsrc);
  const std::size_t cuts[] = {
      0,    1,        2,         0x3C,      0x3F,       peAt,  peAt + 3,  peAt + 23,   peAt + 24 + 50, peAt + 24 + 200,
      rsrc, rsrc + 8, rsrc + 16, rsrc + 23, rsrc + 100, block, block + 6, block + 100, block + 475};
  for (std::size_t cut : cuts) {
    ASSERT_LT(cut, pe.size());
    EXPECT_FALSE(ReadEverything(pe.substr(0, cut))) << "cut at " << cut;
  }
}

TEST(PeDamage, BitFlipsInHeadersTreeAndBlockNeverReadOutside) {
  const std::string pe = FixtureBytes("ver_full.exe");
  const std::size_t rsrc = ResourceSectionOffset(pe);
  const std::size_t block = VersionBlockOffset(pe);
  std::vector<std::pair<std::size_t, std::size_t>> ranges = {{0, 0x200}, {rsrc, rsrc + 0x178}, {block, block + 476}};
  // The group directory lies just before the version block.
  ranges.push_back({block - 64, block});
  int read = 0;
  int runs = 0;
  for (const auto& [from, to] : ranges) {
    for (std::size_t at = from; at < to && at < pe.size(); ++at) {
      for (int bit = 0; bit < 8; ++bit) {
        std::string damaged = pe;
        damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
        read += ReadEverything(damaged) ? 1 : 0;
        ++runs;
      }
    }
  }
  // Most flips touch bytes nobody checks (time stamps, padding, text), so many still read.
  EXPECT_GT(read, 0);
  EXPECT_LT(read, runs);
}

TEST(PeDamage, ADirectoryPointingAtItselfEndsTheLookup) {
  std::string pe = FixtureBytes("ver_full.exe");
  const std::size_t rsrc = ResourceSectionOffset(pe);
  // Every type entry of the root now leads back to the root.
  const unsigned entries = static_cast<unsigned char>(pe[rsrc + 12]) + static_cast<unsigned char>(pe[rsrc + 14]);
  for (unsigned i = 0; i < entries; ++i) {
    const std::uint32_t self = 0x80000000u;
    std::memcpy(pe.data() + rsrc + 16 + i * 8 + 4, &self, 4);
  }
  DWORD error = 0;
  EXPECT_FALSE(win32::FindVersionBlock(win32::ByteView(pe), &error).has_value());
  EXPECT_NE(error, 0u);
  const auto image = win32::PeImage::FromView(win32::ByteView(pe));
  ASSERT_TRUE(image);
  EXPECT_FALSE(win32::ExtractIconGroupToIco(*image, win32::ResourceKey::Id(1), &error).has_value());
}

TEST(PeDamage, VersionNodesWithZeroLengthEndTheWalk) {
  // A root whose first child claims a length of 0 would loop forever in a naive walk.
  win32::VersionResource resource;
  resource.fixed.dwSignature = VS_FFI_SIGNATURE;
  resource.stringTables.push_back({L"080404b0", {{L"ProductVersion", L"1.2.3.4"}}});
  std::string block = win32::WriteVersionResource(resource);
  const std::size_t child = block.find(std::string("S\0t\0r\0i\0n\0g\0F", 13)) - 6;
  block[child] = 0;
  block[child + 1] = 0;
  DWORD error = 0;
  const auto buffer = win32::BuildVersionInfoBuffer(win32::ByteView(block), &error);
  ASSERT_TRUE(buffer);
  LPVOID value = nullptr;
  UINT length = 0;
  EXPECT_FALSE(VerQueryValueW(buffer->data(), L"\\StringFileInfo\\080404b0\\ProductVersion", &value, &length));
  EXPECT_TRUE(VerQueryValueW(buffer->data(), L"\\", &value, &length));
}

}  // namespace
