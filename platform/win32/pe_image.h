#pragma once
// A reader of PE images (PE32 and PE32+) and their resource tree, over bytes in memory or a
// mapped file. Nothing is loaded or run: the image is data. Every offset, RVA, count and size
// read from the file is checked against the bytes before use, and the resource tree is walked
// exactly three levels deep (type, name, language), so a damaged or hostile file fails cleanly.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win32/byte_view.h"
#include "win32/types.h"

namespace win32 {

class MappedFile;

// A resource type, name or language key: an integer id or a string. Strings compare without
// regard to ASCII case, as the resource loader does.
struct ResourceKey {
  bool isId = true;
  WORD id = 0;
  std::wstring name;

  static ResourceKey Id(WORD value) { return ResourceKey{true, value, {}}; }
  static ResourceKey Name(std::wstring value) { return ResourceKey{false, 0, std::move(value)}; }
  bool Matches(const ResourceKey& other) const;
};

// One resource's bytes as stored, with the code page and language of its tree entry.
struct ResourceData {
  ByteView bytes;
  DWORD codePage = 0;
  WORD language = 0;
};

class PeImage {
 public:
  // Parses the headers of `bytes`. Nothing on failure, with `*error` = ERROR_BAD_EXE_FORMAT.
  static std::optional<PeImage> FromBytes(std::string bytes, DWORD* error = nullptr);
  // Parses bytes that the caller keeps alive for as long as the image and what it returns.
  static std::optional<PeImage> FromView(ByteView bytes, DWORD* error = nullptr);
  // Maps and parses a file; `*error` carries the open error or ERROR_BAD_EXE_FORMAT.
  static std::optional<PeImage> FromFile(std::wstring_view path, DWORD* error = nullptr);

  bool IsPe32Plus() const { return pe32Plus_; }
  WORD Machine() const { return machine_; }
  ByteView bytes() const { return bytes_; }

  // The file bytes behind an RVA range inside one section's raw data, or nothing.
  std::optional<ByteView> MapRva(DWORD rva, DWORD size) const;

  // The keys of the resource tree, in stored order (named entries first, then ids).
  // Nothing, with `*error` set, when the image has no resources or the directory is damaged.
  std::optional<std::vector<ResourceKey>> ResourceTypes(DWORD* error = nullptr) const;
  std::optional<std::vector<ResourceKey>> ResourceNames(const ResourceKey& type, DWORD* error = nullptr) const;

  // The resource of a type and name. Without a language: neutral, then Chinese (PRC), then
  // English (US), then the first stored. Errors: ERROR_RESOURCE_DATA_NOT_FOUND (no or damaged
  // resources), ERROR_RESOURCE_TYPE_NOT_FOUND, ERROR_RESOURCE_NAME_NOT_FOUND,
  // ERROR_RESOURCE_LANG_NOT_FOUND.
  std::optional<ResourceData> FindResource(const ResourceKey& type, const ResourceKey& name,
                                           std::optional<WORD> language = std::nullopt, DWORD* error = nullptr) const;

 private:
  struct Section {
    DWORD virtualAddress = 0;
    DWORD virtualSize = 0;
    DWORD rawSize = 0;
    DWORD rawOffset = 0;
  };
  struct DirEntry {
    ResourceKey key;
    bool isDirectory = false;
    DWORD offset = 0;  // relative to the start of the resource directory
  };

  PeImage() = default;
  static std::optional<PeImage> Parse(std::shared_ptr<const void> owner, ByteView bytes);
  std::optional<std::vector<DirEntry>> ReadDirectory(DWORD offset) const;
  std::optional<DirEntry> FindEntry(DWORD directory, const ResourceKey& key) const;
  // The directory entry of one resource type; on failure *error says whether the image has no
  // resources or no such type (error is never null here).
  std::optional<DirEntry> FindTypeDirectory(const ResourceKey& type, DWORD* error) const;

  std::shared_ptr<const void> owner_;  // keeps bytes_ alive
  ByteView bytes_;
  bool pe32Plus_ = false;
  WORD machine_ = 0;
  std::vector<Section> sections_;
  ByteView resources_;  // from the resource directory to the end of its section's raw data
};

}  // namespace win32
