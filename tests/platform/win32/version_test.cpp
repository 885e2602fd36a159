// Version blocks read from real PE files (made by the mingw resource compiler), from blocks we
// write ourselves, and from our own program's ELF section.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/temp_home.h"
#include "win32/error.h"
#include "win32/version.h"

namespace {

// Builds the path from the source folder fixed at build time, and widens it for the W calls.
std::wstring Fixture(const char* name) {
  return (std::filesystem::path(QX_SOURCE_DIR) / "tests/data/pe" / name).wstring();
}

// The whole buffer GetFileVersionInfoW fills, or an empty one with the error.
struct VersionBuffer {
  // Null on failure, and then error holds the reason.
  std::unique_ptr<BYTE[]> data;
  DWORD error = 0;
  explicit operator bool() const { return data != nullptr; }
};

// Follows the two steps a Win32 caller takes: ask for the size, then fill a buffer of that size.
// The data moves into the result only after both have worked, so a half-done load tests as false
// and carries the error of the step that failed.
VersionBuffer Load(const std::wstring& path) {
  VersionBuffer out;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  if (size == 0) {
    out.error = GetLastError();
    return out;
  }
  auto data = std::make_unique<BYTE[]>(size);
  if (!GetFileVersionInfoW(path.c_str(), handle, size, data.get())) {
    out.error = GetLastError();
    return out;
  }
  out.data = std::move(data);
  return out;
}

// Returns a copy of the text up to its first NUL, since the queried pointer leads into the block.
// A failed query gives "<missing>", which keeps an absent string apart from one that is present
// but empty. lengthOut is written only on success.
std::wstring Text(const BYTE* block, const wchar_t* query, UINT* lengthOut = nullptr) {
  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block, query, &value, &length)) return L"<missing>";
  if (lengthOut) *lengthOut = length;
  return static_cast<const wchar_t*>(value);
}

TEST(VersionInfo, ReadsFixedRecordTranslationAndStringsOfAPe32PlusFile) {
  const auto buffer = Load(Fixture("ver_full.exe"));
  ASSERT_TRUE(buffer) << "error " << buffer.error;

  LPVOID fixedPtr = nullptr;
  UINT fixedLength = 0;
  // A lone backslash asks for the root of the block, which is the fixed record.
  ASSERT_TRUE(VerQueryValueW(buffer.data.get(), L"\\", &fixedPtr, &fixedLength));
  ASSERT_EQ(fixedLength, sizeof(VS_FIXEDFILEINFO));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(fixedPtr);
  EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
  // Each half packs two 16-bit parts: 1.2 is 1 << 16 | 2 and 3.4 is 3 << 16 | 4.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010002u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00030004u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00030004u);
  EXPECT_EQ(fixed->dwFileType, VFT_APP);

  LPVOID translation = nullptr;
  UINT translationLength = 0;
  ASSERT_TRUE(VerQueryValueW(buffer.data.get(), L"\\VarFileInfo\\Translation", &translation, &translationLength));
  // One translation is two 16-bit words, the language and then the code page. 0x0804 and 1200
  // (0x04b0) together spell the table name 080404b0 used below.
  ASSERT_EQ(translationLength, 4u);
  const auto* pair = static_cast<const WORD*>(translation);
  EXPECT_EQ(pair[0], 0x0804);
  EXPECT_EQ(pair[1], 1200);

  UINT length = 0;
  EXPECT_EQ(Text(buffer.data.get(), L"\\StringFileInfo\\080404b0\\ProductVersion", &length), L"1.2.3.4");
  EXPECT_EQ(length, 8u);  // characters with the terminating NUL
  EXPECT_EQ(Text(buffer.data.get(), L"\\StringFileInfo\\080404b0\\FileVersion"), L"1, 2, 3, 4");
  EXPECT_EQ(Text(buffer.data.get(), L"\\StringFileInfo\\080404b0\\CompanyName"), L"Tovrek 软件");
  // Both the table name and the key are found whatever their case.
  EXPECT_EQ(Text(buffer.data.get(), L"\\StringFileInfo\\080404B0\\productversion"), L"1.2.3.4");
  // The first miss is a key absent from an existing table, the second a table that isn't there at
  // all.
  EXPECT_EQ(Text(buffer.data.get(), L"\\StringFileInfo\\080404b0\\Comments"), L"<missing>");
  EXPECT_EQ(Text(buffer.data.get(), L"\\StringFileInfo\\040904b0\\ProductVersion"), L"<missing>");
}

