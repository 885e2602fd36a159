/*
 * Splits INI bytes into lines, answers lookups by parsing those lines again on each call, and
 * joins the lines back into bytes. Parse chooses the encoding from the leading mark and fills the
 * line list; each line carries its stored bytes, its line end and its decoded text. Lookups and
 * edits read the decoded text, while Serialize writes the stored bytes, so MakeLine has to set
 * both together. Edits replace, insert or erase entries of the line list, which makes line indexes
 * found before an edit stale after it.
 */
#include "win32/ini_document.h"

#include <algorithm>
#include <cwctype>

#include "win32/codepage.h"

namespace win32 {
namespace {

constexpr std::string_view kUtf16Bom = "\xFF\xFE";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// '\n' is missing because Parse splits on it; '\r' is here because one that is not followed by
// '\n' stays in the line's text.
constexpr std::wstring_view kBlanks = L" \t\r\v\f";
constexpr size_t npos = std::string::npos;

// The cast matters where char is signed: a byte such as 0xE9 would be negative there and pass as
// ASCII.
bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
bool IsAscii(std::wstring_view s) {
  return std::all_of(s.begin(), s.end(), [](wchar_t c) { return c >= 0 && c < 0x80; });
}

// Pure ASCII bytes mean the same in UTF-8 and the ANSI code page, so they are widened one by one
// and only other lines go through a converter.
std::wstring DecodeText(std::string_view raw, IniDocument::Encoding encoding) {
  switch (encoding) {
    case IniDocument::Encoding::Utf16Le: return Utf16LeToWide(raw);
    case IniDocument::Encoding::Utf8:
    case IniDocument::Encoding::Ansi:
      if (IsAscii(raw)) return std::wstring(raw.begin(), raw.end());
      return encoding == IniDocument::Encoding::Utf8 ? Utf8ToWide(raw) : AnsiToWide(raw);
  }
  return {};
}

std::string EncodeText(std::wstring_view text, IniDocument::Encoding encoding) {
  switch (encoding) {
    case IniDocument::Encoding::Utf16Le: return WideToUtf16Le(text);
    case IniDocument::Encoding::Utf8:
    case IniDocument::Encoding::Ansi:
      if (IsAscii(text)) return std::string(text.begin(), text.end());
      return encoding == IniDocument::Encoding::Utf8 ? WideToUtf8(text) : WideToAnsi(text);
  }
  return {};
}

// The result is a view into `s`, so the caller's string has to outlive it. Text of blanks alone
// gives an empty view.
std::wstring_view Trim(std::wstring_view s) {
  size_t first = s.find_first_not_of(kBlanks);
  if (first == std::wstring_view::npos) return {};
  size_t last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

// Only ASCII letters are folded. Names that differ in the case of any other letter are different
// names.
wchar_t Fold(wchar_t c) { return c >= 0 && c < 0x80 ? static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))) : c; }

bool EqualNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// The document's bytes of one code unit ('\r' or '\n').
std::string Unit(char c, IniDocument::Encoding encoding) {
  // In UTF-16LE the low byte comes first, so '\n' becomes 0A 00.
  if (encoding == IniDocument::Encoding::Utf16Le) return std::string{c, '\0'};
  return std::string(1, c);
}

}  // namespace

