/*
 * Finds a named section by walking the section header table and comparing each entry's name in the
 * section-name string table. FindElfSection first has ElfReader check the file header and locate
 * the table, then searches it. Both file classes are read into the same 64-bit fields, so the
 * search does not depend on the class. Malformed input ends in an empty result.
 */
#include "win32/elf_sections.h"

#include <cstdint>

namespace win32 {
namespace {

constexpr std::uint8_t kClass32 = 1;
constexpr std::uint8_t kClass64 = 2;
constexpr std::uint8_t kLittleEndian = 1;
constexpr std::uint32_t kNoBits = 8;              // SHT_NOBITS: the section has no bytes in the file
constexpr std::uint16_t kExtendedIndex = 0xFFFF;  // SHN_XINDEX

struct SectionHeader {
  std::uint32_t name = 0;
  std::uint32_t type = 0;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::uint32_t link = 0;
};

// ReadHeader must succeed before Find is called, because it sets the table position, entry size
// and count that the search relies on.
class ElfReader {
 public:
  explicit ElfReader(ByteView file) : file_(file) {}

  bool ReadHeader() {
    if (!IsElfFile(file_)) return false;
    const auto cls = file_.U8(4);
    const auto endian = file_.U8(5);
    if (!cls || !endian || *endian != kLittleEndian) return false;
    if (*cls == kClass64) {
      wide_ = true;
      auto shoff = file_.U64(0x28);
      auto entsize = file_.U16(0x3A);
      auto count = file_.U16(0x3C);
      auto strndx = file_.U16(0x3E);
      if (!shoff || !entsize || !count || !strndx) return false;
      shoff_ = *shoff, entsize_ = *entsize, count_ = *count, strndx_ = *strndx;
    } else if (*cls == kClass32) {
      wide_ = false;
      auto shoff = file_.U32(0x20);
      auto entsize = file_.U16(0x2E);
      auto count = file_.U16(0x30);
      auto strndx = file_.U16(0x32);
      if (!shoff || !entsize || !count || !strndx) return false;
      shoff_ = *shoff, entsize_ = *entsize, count_ = *count, strndx_ = *strndx;
    } else {
      return false;
    }
    // Section reads fixed offsets inside an entry after checking the entry as a whole, so an entry
    // shorter than the class's header must be refused here. A longer one is fine, as entsize_ is
    // the stride. Offset 0 means there is no table.
    if (shoff_ == 0 || entsize_ < (wide_ ? 0x40u : 0x28u)) return false;
    // Extended numbering: the real count and string-table index live in section 0.
    if (count_ == 0 || strndx_ == kExtendedIndex) {
      // This runs before the table as a whole is checked; Section does its own bounds check on the
      // entry.
      const auto first = Section(0);
      if (!first) return false;
      if (count_ == 0) count_ = first->size;
      if (strndx_ == kExtendedIndex) strndx_ = first->link;
    }
    // Dividing avoids a wrapping multiplication, since a count taken from section 0 can be any
    // 64-bit value. A file of 6400 bytes with 64-byte entries allows at most 100.
    if (count_ == 0 || count_ > file_.size() / entsize_) return false;  // also keeps the products below small
    return file_.Contains(shoff_, count_ * entsize_);
  }

  std::optional<SectionHeader> Section(std::uint64_t index) const {
    const std::uint64_t at = shoff_ + index * entsize_;
    // This one check covers all the unconditional dereferences below.
    if (!file_.Contains(at, entsize_)) return std::nullopt;
    SectionHeader h;
    h.name = *file_.U32(at);
    h.type = *file_.U32(at + 4);
    if (wide_) {
      h.offset = *file_.U64(at + 0x18);
      h.size = *file_.U64(at + 0x20);
      h.link = *file_.U32(at + 0x28);
    } else {
      h.offset = *file_.U32(at + 0x10);
      h.size = *file_.U32(at + 0x14);
      h.link = *file_.U32(at + 0x18);
    }
    return h;
  }

  std::optional<ByteView> Find(std::string_view wanted) const {
    if (strndx_ >= count_) return std::nullopt;
    const auto strings = Section(strndx_);
    if (!strings || strings->type == kNoBits) return std::nullopt;
    const auto names = file_.Sub(strings->offset, strings->size);
    if (!names) return std::nullopt;
    const std::string_view table = names->AsString();
    for (std::uint64_t i = 0; i < count_; ++i) {
      const auto h = Section(i);
      if (!h) return std::nullopt;
      // A name offset beyond the table skips just this section; the rest are still searched.
      if (h->name >= table.size()) continue;
      const std::string_view rest = table.substr(h->name);
      // In a table "\0.text\0.data\0", offset 7 gives ".data". If no NUL follows, find returns
      // npos and the name runs to the end of the table.
      const std::string_view name = rest.substr(0, rest.find('\0'));
      if (name != wanted) continue;
      // The first section with the name decides, even if a later one of the same name has bytes.
      if (h->type == kNoBits) return std::nullopt;
      return file_.Sub(h->offset, h->size);
    }
    return std::nullopt;
  }

 private:
  ByteView file_;
  bool wide_ = false;
  std::uint64_t shoff_ = 0;
  std::uint64_t entsize_ = 0;
  std::uint64_t count_ = 0;
  std::uint64_t strndx_ = 0;
};

}  // namespace

bool IsElfFile(ByteView file) {
  return file.size() >= 4 && file.data()[0] == 0x7F && file.data()[1] == 'E' && file.data()[2] == 'L' &&
         file.data()[3] == 'F';
}

std::optional<ByteView> FindElfSection(ByteView file, std::string_view name) {
  ElfReader reader(file);
  if (!reader.ReadHeader()) return std::nullopt;
  return reader.Find(name);
}

}  // namespace win32
