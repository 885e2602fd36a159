#include "win32/registry_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "win32/codepage.h"
#include "win32/registry.h"

namespace win32::reg {
namespace {

wchar_t FoldChar(wchar_t c) {
  if (c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - 32);
  if (c < 0xE0) return c;
  if (c <= 0xFE) return c == 0xF7 ? c : static_cast<wchar_t>(c - 32);               // Latin-1
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<wchar_t>(c - 32);  // Greek
  if (c >= 0x430 && c <= 0x44F) return static_cast<wchar_t>(c - 32);                // Cyrillic
  if (c >= 0x450 && c <= 0x45F) return static_cast<wchar_t>(c - 80);
  return c;
}

// ---- reading ----

enum class Flavour { kRegedit5, kRegedit4, kWine };

struct Parser {
  Flavour flavour = Flavour::kRegedit5;
  std::wstring_view rootName;
  Key* root = nullptr;
  std::string firstError;
  size_t lineNo = 0;

  void Fail(const char* what) {
    if (!firstError.empty()) return;
    firstError = "line " + std::to_string(lineNo) + ": " + what;
  }
};

std::wstring_view TrimLeft(std::wstring_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == L' ' || s[i] == L'\t')) ++i;
  return s.substr(i);
}

std::wstring_view TrimRight(std::wstring_view s) {
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == L' ' || s[n - 1] == L'\t' || s[n - 1] == L'\r')) --n;
  return s.substr(0, n);
}

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// Reads a quoted text starting at s[0] == '"'; on success `rest` is what follows the closing quote.
std::optional<std::wstring> ReadQuoted(std::wstring_view s, std::wstring_view* rest) {
  if (s.empty() || s[0] != L'"') return std::nullopt;
  std::wstring out;
  size_t i = 1;
  while (i < s.size()) {
    wchar_t c = s[i];
    if (c == L'"') {
      *rest = s.substr(i + 1);
      return out;
    }
    if (c != L'\\' || i + 1 >= s.size()) {
      out += c;
      ++i;
      continue;
    }
    wchar_t e = s[i + 1];
    i += 2;
    switch (e) {
      case L'\\': out += L'\\'; break;
      case L'"': out += L'"'; break;
      case L'n': out += L'\n'; break;
      case L'r': out += L'\r'; break;
      case L't': out += L'\t'; break;
      case L'0': out += L'\0'; break;
      case L'x': {
        unsigned v = 0;
        int digits = 0;
        while (digits < 4 && i < s.size() && HexDigit(s[i]) >= 0) {
          v = v * 16 + static_cast<unsigned>(HexDigit(s[i]));
          ++i;
          ++digits;
        }
        if (digits == 0) {
          out += L"\\x";
        } else {
          out += static_cast<wchar_t>(v);
        }
        break;
      }
      default: out += L'\\'; out += e;
    }
  }
  return std::nullopt;  // no closing quote
}

std::optional<std::string> ReadHexBytes(std::wstring_view s) {
  std::string out;
  size_t i = 0;
  for (;;) {
    while (i < s.size() && (s[i] == L' ' || s[i] == L'\t')) ++i;
    if (i >= s.size()) break;
    int hi = HexDigit(s[i]);
    if (hi < 0) return std::nullopt;
    int value = hi;
    ++i;
    if (i < s.size() && HexDigit(s[i]) >= 0) {
      value = value * 16 + HexDigit(s[i]);
      ++i;
    }
    out += static_cast<char>(value);
    while (i < s.size() && (s[i] == L' ' || s[i] == L'\t')) ++i;
    if (i >= s.size()) break;
    if (s[i] != L',') return std::nullopt;
    ++i;
  }
  return out;
}

std::wstring MultiFromRaw(std::wstring_view raw) {
  std::wstring text;
  size_t start = 0;
  while (start < raw.size()) {
    size_t end = raw.find(L'\0', start);
    if (end == std::wstring_view::npos) end = raw.size();
    if (end == start) break;  // an empty item ends the list
    text.append(raw.substr(start, end - start));
    text += L'\0';
    start = end + 1;
  }
  return text;
}

std::wstring CutAtNul(std::wstring text) {
  size_t nul = text.find(L'\0');
  if (nul != std::wstring::npos) text.resize(nul);
  return text;
}

