#pragma once
// A whole file held read-only in memory, for the readers of program files (version resources,
// icons, shortcuts), which look at a few kilobytes of files that may be hundreds of megabytes.
// Files up to kReadLimit bytes are read into memory; larger ones are mapped (a mapped file that
// another process cuts short while it is read would fault, so only large files take that risk).

#include <memory>
#include <string_view>

#include "win32/byte_view.h"
#include "win32/types.h"

namespace win32 {

class MappedFile {
 public:
  static constexpr std::size_t kReadLimit = 16u << 20;

  // Maps `path` ('\\' or '/' separators). Null with `*error` set to the Win32 error when the file
  // cannot be opened, is a folder, or cannot be mapped. An empty file maps to an empty view.
  static std::shared_ptr<const MappedFile> Open(std::wstring_view path, DWORD* error);

  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  ByteView bytes() const { return ByteView(data_, size_); }

 private:
  static constexpr std::size_t kOwnPagesFrom = 1u << 20;  // reads this large get pages of their own

  // `pagesSize` > 0: `data` is a mapping of that many bytes; 0: it comes from malloc.
  MappedFile(void* data, std::size_t size, std::size_t pagesSize) : data_(data), size_(size), pagesSize_(pagesSize) {}
  void* data_;
  std::size_t size_;
  std::size_t pagesSize_;
};

}  // namespace win32