IniDocument IniDocument::Parse(std::string_view bytes) {
  IniDocument doc;
  if (bytes.substr(0, 2) == kUtf16Bom) {
    doc.encoding_ = Encoding::Utf16Le;
    bytes.remove_prefix(2);
  } else if (bytes.substr(0, 3) == kUtf8Bom) {
    doc.encoding_ = Encoding::Utf8;
    bytes.remove_prefix(3);
  }
  const size_t unit = doc.encoding_ == Encoding::Utf16Le ? 2 : 1;
  if (unit == 2 && bytes.size() % 2 != 0) {
    // A stray last byte is no character; it stays last so that later lines keep their alignment.
    doc.strayByte_.assign(bytes.substr(bytes.size() - 1));
    bytes.remove_suffix(1);
  }
  // In UTF-16 both bytes must match: U+010A is stored as 0A 01 and is no line end, though its
  // first byte is that of '\n'.
  auto isUnit = [&](size_t at, char c) {
    return bytes[at] == c && (unit == 1 || (at + 1 < bytes.size() && bytes[at + 1] == '\0'));
  };

  size_t start = 0;
  bool eolKnown = false;
  for (size_t i = 0; i + unit <= bytes.size(); i += unit) {
    if (!isUnit(i, '\n')) continue;
    // The test against `start` keeps the look back inside the current line. For "a=1\r\n", i is 4
    // and rawEnd 3, so raw is "a=1", eol is "\r\n" and the next line starts at 5.
    bool crlf = i >= start + unit && isUnit(i - unit, '\r');
    size_t rawEnd = crlf ? i - unit : i;
    Line line;
    line.raw.assign(bytes.substr(start, rawEnd - start));
    line.eol.assign(bytes.substr(rawEnd, i + unit - rawEnd));
    line.text = DecodeText(line.raw, doc.encoding_);
    if (!eolKnown) doc.eol_ = line.eol;  // new lines end like the file's first line
    eolKnown = true;
    doc.lines_.push_back(std::move(line));
    start = i + unit;
  }
  // Bytes after the last line end form a line with an empty eol. A file that ends with a line end
  // gets no extra empty line.
  if (start < bytes.size()) {
    Line last;
    last.raw.assign(bytes.substr(start));
    last.text = DecodeText(last.raw, doc.encoding_);
    doc.lines_.push_back(std::move(last));
  }
  // The default eol_ is in one-byte form; a UTF-16 document without line ends needs the four bytes
  // 0D 00 0A 00.
  if (!eolKnown) doc.eol_ = Unit('\r', doc.encoding_) + Unit('\n', doc.encoding_);
  return doc;
}

std::string IniDocument::Serialize() const {
  std::string out;
  if (encoding_ == Encoding::Utf16Le) out = kUtf16Bom;
  if (encoding_ == Encoding::Utf8) out = kUtf8Bom;
  for (const Line& line : lines_) {
    out += line.raw;
    out += line.eol;
  }
  out += strayByte_;
  return out;
}

// Blank lines, ';' comments, lines without '=' and lines with an empty key all come back as
// Kind::Other, which lookups pass over and edits leave in place.
IniDocument::Parsed IniDocument::ParseLine(const std::wstring& text) {
  Parsed parsed;
  std::wstring_view line = Trim(text);
  if (line.empty() || line[0] == L';') return parsed;
  if (line[0] == L'[') {
    size_t close = line.find(L']');
    parsed.kind = Kind::Section;
    // Without a ']' the rest of the line is the name; text after the ']' is ignored. For "[ab]"
    // close is 3, and close - 1 gives the two characters.
    parsed.name = Trim(line.substr(1, close == std::wstring_view::npos ? std::wstring_view::npos : close - 1));
    return parsed;
  }
  size_t eq = line.find(L'=');
  if (eq == std::wstring_view::npos) return parsed;
  std::wstring_view key = Trim(line.substr(0, eq));
  if (key.empty()) return parsed;
  std::wstring_view value = Trim(line.substr(eq + 1));
  // The size test keeps a lone quote from counting as a pair. Blanks inside the quotes survive,
  // because trimming came first.
  if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  parsed.kind = Kind::Entry;
  parsed.name = key;
  parsed.value = value;
  return parsed;
}

IniDocument::Line IniDocument::MakeLine(std::wstring text, const std::string& eol) const {
  Line line;
  line.raw = EncodeText(text, encoding_);
  line.eol = eol;
  line.text = DecodeText(line.raw, encoding_);  // what a later read of the file will see
  return line;
}

// Without this, a line added after an unended "a=1" would run into it as "a=1b=2".
void IniDocument::EnsureLineEnd(size_t index) {
  if (index < lines_.size() && lines_[index].eol.empty()) lines_[index].eol = eol_;
}

size_t IniDocument::FindSection(std::wstring_view name) const {
  name = Trim(name);
  for (size_t i = 0; i < lines_.size(); ++i) {
    Parsed p = ParseLine(lines_[i].text);
    if (p.kind == Kind::Section && EqualNoCase(p.name, name)) return i;
  }
  return npos;
}

size_t IniDocument::SectionEnd(size_t header) const {
  for (size_t i = header + 1; i < lines_.size(); ++i)
    if (ParseLine(lines_[i].text).kind == Kind::Section) return i;
  return lines_.size();
}