std::optional<Value> ReadData(Parser& p, std::wstring_view data) {
  data = TrimRight(TrimLeft(data));
  if (!data.empty() && data[0] == L'"') {
    std::wstring_view rest;
    auto text = ReadQuoted(data, &rest);
    if (!text || !TrimLeft(rest).empty()) return std::nullopt;
    return TextValueFromRaw(REG_SZ, std::move(*text));
  }
  auto starts = [&](std::wstring_view prefix) {
    return data.size() >= prefix.size() && SameName(data.substr(0, prefix.size()), prefix);
  };
  if (starts(L"dword:")) {
    std::wstring_view digits = data.substr(6);
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    DWORD v = 0;
    for (wchar_t c : digits) {
      int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      v = v * 16 + static_cast<DWORD>(d);
    }
    Value value;
    value.type = REG_DWORD;
    value.bytes.assign(reinterpret_cast<const char*>(&v), 4);
    return value;
  }
  DWORD type = REG_BINARY;
  std::wstring_view body;
  bool isStr = false;
  if (starts(L"hex:")) {
    body = data.substr(4);
  } else if (starts(L"hex(") || starts(L"str(")) {
    isStr = starts(L"str(");
    size_t close = data.find(L')');
    if (close == std::wstring_view::npos || close == 4 || close > 12 || close + 1 >= data.size() ||
        data[close + 1] != L':')
      return std::nullopt;
    type = 0;
    for (wchar_t c : data.substr(4, close - 4)) {
      int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      type = type * 16 + static_cast<DWORD>(d);
    }
    body = data.substr(close + 2);
  } else {
    return std::nullopt;
  }
  if (isStr) {
    std::wstring_view rest;
    auto text = ReadQuoted(TrimLeft(body), &rest);
    if (!text || !TrimLeft(rest).empty()) return std::nullopt;
    if (Value::IsText(type)) return TextValueFromRaw(type, std::move(*text));
    Value value;
    value.type = type;
    value.bytes = win32::WideToUtf16Le(*text);
    return value;
  }
  auto bytes = ReadHexBytes(body);
  if (!bytes) return std::nullopt;
  if (Value::IsText(type)) {
    std::wstring raw = p.flavour == Flavour::kRegedit4 ? win32::AnsiToWide(*bytes) : win32::Utf16LeToWide(*bytes);
    return TextValueFromRaw(type, std::move(raw));
  }
  Value value;
  value.type = type;
  value.bytes = std::move(*bytes);
  return value;
}

std::vector<std::wstring> SplitKeyPath(std::wstring_view path) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(L'\\', start);
    if (end == std::wstring_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::wstring ShortRootName(std::wstring_view rootName) {
  if (SameName(rootName, L"HKEY_LOCAL_MACHINE")) return L"HKLM";
  if (SameName(rootName, L"HKEY_CURRENT_USER")) return L"HKCU";
  if (SameName(rootName, L"HKEY_CLASSES_ROOT")) return L"HKCR";
  return std::wstring(rootName);
}

// Returns the key a section names (created as needed), or nullptr when the section deletes a key
// or lies outside this hive.
Key* ReadSection(Parser& p, std::wstring_view line) {
  size_t close = line.rfind(L']');
  if (close == std::wstring_view::npos) {
    p.Fail("a section without ']'");
    return nullptr;
  }
  std::wstring_view inside = line.substr(1, close - 1);
  bool remove = !inside.empty() && inside[0] == L'-';
  if (remove) inside.remove_prefix(1);
  std::vector<std::wstring> parts;
  if (p.flavour == Flavour::kWine) {
    std::wstring quoted = L"\"" + std::wstring(inside) + L"\"";
    std::wstring_view rest;
    auto unescaped = ReadQuoted(quoted, &rest);
    parts = SplitKeyPath(unescaped ? *unescaped : std::wstring(inside));
  } else {
    parts = SplitKeyPath(inside);
    if (parts.empty() || !(SameName(parts[0], p.rootName) || SameName(parts[0], ShortRootName(p.rootName)))) {
      p.Fail("a key outside this hive");
      return nullptr;
    }
    parts.erase(parts.begin());
  }
  for (const std::wstring& part : parts) {
    if (!IsValidKeyName(part)) {
      p.Fail("a key name with control characters");
      return nullptr;
    }
  }
  if (remove) {
    if (parts.empty()) {
      p.root->subkeys.clear();
      p.root->values.clear();
      return nullptr;
    }
    Key* parent = p.root;
    for (size_t i = 0; parent && i + 1 < parts.size(); ++i) parent = parent->FindSubkey(parts[i]);
    if (parent) parent->RemoveSubkey(parts.back());
    return nullptr;
  }
  Key* key = p.root;
  for (const std::wstring& part : parts) key = &key->GetOrAddSubkey(part);
  return key;
}

void ReadValueLine(Parser& p, Key* key, std::wstring_view line) {
  std::wstring name;
  std::wstring_view rest;
  if (line[0] == L'@') {
    rest = line.substr(1);
  } else {
    auto quoted = ReadQuoted(line, &rest);
    if (!quoted) {
      p.Fail("a value name without its closing quote");
      return;
    }
    name = std::move(*quoted);
  }
  rest = TrimLeft(rest);
  if (rest.empty() || rest[0] != L'=') {
    p.Fail("a value without '='");
    return;
  }
  rest = TrimRight(TrimLeft(rest.substr(1)));
  if (!key) return;  // values of a deleted or foreign key
  if (rest == L"-") {
    key->RemoveValue(name);
    return;
  }
  auto value = ReadData(p, rest);
  if (!value) {
    p.Fail("value data that cannot be read");
    return;
  }
  key->SetValue(name, std::move(*value));
}

std::wstring DecodeFile(std::string_view bytes, Flavour* flavour) {
  std::wstring text;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    text = win32::Utf16LeToWide(bytes.substr(2));
  } else {
    if (bytes.size() >= 3 && std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0) bytes.remove_prefix(3);
    if (bytes.substr(0, 8) == "REGEDIT4") {
      *flavour = Flavour::kRegedit4;
      return win32::AnsiToWide(bytes);
    }
    text = win32::Utf8ToWide(bytes);
  }
  return text;
}

