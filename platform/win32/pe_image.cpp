/*
 * Reads resources out of a PE file's bytes without loading it as a module. Parse checks the
 * headers, records the sections and sets aside the bytes of the resource tree; the lookups then
 * walk that tree from type to name to language. Tree offsets count from the start of the resource
 * directory, while a resource's data is addressed by RVA and goes through the section table. An
 * image without a resource directory still parses, and its lookups fail later with a resource
 * error.
 */
#include "win32/pe_image.h"

#include "win32/codepage.h"
#include "win32/mapped_file.h"

namespace win32 {
namespace {

constexpr WORD kPe32Magic = 0x10b;
constexpr WORD kPe32PlusMagic = 0x20b;
constexpr DWORD kResourceDirectoryIndex = 2;
constexpr DWORD kHighBit = 0x80000000u;
constexpr std::size_t kDirectoryHeaderSize = 16;
constexpr std::size_t kDirectoryEntrySize = 8;
constexpr std::size_t kDataEntrySize = 16;
constexpr std::size_t kSectionHeaderSize = 40;

// Folds only a to z, so the comparison does not depend on the locale.
wchar_t AsciiUpper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

}  // namespace

// An id and a name never match, even id 1 and the name "1". Names match regardless of ASCII case,
// so "Icon" equals "ICON".
bool ResourceKey::Matches(const ResourceKey& other) const {
  if (isId != other.isId) return false;
  if (isId) return id == other.id;
  if (name.size() != other.name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (AsciiUpper(name[i]) != AsciiUpper(other.name[i])) return false;
  }
  return true;
}

std::optional<PeImage> PeImage::FromBytes(std::string bytes, DWORD* error) {
  auto owner = std::make_shared<const std::string>(std::move(bytes));
  // The view is taken from the string in its final place; one taken before the move could point at
  // the old object's storage.
  const ByteView view(*owner);
  auto image = Parse(owner, view);
  if (error) *error = image ? ERROR_SUCCESS : ERROR_BAD_EXE_FORMAT;
  return image;
}

std::optional<PeImage> PeImage::FromView(ByteView bytes, DWORD* error) {
  // With no owner, the image does not keep the bytes alive: the caller must do so for as long as
  // the image or views from it are used.
  auto image = Parse(nullptr, bytes);
  if (error) *error = image ? ERROR_SUCCESS : ERROR_BAD_EXE_FORMAT;
  return image;
}

std::optional<PeImage> PeImage::FromFile(std::wstring_view path, DWORD* error) {
  DWORD openError = 0;
  auto file = MappedFile::Open(path, &openError);
  if (!file) {
    if (error) *error = openError;
    return std::nullopt;
  }
  const ByteView view = file->bytes();
  // The mapping is handed over as the owner, so it stays in place while the image holds it.
  auto image = Parse(file, view);
  if (error) *error = image ? ERROR_SUCCESS : ERROR_BAD_EXE_FORMAT;
  return image;
}

// Header reads are tested before their values are used, so a truncated file yields nullopt. The
// owner is only stored, to keep alive what `bytes` points at.
std::optional<PeImage> PeImage::Parse(std::shared_ptr<const void> owner, ByteView bytes) {
  if (bytes.U16(0) != 0x5A4D) return std::nullopt;  // "MZ"
  const auto peOffset = bytes.U32(0x3C);
  if (!peOffset || bytes.U32(*peOffset) != 0x00004550u) return std::nullopt;  // "PE\0\0"
  // Offsets are computed in 64 bits, so a header offset near 4 GB cannot wrap round to a small
  // one.
  const std::uint64_t coff = std::uint64_t{*peOffset} + 4;
  const auto machine = bytes.U16(coff);
  const auto sectionCount = bytes.U16(coff + 2);
  const auto optionalSize = bytes.U16(coff + 16);
  if (!machine || !sectionCount || !optionalSize) return std::nullopt;
  const std::uint64_t optional = coff + 20;
  const auto magic = bytes.U16(optional);
  if (!magic || (*magic != kPe32Magic && *magic != kPe32PlusMagic)) return std::nullopt;
  if (!bytes.Contains(optional, *optionalSize)) return std::nullopt;

  PeImage image;
  image.owner_ = std::move(owner);
  image.bytes_ = bytes;
  image.pe32Plus_ = *magic == kPe32PlusMagic;
  image.machine_ = *machine;

  const std::uint64_t sectionTable = optional + *optionalSize;
  // Covers the whole table at once, which is why the section fields below are read without further
  // tests.
  if (!bytes.Contains(sectionTable, std::uint64_t{*sectionCount} * kSectionHeaderSize)) return std::nullopt;
  for (WORD i = 0; i < *sectionCount; ++i) {
    const std::uint64_t at = sectionTable + std::uint64_t{i} * kSectionHeaderSize;
    Section s;
    s.virtualSize = *bytes.U32(at + 8);
    s.virtualAddress = *bytes.U32(at + 12);
    s.rawSize = *bytes.U32(at + 16);
    s.rawOffset = *bytes.U32(at + 20);
    image.sections_.push_back(s);
  }

  // The resource directory entry, when the optional header holds one.
  const std::uint64_t countAt = optional + (image.pe32Plus_ ? 108 : 92);
  // The entry count sits at 92 in PE32 and 108 in PE32+, with the 8-byte entries right after it.
  // Entry 2 is therefore at 112 or 128 from the start of the optional header.
  const std::uint64_t directories = countAt + 4;
  const auto directoryCount = bytes.U32(countAt);
  const std::uint64_t resourceEntry = directories + kResourceDirectoryIndex * 8;
  // Both conditions matter: the stated count may promise more entries than the optional header has
  // room for. The header was already shown to lie within the file.
  if (directoryCount && *directoryCount > kResourceDirectoryIndex && resourceEntry + 8 <= optional + *optionalSize) {
    const DWORD rva = *bytes.U32(resourceEntry);
    const DWORD size = *bytes.U32(resourceEntry + 4);
    if (rva != 0 && size != 0) {
      // Offsets inside the tree may reach past the stated size (linkers differ); they are bounded
      // by the raw data of the section that holds the directory.
      for (const Section& s : image.sections_) {
        if (rva < s.virtualAddress || rva - s.virtualAddress >= s.rawSize) continue;
        // For example, RVA 0x5010 in a section at 0x5000 with raw offset 0x2000 starts at file
        // offset 0x2010.
        const std::uint64_t start = std::uint64_t{s.rawOffset} + (rva - s.virtualAddress);
        std::uint64_t end = std::uint64_t{s.rawOffset} + s.rawSize;
        if (end > bytes.size()) end = bytes.size();
        if (start < end) image.resources_ = *bytes.Sub(start, end - start);
        break;
      }
    }
  }
  return image;
}

// Turns an RVA range into file bytes. The range must lie within the raw data of one section;
// addresses past rawSize have no bytes in the file and give nullopt.
std::optional<ByteView> PeImage::MapRva(DWORD rva, DWORD size) const {
  for (const Section& s : sections_) {
    if (rva < s.virtualAddress) continue;
    const std::uint64_t delta = rva - s.virtualAddress;
    // The first test ensures that rawSize - delta does not wrap. With rawSize 0x200 and delta
    // 0x1F0, a size up to 0x10 passes.
    if (delta >= s.rawSize || size > s.rawSize - delta) continue;
    return bytes_.Sub(std::uint64_t{s.rawOffset} + delta, size);
  }
  return std::nullopt;
}

// Reads one level of the tree; `offset` counts from the start of the resource directory. One
// unreadable name fails the whole level instead of being skipped.
std::optional<std::vector<PeImage::DirEntry>> PeImage::ReadDirectory(DWORD offset) const {
  const auto named = resources_.U16(std::uint64_t{offset} + 12);
  const auto ids = resources_.U16(std::uint64_t{offset} + 14);
  if (!named || !ids) return std::nullopt;
  const std::uint64_t count = std::uint64_t{*named} + *ids;
  const std::uint64_t first = std::uint64_t{offset} + kDirectoryHeaderSize;
  if (!resources_.Contains(first, count * kDirectoryEntrySize)) return std::nullopt;

  std::vector<DirEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t at = first + i * kDirectoryEntrySize;
    const DWORD nameField = *resources_.U32(at);
    const DWORD target = *resources_.U32(at + 4);
    DirEntry entry;
    // The high bit marks a name: 0x80000120 means a string at 0x120, a 16-bit length in UTF-16
    // units followed by two bytes for each unit.
    if (nameField & kHighBit) {
      const std::uint64_t stringAt = nameField & ~kHighBit;
      const auto length = resources_.U16(stringAt);
      if (!length) return std::nullopt;
      const auto units = resources_.Sub(stringAt + 2, std::uint64_t{*length} * 2);
      if (!units) return std::nullopt;
      entry.key = ResourceKey::Name(Utf16LeToWide(units->AsString()));
    } else {
      entry.key = ResourceKey::Id(static_cast<WORD>(nameField & 0xFFFF));
    }
    // Here the high bit tells a subdirectory from a data entry; the remaining bits are the offset
    // of either.
    entry.isDirectory = (target & kHighBit) != 0;
    entry.offset = target & ~kHighBit;
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Scans in stored order and takes the first match, so it does not rely on the entries being
// sorted. An unreadable directory and a missing key both give nullopt.
std::optional<PeImage::DirEntry> PeImage::FindEntry(DWORD directory, const ResourceKey& key) const {
  auto entries = ReadDirectory(directory);
  if (!entries) return std::nullopt;
  for (DirEntry& e : *entries) {
    if (e.key.Matches(key)) return std::move(e);
  }
  return std::nullopt;
}

std::optional<std::vector<ResourceKey>> PeImage::ResourceTypes(DWORD* error) const {
  auto entries = ReadDirectory(0);
  if (!entries) {
    if (error) *error = ERROR_RESOURCE_DATA_NOT_FOUND;
    return std::nullopt;
  }
  std::vector<ResourceKey> keys;
  for (DirEntry& e : *entries) {
    if (e.isDirectory) keys.push_back(std::move(e.key));
  }
  if (error) *error = ERROR_SUCCESS;
  return keys;
}

// `error` must not be null here; the public callers substitute a local variable first.
std::optional<PeImage::DirEntry> PeImage::FindTypeDirectory(const ResourceKey& type, DWORD* error) const {
  // FindEntry cannot tell an unreadable root from an absent type, so the root is read separately
  // to report the right error.
  if (!ReadDirectory(0)) {
    *error = ERROR_RESOURCE_DATA_NOT_FOUND;
    return std::nullopt;
  }
  const auto typeEntry = FindEntry(0, type);
  if (!typeEntry || !typeEntry->isDirectory) {
    *error = ERROR_RESOURCE_TYPE_NOT_FOUND;
    return std::nullopt;
  }
  return typeEntry;
}

std::optional<std::vector<ResourceKey>> PeImage::ResourceNames(const ResourceKey& type, DWORD* error) const {
  DWORD ignored = 0;
  if (!error) error = &ignored;
  const auto typeEntry = FindTypeDirectory(type, error);
  if (!typeEntry) return std::nullopt;
  auto entries = ReadDirectory(typeEntry->offset);
  if (!entries) {
    *error = ERROR_RESOURCE_DATA_NOT_FOUND;
    return std::nullopt;
  }
  std::vector<ResourceKey> keys;
  for (DirEntry& e : *entries) {
    if (e.isDirectory) keys.push_back(std::move(e.key));
  }
  *error = ERROR_SUCCESS;
  return keys;
}

std::optional<ResourceData> PeImage::FindResource(const ResourceKey& type, const ResourceKey& name,
                                                  std::optional<WORD> language, DWORD* error) const {
  DWORD ignored = 0;
  if (!error) error = &ignored;
  const auto typeEntry = FindTypeDirectory(type, error);
  if (!typeEntry) return std::nullopt;
  const auto nameEntry = FindEntry(typeEntry->offset, name);
  if (!nameEntry || !nameEntry->isDirectory) {
    *error = ERROR_RESOURCE_NAME_NOT_FOUND;
    return std::nullopt;
  }
  auto languages = ReadDirectory(nameEntry->offset);
  if (!languages) {
    *error = ERROR_RESOURCE_DATA_NOT_FOUND;
    return std::nullopt;
  }
  // Only data entries count at the language level.
  std::vector<DirEntry> leaves;
  for (DirEntry& e : *languages) {
    if (!e.isDirectory && e.key.isId) leaves.push_back(std::move(e));
  }
  // Points into `leaves`, which must stay unchanged from here on.
  const DirEntry* chosen = nullptr;
  const auto pick = [&](WORD lang) {
    for (const DirEntry& e : leaves) {
      if (e.key.id == lang) return &e;
    }
    return static_cast<const DirEntry*>(nullptr);
  };
  // A requested language must match exactly. Without one, the listed languages are tried in order,
  // then the first leaf: with leaves 0x0411 and 0x0409, 0x0409 is chosen.
  if (language) {
    chosen = pick(*language);
  } else {
    for (WORD preferred : {WORD{0x0000}, WORD{0x0804}, WORD{0x0409}}) {
      if ((chosen = pick(preferred))) break;
    }
    if (!chosen && !leaves.empty()) chosen = &leaves.front();
  }
  if (!chosen) {
    *error = ERROR_RESOURCE_LANG_NOT_FOUND;
    return std::nullopt;
  }
  // The data entry itself is located by an offset in the tree, but the address it holds is an RVA,
  // hence MapRva below.
  if (!resources_.Contains(chosen->offset, kDataEntrySize)) {
    *error = ERROR_RESOURCE_DATA_NOT_FOUND;
    return std::nullopt;
  }
  const DWORD dataRva = *resources_.U32(chosen->offset);
  const DWORD dataSize = *resources_.U32(std::uint64_t{chosen->offset} + 4);
  const DWORD codePage = *resources_.U32(std::uint64_t{chosen->offset} + 8);
  const auto data = MapRva(dataRva, dataSize);
  if (!data) {
    *error = ERROR_RESOURCE_DATA_NOT_FOUND;
    return std::nullopt;
  }
  *error = ERROR_SUCCESS;
  // Returns the language actually chosen, which the caller cannot know when it asked for none.
  return ResourceData{*data, codePage, chosen->key.id};
}

}  // namespace win32