// The first of several equal keys wins, and the search ends at the next header. `parsed` may be
// null and is written only on a match.
size_t IniDocument::FindKey(size_t header, std::wstring_view key, Parsed* parsed) const {
  key = Trim(key);
  for (size_t i = header + 1; i < lines_.size(); ++i) {
    Parsed p = ParseLine(lines_[i].text);
    if (p.kind == Kind::Section) break;
    if (p.kind == Kind::Entry && EqualNoCase(p.name, key)) {
      if (parsed) *parsed = std::move(p);
      return i;
    }
  }
  return npos;
}

// A key with nothing after its '=' gives an empty string; only a missing section or key gives no
// value.
std::optional<std::wstring> IniDocument::Get(std::wstring_view section, std::wstring_view key) const {
  size_t header = FindSection(section);
  if (header == npos) return std::nullopt;
  Parsed p;
  if (FindKey(header, key, &p) == npos) return std::nullopt;
  return std::move(p.value);
}

std::vector<std::wstring> IniDocument::SectionNames() const {
  std::vector<std::wstring> names;
  for (const Line& line : lines_) {
    Parsed p = ParseLine(line.text);
    if (p.kind != Kind::Section) continue;
    bool seen = std::any_of(names.begin(), names.end(), [&](const std::wstring& n) { return EqualNoCase(n, p.name); });
    if (!seen) names.push_back(std::move(p.name));
  }
  return names;
}

// Lists the keys of the first section with this name, the same one Get reads. Repeated keys appear
// once, in their first spelling.
std::vector<std::wstring> IniDocument::KeyNames(std::wstring_view section) const {
  std::vector<std::wstring> names;
  size_t header = FindSection(section);
  if (header == npos) return names;
  for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
    Parsed p = ParseLine(lines_[i].text);
    if (p.kind != Kind::Entry) continue;
    bool seen = std::any_of(names.begin(), names.end(), [&](const std::wstring& n) { return EqualNoCase(n, p.name); });
    if (!seen) names.push_back(std::move(p.name));
  }
  return names;
}

bool IniDocument::Set(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
  section = Trim(section);
  key = Trim(key);
  std::wstring entry = std::wstring(key) + L"=" + std::wstring(value);

  size_t header = FindSection(section);
  if (header == npos) {
    // A new section goes at the end of the file.
    if (!lines_.empty()) EnsureLineEnd(lines_.size() - 1);
    lines_.push_back(MakeLine(L"[" + std::wstring(section) + L"]", eol_));
    lines_.push_back(MakeLine(entry, eol_));
    return true;
  }

  Parsed existing;
  size_t at = FindKey(header, key, &existing);
  if (at != npos) {
    // In place: the key keeps its spelling and indentation; the line keeps its end.
    const std::wstring& old = lines_[at].text;
    // An entry line has a non-blank character, so the search cannot fail. Setting "  Key = 1" to 2
    // gives "  Key=2": the blanks around '=' are dropped.
    std::wstring indent = old.substr(0, old.find_first_not_of(kBlanks));
    std::wstring text = indent + existing.name + L"=" + std::wstring(value);
    if (text == old) return false;
    // `old` refers to the line replaced here and must not be used as the former text afterwards.
    lines_[at] = MakeLine(std::move(text), lines_[at].eol);
    return true;
  }

  // A new key goes after the last entry of its section, before blank lines and comments that
  // lead to the next section.
  size_t insertAt = header + 1;
  // With the header at 0, "a=1" at 1, a blank line at 2 and a comment at 3, insertAt ends as 2.
  for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
    std::wstring_view trimmed = Trim(lines_[i].text);
    if (!trimmed.empty() && trimmed[0] != L';') insertAt = i + 1;
  }
  EnsureLineEnd(insertAt - 1);
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), MakeLine(entry, eol_));
  return true;
}

// Removes the first matching entry only; a later duplicate in the section is then the one Get
// finds.
bool IniDocument::DeleteKey(std::wstring_view section, std::wstring_view key) {
  size_t header = FindSection(section);
  if (header == npos) return false;
  size_t at = FindKey(header, key, nullptr);
  if (at == npos) return false;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
  return true;
}

// Comments and blank lines up to the next header go with the section.
bool IniDocument::DeleteSection(std::wstring_view section) {
  size_t header = FindSection(section);
  if (header == npos) return false;
  size_t end = SectionEnd(header);
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header), lines_.begin() + static_cast<std::ptrdiff_t>(end));
  return true;
}

}  // namespace win32
