#pragma once
// An INI file in memory, for the profile functions. Lines are kept as the bytes they were read
// from, so a file written back differs only in the lines that were changed. Text is compared
// after decoding the file's encoding (ANSI = code page 936, UTF-16LE with FF FE, UTF-8 with its
// mark); new and changed lines are encoded the same way.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

class IniDocument {
 public:
  enum class Encoding { Ansi, Utf16Le, Utf8 };

  // Any bytes are accepted; nothing in them can make parsing fail.
  static IniDocument Parse(std::string_view bytes);
  std::string Serialize() const;
  Encoding encoding() const { return encoding_; }

  // The value of a key (trimmed, one pair of surrounding quotes removed), or nothing.
  std::optional<std::wstring> Get(std::wstring_view section, std::wstring_view key) const;
  std::vector<std::wstring> SectionNames() const;
  std::vector<std::wstring> KeyNames(std::wstring_view section) const;

  // Edits; each returns true when the document changed.
  bool Set(std::wstring_view section, std::wstring_view key, std::wstring_view value);
  bool DeleteKey(std::wstring_view section, std::wstring_view key);
  bool DeleteSection(std::wstring_view section);

 private:
  struct Line {
    std::string raw;    // the line's bytes without its end
    std::string eol;    // the line end as stored ("" for a last line without one)
    std::wstring text;  // the decoded line
  };
  enum class Kind { Other, Section, Entry };
  struct Parsed {
    Kind kind = Kind::Other;
    std::wstring name;   // section name or key
    std::wstring value;  // entry value, unquoted
  };

  static Parsed ParseLine(const std::wstring& text);
  Line MakeLine(std::wstring text, const std::string& eol) const;
  void EnsureLineEnd(size_t index);

  // Index of the header of the first section with this name, or npos; the end of a section is
  // the index of the next header (or the line count).
  size_t FindSection(std::wstring_view name) const;
  size_t SectionEnd(size_t header) const;
  size_t FindKey(size_t header, std::wstring_view key, Parsed* parsed) const;

  Encoding encoding_ = Encoding::Ansi;
  std::string eol_ = "\r\n";  // line end for new lines, encoded
  std::vector<Line> lines_;
  std::string strayByte_;  // an odd last byte of a UTF-16 file, kept at the very end
};

}  // namespace win32
