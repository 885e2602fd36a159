#pragma once
// Writes Windows shell-link (".lnk") files for tests, laid out as MS-SHLLINK describes:
// ShellLinkHeader, an optional LinkTargetIDList, LinkInfo (VolumeID + LocalBasePath and/or
// CommonNetworkRelativeLink, CommonPathSuffix, the unicode forms when asked), StringData and
// ExtraData (an EnvironmentVariableDataBlock when asked), ended by a terminal block.

#include <cstdint>
#include <string>

namespace qxtest {

struct LnkSpec {
  bool unicode = true;                  // IsUnicode: StringData in UTF-16LE
  std::string localBasePath;            // ANSI bytes (GBK); empty: no VolumeID/LocalBasePath
  std::string commonPathSuffix;         // ANSI bytes
  std::u16string localBasePathUnicode;  // non-empty: LinkInfo header 0x24 with unicode forms
  std::u16string commonPathSuffixUnicode;
  std::string netName;  // non-empty: CommonNetworkRelativeLink with this share name
  std::u16string name, relativePath, workingDir, arguments, iconLocation;  // StringData
  std::string environmentTarget;  // non-empty: HasExpString + EnvironmentVariableDataBlock
  std::string idList;             // non-empty: HasLinkTargetIDList with these item bytes
  std::int32_t iconIndex = 0;
};

namespace lnk_detail {
inline void Put16(std::string& s, std::uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
inline void Put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void Set32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline std::string Utf16(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) Put16(out, static_cast<std::uint16_t>(c));
  return out;
}
}  // namespace lnk_detail

inline std::string WriteLnk(const LnkSpec& shape) {
  using namespace lnk_detail;
  const bool hasLocal = !shape.localBasePath.empty() || !shape.localBasePathUnicode.empty();
  const bool hasNet = !shape.netName.empty();
  const bool hasInfo = hasLocal || hasNet;
  const bool unicodeInfo = !shape.localBasePathUnicode.empty() || !shape.commonPathSuffixUnicode.empty();

  std::uint32_t flags = 0;
  if (!shape.idList.empty()) flags |= 0x1;
  if (hasInfo) flags |= 0x2;
  if (!shape.name.empty()) flags |= 0x4;
  if (!shape.relativePath.empty()) flags |= 0x8;
  if (!shape.workingDir.empty()) flags |= 0x10;
  if (!shape.arguments.empty()) flags |= 0x20;
  if (!shape.iconLocation.empty()) flags |= 0x40;
  if (shape.unicode) flags |= 0x80;
  if (!shape.environmentTarget.empty()) flags |= 0x200;

  std::string out;
  Put32(out, 0x4C);
  const unsigned char clsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  out.append(reinterpret_cast<const char*>(clsid), 16);
  Put32(out, flags);
  Put32(out, 0x20);      // FileAttributes: archive
  out.append(24, '\0');  // creation, access, write times
  Put32(out, 0);         // FileSize
  Put32(out, static_cast<std::uint32_t>(shape.iconIndex));
  Put32(out, 1);         // ShowCommand: normal
  Put16(out, 0);         // HotKey
  out.append(10, '\0');  // reserved

  if (!shape.idList.empty()) {
    Put16(out, static_cast<std::uint16_t>(shape.idList.size() + 2));
    out += shape.idList;
    Put16(out, 0);  // TerminalID
  }

  if (hasInfo) {
    const std::uint32_t headerSize = unicodeInfo ? 0x24 : 0x1C;
    std::string info(headerSize, '\0');
    Set32(info, 4, headerSize);
    Set32(info, 8, (hasLocal ? 0x1u : 0u) | (hasNet ? 0x2u : 0u));
    if (hasLocal) {
      Set32(info, 12, static_cast<std::uint32_t>(info.size()));  // VolumeID
      Put32(info, 0x11);
      Put32(info, 3);           // DRIVE_FIXED
      Put32(info, 0x1234ABCD);  // serial number
      Put32(info, 0x10);        // VolumeLabelOffset
      info.push_back('\0');
      Set32(info, 16, static_cast<std::uint32_t>(info.size()));
      info += shape.localBasePath;
      info.push_back('\0');
    }
    if (hasNet) {
      Set32(info, 20, static_cast<std::uint32_t>(info.size()));
      std::string link;
      Put32(link, 0);           // size, set below
      Put32(link, 0);           // flags
      Put32(link, 0x14);        // NetNameOffset
      Put32(link, 0);           // DeviceNameOffset
      Put32(link, 0x00020000);  // WNNC_NET_LANMAN
      link += shape.netName;
      link.push_back('\0');
      Set32(link, 0, static_cast<std::uint32_t>(link.size()));
      info += link;
    }
    Set32(info, 24, static_cast<std::uint32_t>(info.size()));
    info += shape.commonPathSuffix;
    info.push_back('\0');
    if (unicodeInfo) {
      if (!shape.localBasePathUnicode.empty()) {
        Set32(info, 28, static_cast<std::uint32_t>(info.size()));
        info += Utf16(shape.localBasePathUnicode);
        Put16(info, 0);
      }
      Set32(info, 32, static_cast<std::uint32_t>(info.size()));
      info += Utf16(shape.commonPathSuffixUnicode);
      Put16(info, 0);
    }
    Set32(info, 0, static_cast<std::uint32_t>(info.size()));
    out += info;
  }

  for (const std::u16string* text :
       {&shape.name, &shape.relativePath, &shape.workingDir, &shape.arguments, &shape.iconLocation}) {
    if (text->empty()) continue;
    Put16(out, static_cast<std::uint16_t>(text->size()));
    if (shape.unicode) {
      out += Utf16(*text);
    } else {
      for (char16_t c : *text) out.push_back(static_cast<char>(c));  // ASCII texts only
    }
  }

  if (!shape.environmentTarget.empty()) {
    Put32(out, 0x314);
    Put32(out, 0xA0000001u);
    std::string ansi = shape.environmentTarget;
    ansi.resize(260, '\0');
    out += ansi;
    std::u16string wide(shape.environmentTarget.begin(), shape.environmentTarget.end());
    std::string unicode = Utf16(wide);
    unicode.resize(520, '\0');
    out += unicode;
  }
  Put32(out, 0);  // TerminalBlock
  return out;
}

}  // namespace qxtest
