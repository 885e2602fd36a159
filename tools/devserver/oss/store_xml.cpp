/*
 * Picks the contents of named elements out of a document by plain text search and decodes
 * character data, without building a tree. ElementContents returns undecoded slices; a slice that
 * holds only text can go on to DecodeXmlText.
 */
#include "tools/devserver/oss/store_xml.h"

#include <cstdlib>

namespace devserver::oss {

std::vector<std::string_view> ElementContents(std::string_view xml, std::string_view name) {
  // These views point into `xml`, which must outlive them.
  std::vector<std::string_view> contents;
  const std::string open = "<" + std::string(name) + ">";
  const std::string close = "</" + std::string(name) + ">";
  size_t at = 0;
  // In "<Key>a</Key><Key>b</Key>" the first pass takes the text from 5 to 6 and searches on from
  // 12. A missing closing tag ends the search but keeps the elements found before it.
  while ((at = xml.find(open, at)) != std::string_view::npos) {
    const size_t start = at + open.size();
    const size_t end = xml.find(close, start);
    if (end == std::string_view::npos) break;
    contents.push_back(xml.substr(start, end - start));
    at = end + close.size();
  }
  return contents;
}

// Expects a code point of at most 0x10FFFF, which DecodeXmlText checks first. For example, 0x7248
// is written as the bytes E7 89 88.
static void AppendUtf8(std::string& out, unsigned long code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

std::optional<std::string> DecodeXmlText(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') return std::nullopt;
    if (text[i] != '&') {
      out.push_back(text[i]);
      continue;
    }
    const size_t semicolon = text.find(';', i);
    if (semicolon == std::string_view::npos) return std::nullopt;
    const std::string_view entity = text.substr(i + 1, semicolon - i - 1);
    if (entity == "amp") out.push_back('&');
    else if (entity == "lt") out.push_back('<');
    else if (entity == "gt") out.push_back('>');
    else if (entity == "quot") out.push_back('"');
    else if (entity == "apos") out.push_back('\'');
    else if (entity.size() > 1 && entity[0] == '#') {
      const bool hex = entity[1] == 'x' || entity[1] == 'X';
      const std::string digits(entity.substr(hex ? 2 : 1));
      char* end = nullptr;
      const unsigned long code = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
      // The number must reach the end of the digits. An overflowing one comes back from strtoul as
      // its largest value and fails the upper limit.
      if (digits.empty() || *end != '\0' || code == 0 || code > 0x10FFFF) return std::nullopt;
      AppendUtf8(out, code);
    } else {
      return std::nullopt;
    }
    // The loop goes on behind the reference and does not decode its result again: "&amp;lt;" gives
    // "&lt;".
    i = semicolon;
  }
  return out;
}

}  // namespace devserver::oss
