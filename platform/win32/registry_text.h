#pragma once
// The registry's in-memory tree and its text form (the format of Windows registry exports).
// Internal to the registry; no locking here (the store serialises all access).

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win32/registry.h"
#include "win32/types.h"

namespace win32::reg {

// Key and value names compared without regard to case: the name folded to capitals (ASCII,
// Latin-1, Greek and Cyrillic letters; a fixed table, whatever the process locale).
std::wstring FoldName(std::wstring_view name);
bool SameName(std::wstring_view a, std::wstring_view b);
// A key name the text form can hold: not empty, at most 255 characters, no control characters.
bool IsValidKeyName(std::wstring_view name);

// One value. String types keep their text: REG_SZ and REG_EXPAND_SZ without a terminating NUL,
// REG_MULTI_SZ as its items, each followed by one NUL. Every other type keeps its raw bytes.
struct Value {
  DWORD type = REG_NONE;
  std::wstring text;
  std::string bytes;

  static bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }
  bool operator==(const Value& other) const = default;
};

// A value of a text type from raw text that may carry terminators: REG_SZ / REG_EXPAND_SZ end at
// the first NUL, REG_MULTI_SZ items end at the first empty item.
Value TextValueFromRaw(DWORD type, std::wstring raw);

struct Key {
  std::wstring name;                                     // as it was created
  std::map<std::wstring, std::unique_ptr<Key>> subkeys;  // by folded name: case-insensitive order
  std::vector<std::pair<std::wstring, Value>> values;    // in the order first set

  Key* FindSubkey(std::wstring_view name) const;
  Key& GetOrAddSubkey(std::wstring_view name, bool* created = nullptr);
  bool RemoveSubkey(std::wstring_view name);
  const Value* FindValue(std::wstring_view name) const;
  void SetValue(std::wstring_view name, Value value);  // keeps the position of an existing value
  bool RemoveValue(std::wstring_view name);
};

// Parses the text of a hive file whose keys sit under `rootName` ("HKEY_LOCAL_MACHINE"): a
// regedit export ("Windows Registry Editor Version 5.00" or "REGEDIT4"; UTF-8, UTF-16LE with a BOM,
// or ANSI for REGEDIT4) or a Wine registry file ("WINE REGISTRY Version 2", key paths relative
// to the root). Deletions ([-key], "name"=-) apply in order. Lines that cannot be read are
// skipped; the first problem is described in `error` and the result is false (the tree still holds
// everything that could be read).
bool ParseHiveText(std::string_view bytes, std::wstring_view rootName, Key& root, std::string* error);

// The regedit 5.00 text of the tree (UTF-8, CR LF line ends): a section for every key below the
// root (and the root itself when it holds values), parents before children.
std::string FormatHiveText(const Key& root, std::wstring_view rootName);

}  // namespace win32::reg