TEST(VersionInfo, Pe32FileWithoutTranslationKeepsItsStringTable) {
  const auto buffer = Load(Fixture("ver_notrans.exe"));
  ASSERT_TRUE(buffer) << "error " << buffer.error;
  LPVOID value = nullptr;
  UINT length = 0;
  EXPECT_FALSE(VerQueryValueW(buffer.data.get(), L"\\VarFileInfo\\Translation", &value, &length));
  // With no translation to lead to it, the table must be asked for by name: language 0 and code
  // page 0x04e4, which is 1252.
  EXPECT_EQ(Text(buffer.data.get(), L"\\StringFileInfo\\000004e4\\ProductVersion"), L"5.6.7.8");
}

TEST(VersionInfo, FilesWithoutABlockFailWithAnError) {
  struct Case {
    std::wstring path;
    DWORD error;
  };
  const qxtest::TempDir dir;
  const auto text = dir.path() / "notes.txt";
  qxtest::WriteFileBytes(text, "just text");
  const auto fifo = dir.path() / "pipe.exe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // must not wait for a writer
  const std::vector<Case> cases = {
      {Fixture("no_resources.exe"), ERROR_RESOURCE_DATA_NOT_FOUND},
      {Fixture("icon_named.exe"), ERROR_RESOURCE_TYPE_NOT_FOUND},
      {text.wstring(), ERROR_BAD_FORMAT},
      {(dir.path() / "missing.exe").wstring(), ERROR_FILE_NOT_FOUND},
      {dir.path().wstring(), ERROR_ACCESS_DENIED},
      {fifo.wstring(), ERROR_INVALID_DATA},
  };
  for (const Case& c : cases) {
    // A start value other than zero shows that the failing call itself clears the handle.
    DWORD handle = 7;
    // Clearing the last error keeps one case's code from passing for the next one's.
    SetLastError(0);
    EXPECT_EQ(GetFileVersionInfoSizeW(c.path.c_str(), &handle), 0u) << std::string(c.path.begin(), c.path.end());
    EXPECT_EQ(GetLastError(), c.error) << std::string(c.path.begin(), c.path.end());
    EXPECT_EQ(handle, 0u);
  }
}

TEST(VersionInfo, LargeProgramFilesAreMappedAndReadTheSame) {
  const qxtest::TempDir dir;
  const auto large = dir.path() / "large.exe";
  std::filesystem::copy_file(Fixture("ver_full.exe"), large);
  // Growing the file by 20 MiB adds zeros after the image, so the headers and the resources stay
  // where they were and must give the same answer.
  std::filesystem::resize_file(large, std::filesystem::file_size(large) + (20u << 20));  // a hole
  const auto buffer = Load(large.wstring());
  ASSERT_TRUE(buffer) << "error " << buffer.error;
  EXPECT_EQ(Text(buffer.data.get(), L"\\StringFileInfo\\080404b0\\ProductVersion"), L"1.2.3.4");
}

