#include "win32/icons.h"

#include <cstring>

namespace win32 {
namespace {

constexpr WORD kRtIcon = 3;
constexpr WORD kRtGroupIcon = 14;
constexpr WORD kIconType = 1;

void Put16(std::string& out, WORD v) { out.append(reinterpret_cast<const char*>(&v), 2); }
void Put32(std::string& out, DWORD v) { out.append(reinterpret_cast<const char*>(&v), 4); }

std::optional<std::size_t> ReadIconDirHeader(ByteView bytes) {
  const auto reserved = bytes.U16(0);
  const auto type = bytes.U16(2);
  const auto count = bytes.U16(4);
  if (!reserved || !type || !count || *reserved != 0 || *type != kIconType) return std::nullopt;
  return *count;
}

}  // namespace

std::optional<std::vector<IconGroupEntry>> ParseIconGroup(ByteView group) {
  const auto count = ReadIconDirHeader(group);
  if (!count) return std::nullopt;
  std::vector<IconGroupEntry> entries;
  for (std::size_t i = 0; i < *count; ++i) {
    const std::uint64_t at = kIconDirSize + i * kGroupIconEntrySize;
    if (!group.Contains(at, kGroupIconEntrySize)) break;
    IconGroupEntry e;
    e.width = *group.U8(at);
    e.height = *group.U8(at + 1);
    e.colorCount = *group.U8(at + 2);
    e.reserved = *group.U8(at + 3);
    e.planes = *group.U16(at + 4);
    e.bitCount = *group.U16(at + 6);
    e.bytesInRes = *group.U32(at + 8);
    e.id = *group.U16(at + 12);
    entries.push_back(e);
  }
  return entries;
}

std::optional<IconImageHeader> ReadIconImageHeader(ByteView image) {
  static const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  IconImageHeader header;
  if (image.size() >= 8 && std::memcmp(image.data(), kPngSignature, 8) == 0) {
    // Signature, then the IHDR chunk: length, "IHDR", width and height (big-endian), bit depth.
    if (image.size() < 8 + 8 + 13 || std::memcmp(image.data() + 12, "IHDR", 4) != 0) return std::nullopt;
    const auto be32 = [&](std::size_t at) {
      const std::uint8_t* p = image.data() + at;
      return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
    };
    const std::uint32_t width = be32(16);
    const std::uint32_t height = be32(20);
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return std::nullopt;
    header.png = true;
    header.width = static_cast<LONG>(width);
    header.height = static_cast<LONG>(height);
    header.planes = 1;
    header.bitCount = 32;
    return header;
  }
  const auto size = image.U32(0);
  if (!size || *size < kBitmapInfoHeaderSize || image.size() < kBitmapInfoHeaderSize) return std::nullopt;
  header.width = static_cast<LONG>(*image.U32(4));
  header.height = static_cast<LONG>(*image.U32(8));
  header.planes = *image.U16(12);
  header.bitCount = *image.U16(14);
  if (header.width <= 0 || header.height <= 0) return std::nullopt;
  return header;
}

std::optional<std::vector<ResourceKey>> IconGroups(const PeImage& image, DWORD* error) {
  return image.ResourceNames(ResourceKey::Id(kRtGroupIcon), error);
}

std::optional<std::string> ExtractIconGroupToIco(const PeImage& image, const ResourceKey& group, DWORD* error) {
  DWORD ignored = 0;
  if (!error) error = &ignored;
  const auto groupData = image.FindResource(ResourceKey::Id(kRtGroupIcon), group, std::nullopt, error);
  if (!groupData) return std::nullopt;
  const auto entries = ParseIconGroup(groupData->bytes);
  if (!entries || entries->empty()) {
    *error = ERROR_INVALID_DATA;
    return std::nullopt;
  }
  std::vector<ByteView> images;
  for (const IconGroupEntry& e : *entries) {
    const auto data = image.FindResource(ResourceKey::Id(kRtIcon), ResourceKey::Id(e.id), std::nullopt, error);
    if (!data) return std::nullopt;
    images.push_back(data->bytes);
  }
  std::string ico;
  Put16(ico, 0);
  Put16(ico, kIconType);
  Put16(ico, static_cast<WORD>(entries->size()));
  std::uint64_t offset = kIconDirSize + entries->size() * kIconDirEntrySize;
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const IconGroupEntry& e = (*entries)[i];
    if (offset > 0xFFFFFFFFu) {
      *error = ERROR_INVALID_DATA;
      return std::nullopt;
    }
    ico.push_back(static_cast<char>(e.width));
    ico.push_back(static_cast<char>(e.height));
    ico.push_back(static_cast<char>(e.colorCount));
    ico.push_back(0);
    Put16(ico, e.planes);
    Put16(ico, e.bitCount);
    Put32(ico, static_cast<DWORD>(images[i].size()));  // the real size, whatever the group says
    Put32(ico, static_cast<DWORD>(offset));
    offset += images[i].size();
  }
  for (const ByteView& bytes : images) ico.append(bytes.AsString());
  *error = ERROR_SUCCESS;
  return ico;
}

std::optional<std::vector<IcoImage>> ParseIcoFile(ByteView file) {
  const auto count = ReadIconDirHeader(file);
  if (!count) return std::nullopt;
  std::vector<IcoImage> images;
  for (std::size_t i = 0; i < *count; ++i) {
    const std::uint64_t at = kIconDirSize + i * kIconDirEntrySize;
    if (!file.Contains(at, kIconDirEntrySize)) return std::nullopt;
    IcoImage image;
    image.entry.width = *file.U8(at);
    image.entry.height = *file.U8(at + 1);
    image.entry.colorCount = *file.U8(at + 2);
    image.entry.reserved = *file.U8(at + 3);
    image.entry.planes = *file.U16(at + 4);
    image.entry.bitCount = *file.U16(at + 6);
    image.entry.bytesInRes = *file.U32(at + 8);
    const auto bytes = file.Sub(*file.U32(at + 12), image.entry.bytesInRes);
    if (!bytes) return std::nullopt;
    image.bytes = *bytes;
    images.push_back(image);
  }
  return images;
}

}  // namespace win32