// ---- writing ----

void AppendEscaped(std::wstring& out, std::wstring_view text) {
  for (wchar_t c : text) {
    switch (c) {
      case L'\\': out += L"\\\\"; break;
      case L'"': out += L"\\\""; break;
      case L'\n': out += L"\\n"; break;
      case L'\r': out += L"\\r"; break;
      case L'\t': out += L"\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          wchar_t buffer[8];
          std::swprintf(buffer, 8, L"\\x%04x", static_cast<unsigned>(c));
          out += buffer;
        } else {
          out += c;
        }
    }
  }
}

bool IsPlainText(std::wstring_view text) {
  return std::none_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x20 || c == 0x7F; });
}

void AppendHex(std::wstring& out, std::string_view bytes, size_t lineStart) {
  static const wchar_t* kDigits = L"0123456789abcdef";
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
    if (i + 1 == bytes.size()) break;
    out += L',';
    if (out.size() - lineStart > 76) {
      out += L"\\\r\n  ";
      lineStart = out.size() - 2;
    }
  }
}

void AppendValue(std::wstring& out, std::wstring_view name, const Value& value) {
  size_t lineStart = out.size();
  if (name.empty()) {
    out += L'@';
  } else {
    out += L'"';
    AppendEscaped(out, name);
    out += L'"';
  }
  out += L'=';
  if (value.type == REG_SZ && IsPlainText(value.text)) {
    out += L'"';
    AppendEscaped(out, value.text);
    out += L'"';
  } else if (value.type == REG_DWORD && value.bytes.size() == 4) {
    DWORD v = 0;
    std::memcpy(&v, value.bytes.data(), 4);
    wchar_t buffer[24];
    std::swprintf(buffer, 24, L"dword:%08x", static_cast<unsigned>(v));
    out += buffer;
  } else {
    std::string bytes;
    if (Value::IsText(value.type)) {
      bytes = win32::WideToUtf16Le(value.text);
      bytes.append(2, '\0');  // the string's NUL, or the NUL that ends the list
    } else {
      bytes = value.bytes;
    }
    if (value.type == REG_BINARY) {
      out += L"hex:";
    } else {
      wchar_t buffer[24];
      std::swprintf(buffer, 24, L"hex(%x):", static_cast<unsigned>(value.type));
      out += buffer;
    }
    AppendHex(out, bytes, lineStart);
  }
  out += L"\r\n";
}

void AppendKey(std::wstring& out, const Key& key, const std::wstring& path, bool isRoot) {
  if (!isRoot || !key.values.empty()) {
    out += L"\r\n[" + path + L"]\r\n";
    for (const auto& [name, value] : key.values) AppendValue(out, name, value);
  }
  for (const auto& [folded, sub] : key.subkeys) AppendKey(out, *sub, path + L"\\" + sub->name, false);
}

}  // namespace

Value TextValueFromRaw(DWORD type, std::wstring raw) {
  Value v;
  v.type = type;
  v.text = type == REG_MULTI_SZ ? MultiFromRaw(raw) : CutAtNul(std::move(raw));
  return v;
}

