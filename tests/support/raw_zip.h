#pragma once
// Hand-made ZIP archives for tests: stored (uncompressed) entries with exactly the name bytes,
// flags, origin and attributes given, so that archives no ordinary tool would write can be made.
// Info-ZIP `zip` and `unzip -t` are the outside references for the ordinary ones.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace rawzip {

struct Entry {
  std::string name;  // raw bytes as stored
  std::string data;
  std::uint16_t flags = 0;       // general-purpose flags; 0x0800 marks a UTF-8 name
  std::uint8_t madeBy = 0;       // host: 0 MS-DOS/Windows, 3 Unix
  std::uint32_t attributes = 0;  // external attributes (Unix mode << 16 for host 3)
};

inline std::uint32_t Crc32(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : data) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline void Put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

inline std::string Make(const std::vector<Entry>& entries) {
  std::string out, central;
  for (const Entry& e : entries) {
    std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    std::uint32_t crc = Crc32(e.data);
    std::uint32_t size = static_cast<std::uint32_t>(e.data.size());
    Put32(out, 0x04034b50);
    Put16(out, 10);  // version needed
    Put16(out, e.flags);
    Put16(out, 0);       // stored
    Put16(out, 0);       // time
    Put16(out, 0x5A21);  // date 2025-01-01
    Put32(out, crc);
    Put32(out, size);
    Put32(out, size);
    Put16(out, static_cast<std::uint32_t>(e.name.size()));
    Put16(out, 0);  // extra
    out += e.name;
    out += e.data;

    Put32(central, 0x02014b50);
    Put16(central, static_cast<std::uint32_t>(e.madeBy) << 8 | 20);
    Put16(central, 10);
    Put16(central, e.flags);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0x5A21);
    Put32(central, crc);
    Put32(central, size);
    Put32(central, size);
    Put16(central, static_cast<std::uint32_t>(e.name.size()));
    Put16(central, 0);  // extra
    Put16(central, 0);  // comment
    Put16(central, 0);  // disk
    Put16(central, 0);  // internal attributes
    Put32(central, e.attributes);
    Put32(central, offset);
    central += e.name;
  }
  std::uint32_t centralOffset = static_cast<std::uint32_t>(out.size());
  out += central;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put32(out, static_cast<std::uint32_t>(central.size()));
  Put32(out, centralOffset);
  Put16(out, 0);
  return out;
}

inline Entry File(std::string name, std::string data) { return Entry{std::move(name), std::move(data)}; }

inline Entry UnixLink(std::string name, std::string target) {
  return Entry{std::move(name), std::move(target), 0, 3, 0120777u << 16};
}

// Runs a shell command line of the test's own making; true when it exits with 0.
inline bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

}  // namespace rawzip