TEST(VersionInfo, ABufferTooSmallIsRefusedNotCut) {
  const std::wstring path = Fixture("ver_full.exe");
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  ASSERT_GT(size, 0u);
  // One byte less than needed is the tightest case that must be refused.
  std::vector<BYTE> small(size - 1, 0xAB);
  EXPECT_FALSE(GetFileVersionInfoW(path.c_str(), handle, size - 1, small.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(VersionInfo, WrittenBlocksReadBackWithTextOutsideTheBasicPlane) {
  win32::VersionResource resource;
  resource.fixed.dwSignature = VS_FFI_SIGNATURE;
  // Gives 0x00070008 and 0x0009000A; the low half is checked again after the round trip.
  ASSERT_TRUE(win32::ParseFourPartVersion(L"7.8.9.10", resource.fixed.dwFileVersionMS, resource.fixed.dwFileVersionLS));
  resource.stringTables.push_back(
      {L"080404b0", {{L"ProductVersion", L"7.8.9.10"}, {L"ProductName", L"盒子\U00020000x"}, {L"Empty", L""}}});
  resource.stringTables.push_back({L"040904b0", {{L"ProductVersion", L"english"}}});
  // The low word is the language and the high word the code page, so in little-endian memory the
  // language comes first, as readers of the block expect.
  resource.translations = {0x04b00804u, 0x04b00409u};
  const std::string block = win32::WriteVersionResource(resource);
  ASSERT_EQ(block.size() % 2, 0u);
  // A version block starts with its own total length as a little-endian word. Bytes 0x34 0x02
  // would mean 0x0234, or 564 bytes.
  ASSERT_EQ(
      static_cast<std::size_t>(static_cast<unsigned char>(block[0]) | (static_cast<unsigned char>(block[1]) << 8)),
      block.size());

  DWORD error = 0;
  const auto buffer = win32::BuildVersionInfoBuffer(win32::ByteView(block), &error);
  ASSERT_TRUE(buffer) << error;
  // The caller's buffer is plain new[] memory, as for GetFileVersionInfoW.
  auto data = std::make_unique<BYTE[]>(buffer->size());
  std::memcpy(data.get(), buffer->data(), buffer->size());
  // U+20000 lies above 0xFFFF, so it takes two 16-bit units in the block and must come back as the
  // same text.
  EXPECT_EQ(Text(data.get(), L"\\StringFileInfo\\080404b0\\ProductName"), L"盒子\U00020000x");
  // An empty value must be found as empty, not reported as missing.
  EXPECT_EQ(Text(data.get(), L"\\StringFileInfo\\080404b0\\Empty"), L"");
  EXPECT_EQ(Text(data.get(), L"\\StringFileInfo\\040904b0\\ProductVersion"), L"english");
  LPVOID translation = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.get(), L"\\VarFileInfo\\Translation", &translation, &length));
  // Two translations of four bytes each.
  EXPECT_EQ(length, 8u);
  LPVOID fixed = nullptr;
  ASSERT_TRUE(VerQueryValueW(data.get(), L"\\", &fixed, &length));
  EXPECT_EQ(static_cast<const VS_FIXEDFILEINFO*>(fixed)->dwFileVersionLS, 0x0009000Au);
}

TEST(VersionInfo, FourPartVersionTextIsStrict) {
  DWORD ms = 0, ls = 0;
  EXPECT_TRUE(win32::ParseFourPartVersion(L"1.0.0.1", ms, ls));
  EXPECT_EQ(ms, 0x00010000u);
  EXPECT_EQ(ls, 0x00000001u);
  // The list covers no text at all, an empty part in the middle, at the start and at the end, a
  // fifth part, a letter, and 70000, which doesn't fit in 16 bits.
  for (const wchar_t* bad : {L"", L"1..2", L"1.2.3.4.5", L"1.2.x", L"70000.1", L".1", L"1."}) {
    EXPECT_FALSE(win32::ParseFourPartVersion(bad, ms, ls)) << bad;
  }
}

// QX_PRODUCT_VERSION as the build was configured.
std::string ConfiguredProductVersion() {
  // Reads the value from the build folder's CMake cache, so the test follows the configuration
  // instead of repeating a number. If the file can't be opened or has no such entry, the result is
  // empty, and the caller asserts against that.
  std::ifstream cache(std::filesystem::path(QX_BINARY_DIR) / "CMakeCache.txt");
  std::string line;
  while (std::getline(cache, line)) {
    // Cache entries read NAME:TYPE=VALUE. Matching the colon too keeps out longer names with the
    // same beginning, and the text after the first equals sign is the value.
    if (line.rfind("QX_PRODUCT_VERSION:", 0) == 0) return line.substr(line.find('=') + 1);
  }
  return {};
}

TEST(VersionInfo, OwnProgramCarriesTheConfiguredFourPartProductVersion) {
  const auto program = std::filesystem::path(QX_BINARY_DIR) / "app" / "QXDeskhive_Wnd";
  ASSERT_TRUE(std::filesystem::exists(program)) << "build the program target QXDeskhive_Wnd first";
  const auto buffer = Load(program.wstring());
  ASSERT_TRUE(buffer) << "error " << buffer.error;

  LPVOID translation = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(buffer.data.get(), L"\\VarFileInfo\\Translation", &translation, &length));
  const auto* pair = static_cast<const WORD*>(translation);
  // Eight hex digits and the NUL. The padding matters: 0x0804 and 0x04b0 must give "080404b0", not
  // "8044b0".
  wchar_t table[9];
  swprintf(table, 9, L"%04x%04x", pair[0], pair[1]);
  // The table name comes from the program's own translation, so the lookups below don't depend on
  // a fixed language.
  const std::wstring base = std::wstring(L"\\StringFileInfo\\") + table + L"\\";

  const std::wstring version = Text(buffer.data.get(), (base + L"ProductVersion").c_str());
  const std::string expected = ConfiguredProductVersion();
  ASSERT_FALSE(expected.empty());
  // Widening byte by byte is enough here, as the version is digits and dots, which the next check
  // confirms.
  EXPECT_EQ(version, std::wstring(expected.begin(), expected.end()));
  EXPECT_TRUE(std::regex_match(std::string(version.begin(), version.end()), std::regex(R"(\d+\.\d+\.\d+\.\d+)")));
  EXPECT_EQ(Text(buffer.data.get(), (base + L"FileVersion").c_str()), version);
  EXPECT_EQ(Text(buffer.data.get(), (base + L"ProductName").c_str()), L"Corvane盒子");

  LPVOID fixed = nullptr;
  ASSERT_TRUE(VerQueryValueW(buffer.data.get(), L"\\", &fixed, &length));
  EXPECT_EQ(static_cast<const VS_FIXEDFILEINFO*>(fixed)->dwSignature, VS_FFI_SIGNATURE);
}

}  // namespace