std::wstring FoldName(std::wstring_view name) {
  std::wstring out(name);
  for (wchar_t& c : out) c = FoldChar(c);
  return out;
}

bool IsValidKeyName(std::wstring_view name) {
  if (name.empty() || name.size() > 255) return false;
  return std::none_of(name.begin(), name.end(), [](wchar_t c) { return c < 0x20 || c == 0x7F; });
}

bool SameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldChar(a[i]) != FoldChar(b[i])) return false;
  return true;
}

Key* Key::FindSubkey(std::wstring_view name) const {
  auto it = subkeys.find(FoldName(name));
  return it == subkeys.end() ? nullptr : it->second.get();
}

Key& Key::GetOrAddSubkey(std::wstring_view name, bool* created) {
  auto [it, inserted] = subkeys.try_emplace(FoldName(name));
  if (inserted) {
    it->second = std::make_unique<Key>();
    it->second->name = std::wstring(name);
  }
  if (created) *created = inserted;
  return *it->second;
}

bool Key::RemoveSubkey(std::wstring_view name) { return subkeys.erase(FoldName(name)) > 0; }

const Value* Key::FindValue(std::wstring_view name) const {
  for (const auto& [n, v] : values)
    if (SameName(n, name)) return &v;
  return nullptr;
}

void Key::SetValue(std::wstring_view name, Value value) {
  for (auto& [n, v] : values) {
    if (SameName(n, name)) {
      v = std::move(value);
      return;
    }
  }
  values.emplace_back(std::wstring(name), std::move(value));
}

bool Key::RemoveValue(std::wstring_view name) {
  auto it = std::find_if(values.begin(), values.end(), [&](const auto& entry) { return SameName(entry.first, name); });
  if (it == values.end()) return false;
  values.erase(it);
  return true;
}

bool ParseHiveText(std::string_view bytes, std::wstring_view rootName, Key& root, std::string* error) {
  Parser p;
  p.rootName = rootName;
  p.root = &root;
  std::wstring text = DecodeFile(bytes, &p.flavour);

  std::vector<std::wstring_view> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    lines.push_back(TrimRight(std::wstring_view(text).substr(start, end - start)));
    start = end + 1;
  }

  size_t i = 0;
  while (i < lines.size() && TrimLeft(lines[i]).empty()) ++i;
  if (i == lines.size()) {
    if (error) *error = bytes.empty() ? "" : "no header";
    return bytes.empty();
  }
  std::wstring_view header = TrimLeft(lines[i]);
  if (header == L"Windows Registry Editor Version 5.00") {
    p.flavour = Flavour::kRegedit5;
  } else if (header == L"REGEDIT4") {
    p.flavour = Flavour::kRegedit4;
  } else if (header.substr(0, 22) == L"WINE REGISTRY Version ") {
    p.flavour = Flavour::kWine;
  } else {
    if (error) *error = "not a registry file (unknown header)";
    return false;
  }

  Key* current = nullptr;
  for (++i; i < lines.size(); ++i) {
    p.lineNo = i + 1;
    std::wstring_view line = TrimLeft(lines[i]);
    if (line.empty() || line[0] == L';' || line[0] == L'#') continue;
    if (line[0] == L'[') {
      current = ReadSection(p, line);
      continue;
    }
    if (line[0] != L'"' && line[0] != L'@') {
      p.Fail("a line that is neither a key nor a value");
      continue;
    }
    // Hex data continues on the next lines while a line ends with '\'.
    std::wstring joined;
    std::wstring_view full = line;
    if (full.back() == L'\\' && full.find(L"=hex") != std::wstring_view::npos) {
      joined = std::wstring(full.substr(0, full.size() - 1));
      while (i + 1 < lines.size()) {
        std::wstring_view next = TrimLeft(lines[++i]);
        bool more = !next.empty() && next.back() == L'\\';
        joined.append(more ? next.substr(0, next.size() - 1) : next);
        if (!more) break;
      }
      full = joined;
    }
    ReadValueLine(p, current, full);
  }
  if (error) *error = p.firstError;
  return p.firstError.empty();
}

std::string FormatHiveText(const Key& root, std::wstring_view rootName) {
  std::wstring out = L"Windows Registry Editor Version 5.00\r\n";
  AppendKey(out, root, std::wstring(rootName), true);
  out += L"\r\n";
  return win32::WideToUtf8(out);
}

}  // namespace win32::reg
