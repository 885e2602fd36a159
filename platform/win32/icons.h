#pragma once
// Icons in PE files and ".ico" files: the RT_GROUP_ICON directory (GRPICONDIR, 14-byte
// GRPICONDIRENTRY records naming RT_ICON images by id), the image headers (BITMAPINFOHEADER or
// a PNG image), and the ".ico" layout (ICONDIR, 16-byte ICONDIRENTRY records with image offsets).
// All readers are bounds-checked. HICON (win32/types.h) stays an opaque handle for the UI layer.

#include <optional>
#include <string>
#include <vector>

#include "win32/byte_view.h"
#include "win32/pe_image.h"
#include "win32/types.h"

namespace win32 {

inline constexpr std::size_t kIconDirSize = 6;
inline constexpr std::size_t kGroupIconEntrySize = 14;
inline constexpr std::size_t kIconDirEntrySize = 16;
inline constexpr std::size_t kBitmapInfoHeaderSize = 40;

struct IconGroupEntry {
  BYTE width = 0;
  BYTE height = 0;
  BYTE colorCount = 0;
  BYTE reserved = 0;
  WORD planes = 0;
  WORD bitCount = 0;
  DWORD bytesInRes = 0;
  WORD id = 0;  // the RT_ICON resource that holds the image
};

// The entries of a group directory; nothing when the header is not an icon directory (reserved
// 0, type 1). Entries past the end of the bytes are left out.
std::optional<std::vector<IconGroupEntry>> ParseIconGroup(ByteView group);

// What an image's header says. For a bitmap the height is the stored height (colour and mask
// rows together); for a PNG image it is the picture's height.
struct IconImageHeader {
  bool png = false;
  LONG width = 0;
  LONG height = 0;
  WORD planes = 0;
  WORD bitCount = 0;
};
// Reads a BITMAPINFOHEADER (at least 40 bytes and biSize >= 40, positive width and height) or a
// PNG signature with its IHDR chunk. Nothing for anything else.
std::optional<IconImageHeader> ReadIconImageHeader(ByteView image);

// The bytes of a ".ico" file holding every image of an icon group, in group order, each image
// as stored in its RT_ICON resource. `*error`: the lookup error, or ERROR_INVALID_DATA for a
// group that is not an icon directory or holds no image.
std::optional<std::string> ExtractIconGroupToIco(const PeImage& image, const ResourceKey& group, DWORD* error);

// The keys of the image's icon groups in stored order (named first, then ids), or nothing with
// the lookup error.
std::optional<std::vector<ResourceKey>> IconGroups(const PeImage& image, DWORD* error);

// Reads the entries of a ".ico" file's directory with their image bytes, or nothing when the file
// is not an icon file or an image lies outside it.
struct IcoImage {
  IconGroupEntry entry;  // id unused
  ByteView bytes;
};
std::optional<std::vector<IcoImage>> ParseIcoFile(ByteView file);

}  // namespace win32
