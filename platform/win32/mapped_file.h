#pragma once
// A whole file mapped read-only into memory, for the readers of large program files (version
// resources, icons), which look at a few kilobytes of files that may be hundreds of megabytes.

#include <memory>
#include <string_view>

#include "win32/byte_view.h"
#include "win32/types.h"

namespace win32 {

class MappedFile {
 public:
  // Maps `path` ('\\' or '/' separators). Null with `*error` set to the Win32 error when the file
  // cannot be opened, is a folder, or cannot be mapped. An empty file maps to an empty view.
  static std::shared_ptr<const MappedFile> Open(std::wstring_view path, DWORD* error);

  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  ByteView bytes() const { return ByteView(data_, size_); }

 private:
  MappedFile(void* data, std::size_t size) : data_(data), size_(size) {}
  void* data_;
  std::size_t size_;
};

}  // namespace win32
