// Arbitrary bytes as a program file: the version block (PE resource or ELF section) with the
// queries the program makes, and every icon group turned into an ".ico" file.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

#include "win32/icons.h"
#include "win32/pe_image.h"
#include "win32/version.h"

namespace {

// Walks the version data in the order a caller of the version API would: find the raw block, lay
// it out as an API buffer, then query that buffer. Input with no usable version block ends the
// walk early and is a normal outcome, not a failure.
void QueryVersion(win32::ByteView file) {
  DWORD error = 0;
  const auto block = win32::FindVersionBlock(file, &error);
  if (!block) return;
  const auto buffer = win32::BuildVersionInfoBuffer(*block, &error);
  if (!buffer) return;
  LPVOID value = nullptr;
  UINT length = 0;
  // The length must be tested before the copy, because `memcpy` reads a whole VS_FIXEDFILEINFO
  // whatever size the block declares.
  if (VerQueryValueW(buffer->data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, value, sizeof fixed);
  }
  // These defaults stay in force when the block has no translation entry. 1252 is 4e4 in hex, so
  // the first query is then \StringFileInfo\000004e4\ProductVersion.
  WORD language = 0, codePage = 1252;
  if (VerQueryValueW(buffer->data(), L"\\VarFileInfo\\Translation", &value, &length) && length >= 4) {
    std::memcpy(&language, value, 2);
    std::memcpy(&codePage, static_cast<const char*>(value) + 2, 2);
  }
  for (const wchar_t* key : {L"ProductVersion", L"FileVersion"}) {
    wchar_t query[96];
    std::swprintf(query, 96, L"\\StringFileInfo\\%04x%04x\\%ls", language, codePage, key);
    if (VerQueryValueW(buffer->data(), query, &value, &length)) {
      // For strings the length counts characters with the closing zero, so "1.0" must give 4. A
      // zero inside the counted text or a wrong count trips this check.
      if (std::wcslen(static_cast<const wchar_t*>(value)) + 1 != length) __builtin_trap();
    }
  }
}

void ExtractIcons(win32::ByteView file) {
  DWORD error = 0;
  const auto image = win32::PeImage::FromView(file, &error);
  if (!image) return;
  const auto groups = win32::IconGroups(*image, &error);
  if (!groups) return;
  for (const win32::ResourceKey& group : *groups) {
    const auto ico = win32::ExtractIconGroupToIco(*image, group, &error);
    // A damaged group may fail to convert, and the groups after it are still tried. Only a group
    // that did convert has to parse again.
    if (!ico) continue;
    const auto images = win32::ParseIcoFile(win32::ByteView(*ico));
    if (!images) __builtin_trap();  // what we write must read back
    for (const win32::IcoImage& one : *images) (void)win32::ReadIconImageHeader(one.bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);  // an exact-size heap copy
  const win32::ByteView file(bytes);
  QueryVersion(file);
  ExtractIcons(file);
  return 0;
}
