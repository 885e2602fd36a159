#pragma once
// Bounds-checked little-endian reads over a byte buffer, for the parsers of outside files
// (PE images, version blocks, icons, shortcuts, ELF headers). Every read states its offset and
// fails, instead of reading past the end, when the bytes are not there.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace win32 {

class ByteView {
 public:
  ByteView() = default;
  ByteView(const void* data, std::size_t size) : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}
  explicit ByteView(std::string_view bytes) : ByteView(bytes.data(), bytes.size()) {}

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // True when [offset, offset + length) lies inside the view (overflow-safe).
  bool Contains(std::uint64_t offset, std::uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }
  // The sub-view [offset, offset + length), or nothing when it does not fit.
  std::optional<ByteView> Sub(std::uint64_t offset, std::uint64_t length) const {
    if (!Contains(offset, length)) return std::nullopt;
    return ByteView(data_ + offset, static_cast<std::size_t>(length));
  }
  // The rest of the view from `offset` (empty at the end), or nothing past the end.
  std::optional<ByteView> From(std::uint64_t offset) const {
    if (offset > size_) return std::nullopt;
    return ByteView(data_ + offset, size_ - static_cast<std::size_t>(offset));
  }

  std::optional<std::uint8_t> U8(std::uint64_t offset) const {
    if (!Contains(offset, 1)) return std::nullopt;
    return data_[offset];
  }
  std::optional<std::uint16_t> U16(std::uint64_t offset) const {
    if (!Contains(offset, 2)) return std::nullopt;
    return static_cast<std::uint16_t>(data_[offset] | (data_[offset + 1] << 8));
  }
  std::optional<std::uint32_t> U32(std::uint64_t offset) const {
    if (!Contains(offset, 4)) return std::nullopt;
    return static_cast<std::uint32_t>(data_[offset]) | (static_cast<std::uint32_t>(data_[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(data_[offset + 2]) << 16) |
           (static_cast<std::uint32_t>(data_[offset + 3]) << 24);
  }
  std::optional<std::uint64_t> U64(std::uint64_t offset) const {
    auto lo = U32(offset);
    auto hi = U32(offset + 4);
    if (!lo || !hi) return std::nullopt;
    return static_cast<std::uint64_t>(*lo) | (static_cast<std::uint64_t>(*hi) << 32);
  }

  std::string_view AsString() const { return {reinterpret_cast<const char*>(data_), size_}; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace win32
