// The ELF section reader: small hand-made ELF files of both classes, and cuts of our own program.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/temp_home.h"
#include "win32/elf_sections.h"
#include "win32/version.h"

namespace {

// Writes v with the low byte first, so 0x1234 in two bytes becomes 34 12. It overwrites in place:
// s must already reach at + bytes.
void Put(std::string& s, std::size_t at, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// An ELF file with sections: null, ".qxversion" (holding `payload`), ".shstrtab".
std::string MakeElf(bool wide, const std::string& payload) {
  // The length is spelled out because the text holds NULs: 1 + 10 + 1 + 9 + 1 = 22. The names
  // therefore start at offsets 1 and 12, which the section entries below refer to.
  const std::string names = std::string("\0.qxversion\0.shstrtab\0", 22);
  const std::size_t ehSize = wide ? 64 : 52;
  const std::size_t shSize = wide ? 64 : 40;
  std::string elf(ehSize, '\0');
  elf[0] = 0x7F, elf[1] = 'E', elf[2] = 'L', elf[3] = 'F';
  elf[4] = wide ? 2 : 1;  // class
  elf[5] = 1;             // little-endian
  elf[6] = 1;             // version
  // The parts follow one another as header, payload, names, padding to a multiple of 8 and the
  // section table, which ends the file.
  const std::size_t payloadAt = elf.size();
  elf += payload;
  const std::size_t namesAt = elf.size();
  elf += names;
  while (elf.size() % 8) elf.push_back('\0');
  const std::size_t shoff = elf.size();
  // The zero fill already makes entry 0 the null section, so only entries 1 and 2 are filled in.
  elf.append(3 * shSize, '\0');
  const auto section = [&](int index, std::uint32_t name, std::uint32_t type, std::uint64_t offset,
                           std::uint64_t size) {
    const std::size_t at = shoff + index * shSize;
    Put(elf, at, name, 4);
    Put(elf, at + 4, type, 4);
    Put(elf, at + (wide ? 0x18 : 0x10), offset, wide ? 8 : 4);
    Put(elf, at + (wide ? 0x20 : 0x14), size, wide ? 8 : 4);
  };
  section(1, 1, 1, payloadAt, payload.size());  // PROGBITS
  section(2, 12, 3, namesAt, names.size());     // STRTAB
  // The file header gets the table's offset, the size of an entry, the count of 3 and the index 2
  // of the section that holds the names.
  if (wide) {
    Put(elf, 0x28, shoff, 8);
    Put(elf, 0x3A, shSize, 2);
    Put(elf, 0x3C, 3, 2);
    Put(elf, 0x3E, 2, 2);
  } else {
    Put(elf, 0x20, shoff, 4);
    Put(elf, 0x2E, shSize, 2);
    Put(elf, 0x30, 3, 2);
    Put(elf, 0x32, 2, 2);
  }
  return elf;
}

TEST(ElfSections, BothClassesFindTheNamedSection) {
  for (bool wide : {false, true}) {
    const std::string elf = MakeElf(wide, "payload!");
    const auto section = win32::FindElfSection(win32::ByteView(elf), ".qxversion");
    ASSERT_TRUE(section) << (wide ? "64" : "32");
    EXPECT_EQ(section->AsString(), "payload!");
    // A name that is just the beginning of the real one must not match.
    EXPECT_FALSE(win32::FindElfSection(win32::ByteView(elf), ".qxversio"));
    EXPECT_FALSE(win32::FindElfSection(win32::ByteView(elf), ".text"));
  }
}

TEST(ElfSections, DamagedHeadersFailCleanly) {
  const std::string good = MakeElf(true, "payload!");
  struct Case {
    const char* what;
    std::size_t at;
    std::uint64_t value;
    int bytes;
  };
  // Each row spoils one header field of an otherwise good 64-bit file. For the huge count, 65534
  // entries of 64 bytes would need about 4 MB, far more than the file has.
  const Case cases[] = {
      {"big-endian", 5, 2, 1},
      {"unknown class", 4, 3, 1},
      {"section table past the end", 0x28, 0xFFFFFFFFFFFF0000ull, 8},
      {"entries too small", 0x3A, 8, 2},
      {"huge count", 0x3C, 0xFFFF - 1, 2},
      {"names index out of range", 0x3E, 9, 2},
  };
  for (const Case& c : cases) {
    std::string elf = good;
    Put(elf, c.at, c.value, c.bytes);
    EXPECT_FALSE(win32::FindElfSection(win32::ByteView(elf), ".qxversion")) << c.what;
  }
  // A section whose bytes lie outside the file.
  std::string elf = good;
  // One byte is enough for the offset: 64 header + 8 payload + 22 names = 94, padded to 96. The
  // size field of section 1 then lies at 96 + 64 + 0x20 = 192.
  const std::size_t shoff = static_cast<unsigned char>(elf[0x28]);
  Put(elf, shoff + 64 + 0x20, 1u << 30, 8);
  EXPECT_FALSE(win32::FindElfSection(win32::ByteView(elf), ".qxversion"));
  // The section table reaches to the last byte, so every shorter copy lacks a part of it, even the
  // one cut by a single byte.
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    EXPECT_FALSE(win32::FindElfSection(win32::ByteView(good.data(), cut), ".qxversion")) << "cut at " << cut;
  }
}

TEST(ElfSections, CutCopiesOfOurProgramLoseTheirVersionBlock) {
  const auto program = std::filesystem::path(QX_BINARY_DIR) / "app" / "QXDeskhive_Wnd";
  ASSERT_TRUE(std::filesystem::exists(program)) << "build the program target QXDeskhive_Wnd first";
  const std::string bytes = qxtest::ReadFileBytes(program);
  DWORD error = 0;
  // The whole program has to pass first; otherwise the failures below would say nothing about the
  // cuts.
  ASSERT_TRUE(win32::FindVersionBlock(win32::ByteView(bytes), &error));
  // The section headers sit at the end of the file.
  for (std::size_t cut : {std::size_t{0}, std::size_t{4}, std::size_t{64}, bytes.size() / 2, bytes.size() - 1}) {
    EXPECT_FALSE(win32::FindVersionBlock(win32::ByteView(bytes.data(), cut), &error)) << "cut at " << cut;
  }
}

}  // namespace
