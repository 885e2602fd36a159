#pragma once
// The ZIP kit: opens an archive read-only, counts its entries and extracts one entry with its
// stored path below a folder. Over libzip (stored and deflate entries, CRC checked).
//
// Entry names: with the UTF-8 flag (or a Unicode path field) they are UTF-8; without it, names made
// on Windows are taken as GBK (the archives made on Chinese Windows), others as UTF-8.
// An entry is refused when its name is absolute, has a drive, a ".." step (with "\\" or "/"
// separators) or a control character, or when it is a symbolic link. Files are created without
// following links, and a file that fails half-way is removed. Limits on the number of entries and
// on the bytes written guard against archives that unpack to far more than they hold.
//
// Paths are wide texts; '\\' and '/' both separate. One archive object serves one thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace zipkit {

enum class ZipErrc {
  Ok,
  OpenFailed,   // the file is missing, unreadable or not an archive
  NotOpen,      // no archive is open
  NoSuchEntry,  // index out of range
  UnsafeName,   // absolute, drive, "..", control character or empty name
  Link,         // a symbolic-link entry
  TooLarge,     // over the entry-count or byte limit
  Damaged,      // unreadable data, CRC mismatch, unsupported method or encryption
  WriteFailed,  // the file or a folder could not be created or written
};

struct ZipStatus {
  ZipErrc code = ZipErrc::Ok;
  std::string message;  // the cause, for logs
  explicit operator bool() const { return code == ZipErrc::Ok; }
};

struct ZipLimits {
  std::uint64_t maxEntries = 100000;
  std::uint64_t maxTotalBytes = std::uint64_t{4} << 30;  // bytes written for one open archive
};

struct ZipEntryInfo {
  std::wstring name;  // the stored path, decoded
  bool isDirectory = false;
  bool isLink = false;
  std::uint64_t size = 0;  // uncompressed size as stored
};

class ZipArchive {
 public:
  ZipArchive() = default;
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  ZipStatus Open(const std::wstring& path);     // read-only; closes an archive already open
  ZipStatus OpenFromMemory(std::string bytes);  // the archive's bytes, kept by the object
  void Close();
  bool IsOpen() const { return archive_ != nullptr; }

  void SetLimits(const ZipLimits& limits) { limits_ = limits; }
  int GetCount() const;  // 0 when nothing is open
  ZipStatus GetEntryInfo(int index, ZipEntryInfo& info) const;

  // Extracts entry `index` with its stored path below `folder` (created when missing; folders
  // of the path created as needed), copying through a buffer of `bufferSize` bytes. An existing
  // file of the same name is replaced.
  ZipStatus ExtractEntry(int index, const std::wstring& folder, std::size_t bufferSize = 65536);

 private:
  ZipStatus AfterOpen();

  struct zip* archive_ = nullptr;
  std::string memory_;  // backing bytes of OpenFromMemory
  ZipLimits limits_;
  std::uint64_t bytesWritten_ = 0;
};

// Splits a stored entry name into the path pieces below the extraction folder ('\\' and '/'
// separate; "." and empty pieces are dropped). False when the name is unsafe: absolute (leading
// separator), a drive ("C:"), a ".." piece, a control character, or no piece at all.
// `isDirectory` tells whether the name ends with a separator.
bool SplitEntryPath(std::wstring_view name, std::vector<std::wstring>& pieces, bool& isDirectory);

// The decoded name of an entry from its raw stored bytes. `flaggedUtf8`: the archive marks the name
// as UTF-8 (or it is plain ASCII). Otherwise a name made on Windows is read as GBK, else UTF-8, and
// one made elsewhere as UTF-8, else GBK; `cp437Utf8` (the CP437 reading) is the last resort.
std::wstring DecodeEntryName(std::string_view raw, bool flaggedUtf8, bool madeOnWindows, std::string_view cp437Utf8);

}  // namespace zipkit
