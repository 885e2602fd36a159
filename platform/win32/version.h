#pragma once
// Version resources: GetFileVersionInfoSizeW, GetFileVersionInfoW and VerQueryValueW.
//
// The version block of a PE file is its RT_VERSION resource; the block of a Linux (ELF) program
// is the section ".qxversion", which the build fills with the same VS_VERSIONINFO bytes (see
// cmake/version_block.cmake). Both are read by the bounds-checked readers of this folder.
//
// Layout of the buffer GetFileVersionInfoW fills. The block keeps its UTF-16 text, but wchar_t
// is 32 bits here, so a decoded copy of every text value follows the block, and VerQueryValueW
// hands out pointers to those copies:
//
//   [0, R)            the VS_VERSIONINFO block as stored (R = its wLength)
//   [A, A + 16)       A = R rounded up to 8: the header {"QXVW", entry count N, R, total size}
//   [A + 16, +12 N)   N entries {offset of a text value in the block, offset of its copy in the
//                     buffer, characters in the copy without the NUL}
//   then              the copies: NUL-terminated wchar_t text, each 4-byte aligned
//
// GetFileVersionInfoSizeW reports the size of the whole buffer. GetFileVersionInfoW fails with
// ERROR_INSUFFICIENT_BUFFER, instead of cutting the block, when the buffer is smaller.
//
// VerQueryValueW takes "\\" (the VS_FIXEDFILEINFO record; length in bytes),
// "\\VarFileInfo\\Translation" (pairs of language and code page; length in bytes) and
// "\\StringFileInfo\\<lang><cp>\\<key>" (a wide text; length in characters with the NUL).
// Keys compare without regard to ASCII case.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win32/byte_view.h"
#include "win32/types.h"

struct VS_FIXEDFILEINFO {
  DWORD dwSignature = 0;
  DWORD dwStrucVersion = 0;
  DWORD dwFileVersionMS = 0;
  DWORD dwFileVersionLS = 0;
  DWORD dwProductVersionMS = 0;
  DWORD dwProductVersionLS = 0;
  DWORD dwFileFlagsMask = 0;
  DWORD dwFileFlags = 0;
  DWORD dwFileOS = 0;
  DWORD dwFileType = 0;
  DWORD dwFileSubtype = 0;
  DWORD dwFileDateMS = 0;
  DWORD dwFileDateLS = 0;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "VS_FIXEDFILEINFO is 52 bytes");

#define VS_FFI_SIGNATURE 0xFEEF04BDu
#define VS_FFI_STRUCVERSION 0x00010000u
#define VS_FFI_FILEFLAGSMASK 0x0000003Fu
#define VOS_NT_WINDOWS32 0x00040004u
#define VFT_UNKNOWN 0x00000000u
#define VFT_APP 0x00000001u
#define VFT_DLL 0x00000002u

DWORD GetFileVersionInfoSizeW(LPCWSTR path, LPDWORD handle);
BOOL GetFileVersionInfoW(LPCWSTR path, DWORD handle, DWORD length, LPVOID data);
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length);

namespace win32 {

// The name of the ELF section that holds a Linux program's version block.
inline constexpr std::string_view kVersionSectionName = ".qxversion";

// The raw VS_VERSIONINFO block of a file's bytes (PE resource or ELF section), cut to its
// wLength. Errors: ERROR_BAD_FORMAT (neither PE nor ELF), ERROR_RESOURCE_TYPE_NOT_FOUND /
// ERROR_RESOURCE_DATA_NOT_FOUND (no block), ERROR_INVALID_DATA (a block shorter than it says).
std::optional<ByteView> FindVersionBlock(ByteView file, DWORD* error);

// The buffer GetFileVersionInfoW fills (layout above) for a raw block; nothing, with
// ERROR_INVALID_DATA, when the block's root node is malformed.
std::optional<std::string> BuildVersionInfoBuffer(ByteView block, DWORD* error);

// What a version block holds, for writing one (the build's own block, tests).
struct VersionStringTable {
  std::wstring key;  // e.g. L"080404b0"
  std::vector<std::pair<std::wstring, std::wstring>> strings;
};
struct VersionResource {
  VS_FIXEDFILEINFO fixed;
  std::vector<VersionStringTable> stringTables;
  std::vector<DWORD> translations;  // each: language in the low word, code page in the high word
  bool withVarFileInfo = true;
};

// The VS_VERSIONINFO bytes of `resource`, laid out as a PE resource compiler writes them.
std::string WriteVersionResource(const VersionResource& resource);

// "a.b.c.d" → the two DWORDs of a fixed record (missing parts are 0); false on other text.
bool ParseFourPartVersion(std::wstring_view text, DWORD& ms, DWORD& ls);

}  // namespace win32
