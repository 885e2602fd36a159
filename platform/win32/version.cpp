/*
 * Finds the version block inside a PE or ELF image, extends it with decoded wide copies of its
 * texts, answers path queries on the result, and can also write such a block. The size call and
 * the fill call each map the file and build the whole buffer afresh, sharing no state. A query
 * parses the block again from the start of the caller's buffer and finds a text's copy by the
 * offset of its value. CollectText and VerQueryValueW must therefore agree on which nodes are
 * text, or a query meets a value without an entry.
 */
#include "win32/version.h"

#include <cstring>

#include "win32/codepage.h"
#include "win32/elf_sections.h"
#include "win32/error.h"
#include "win32/mapped_file.h"
#include "win32/pe_image.h"

namespace win32 {
namespace {

constexpr std::size_t kNodeHeaderSize = 6;  // wLength, wValueLength, wType
constexpr WORD kRtVersion = 16;
constexpr WORD kVsVersionInfoId = 1;
constexpr int kMaxDepth = 8;                         // VS_VERSIONINFO / StringFileInfo / table / string is depth 3
constexpr std::uint32_t kBufferMagic = 0x57565851u;  // "QXVW"
constexpr std::size_t kBufferHeaderSize = 16;
constexpr std::size_t kEntrySize = 12;

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
std::size_t Align4(std::size_t v) { return (v + 3) & ~std::size_t{3}; }
std::size_t Align8(std::size_t v) { return (v + 7) & ~std::size_t{7}; }

// One node of the tree. Offsets are from the start of the block.
struct Node {
  std::size_t start = 0;
  std::size_t end = 0;  // start + wLength
  // As stated in the header: characters or bytes, depending on the kind of value; valueBytes is
  // the figure to use for access.
  WORD valueLength = 0;
  WORD type = 0;
  std::wstring key;
  std::size_t valueStart = 0;
  std::size_t valueBytes = 0;  // as stored, cut to the node
  std::size_t childrenStart = 0;
};

// Reads the node at `start`, which must end by `limit`. Text values count wValueLength in
// characters, binary ones in bytes; both are cut to the node (some writers count bytes for text).
std::optional<Node> ReadNode(ByteView block, std::size_t start, std::size_t limit, bool text) {
  const auto length = block.U16(start);
  // Padding reads as length 0 and is refused here, which ends the loop in Children. Passing this
  // check also permits the unchecked dereferences below, since the header then lies inside
  // `limit`, and callers pass no limit beyond the block.
  if (!length || *length < kNodeHeaderSize || start + *length > limit) return std::nullopt;
  Node node;
  node.start = start;
  node.end = start + *length;
  node.valueLength = *block.U16(start + 2);
  node.type = *block.U16(start + 4);
  std::size_t at = start + kNodeHeaderSize;
  std::string units;
  for (;; at += 2) {
    if (at + 2 > node.end) return std::nullopt;  // the key must end inside the node
    const WORD unit = *block.U16(at);
    if (unit == 0) break;
    units.push_back(static_cast<char>(unit & 0xFF));
    units.push_back(static_cast<char>(unit >> 8));
  }
  node.key = Utf16LeToWide(units);
  // The value starts at the next 4-byte boundary after the key's NUL. For the key "Translation" in
  // a node at 0, the NUL sits at 6 + 22 = 28, so the value starts at 30 rounded up to 32. The cut
  // to the node's end covers a node that stops right after its key without padding.
  node.valueStart = std::min(Align4(at + 2), node.end);
  const bool isText = text || node.type == 1;
  // A text length of 5 means 10 bytes. If the writer had already counted bytes, the doubled figure
  // is too large; the cut below limits it to the node, and DecodeText stops at the first NUL.
  const std::size_t stated = isText ? std::size_t{node.valueLength} * 2 : node.valueLength;
  node.valueBytes = std::min(stated, node.end - node.valueStart);
  node.childrenStart = std::min(Align4(node.valueStart + node.valueBytes), node.end);
  return node;
}

// A node's children in order; stops at padding or at a child that does not fit.
std::vector<Node> Children(ByteView block, const Node& parent, bool textChildren) {
  std::vector<Node> children;
  std::size_t at = parent.childrenStart;
  while (at + kNodeHeaderSize <= parent.end) {
    auto child = ReadNode(block, at, parent.end, textChildren);
    if (!child) break;
    // Siblings start on 4-byte boundaries counted from the start of the block. An accepted child
    // is at least a header long, so the position moves forward on each pass.
    at = Align4(child->end);
    children.push_back(std::move(*child));
  }
  return children;
}

// Folds only a to z, so the result does not depend on the locale and other letters must match
// exactly.
bool KeyEquals(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    wchar_t x = a[i], y = b[i];
    if (x >= L'a' && x <= L'z') x = static_cast<wchar_t>(x - 32);
    if (y >= L'a' && y <= L'z') y = static_cast<wchar_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The strings of a string table (depth 3: root, StringFileInfo, table, string) are text
// whatever their wType says.
bool ChildrenAreText(int childDepth, bool underStringFileInfo) { return childDepth == 3 && underStringFileInfo; }

// Ends at the first NUL or at the end of the value, whichever comes first, so an unterminated
// value still decodes and an odd last byte is dropped.
std::wstring DecodeText(ByteView block, const Node& node) {
  std::string units;
  for (std::size_t at = node.valueStart; at + 2 <= node.valueStart + node.valueBytes; at += 2) {
    const WORD unit = *block.U16(at);
    if (unit == 0) break;
    units.push_back(static_cast<char>(unit & 0xFF));
    units.push_back(static_cast<char>(unit >> 8));
  }
  return Utf16LeToWide(units);
}

// One decoded text, with the block offset of its stored form as the key that WideCopy later
// searches for.
struct TextValue {
  std::size_t valueStart;
  std::wstring text;
};

void CollectText(ByteView block, const Node& node, int depth, bool underStringFileInfo, bool isText,
                 std::vector<TextValue>& out) {
  // A container node of type 1 without a value gets an entry too, with an empty text, because a
  // query that ends on it is answered as text.
  if (isText || node.type == 1) out.push_back(TextValue{node.valueStart, DecodeText(block, node)});
  // Bounds the recursion on deeply nested input. VerQueryValueW applies the same limit, so it
  // cannot reach a node that was not visited here.
  if (depth >= kMaxDepth) return;
  const bool childText = ChildrenAreText(depth + 1, underStringFileInfo);
  for (const Node& child : Children(block, node, childText)) {
    // Decided once, at the root's children, and inherited by everything below them; at depth 3 it
    // makes the strings text.
    const bool childUnder = depth == 0 ? KeyEquals(child.key, L"StringFileInfo") : underStringFileInfo;
    CollectText(block, child, depth + 1, childUnder, childText, out);
  }
}

// The returned view refers to the bytes of the mapping, so the caller receives `file` as well and
// must hold it for as long as it uses the block. Failures are already in the last error when this
// returns nothing.
std::optional<ByteView> ReadBlockFromFile(LPCWSTR path, std::shared_ptr<const MappedFile>& file) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  DWORD error = 0;
  file = MappedFile::Open(path, &error);
  if (!file) {
    SetLastError(error);
    return std::nullopt;
  }
  auto block = FindVersionBlock(file->bytes(), &error);
  if (!block) SetLastError(error);
  return block;
}

}  // namespace

std::optional<ByteView> FindVersionBlock(ByteView file, DWORD* error) {
  DWORD ignored = 0;
  if (!error) error = &ignored;
  std::optional<ByteView> raw;
  if (file.U16(0) == 0x5A4D) {
    auto pe = PeImage::FromView(file);
    if (!pe) {
      *error = ERROR_BAD_FORMAT;
      return std::nullopt;
    }
    DWORD findError = 0;
    auto data =
        pe->FindResource(ResourceKey::Id(kRtVersion), ResourceKey::Id(kVsVersionInfoId), std::nullopt, &findError);
    // Only a missing name leads to the search for another version resource; any other lookup error
    // goes to the caller as it is.
    if (!data && findError == ERROR_RESOURCE_NAME_NOT_FOUND) {
      // Not under the usual id 1: take the first version resource there is.
      if (auto names = pe->ResourceNames(ResourceKey::Id(kRtVersion), &findError); names && !names->empty()) {
        data = pe->FindResource(ResourceKey::Id(kRtVersion), names->front(), std::nullopt, &findError);
      }
    }
    if (!data) {
      *error = findError;
      return std::nullopt;
    }
    raw = data->bytes;
  } else if (IsElfFile(file)) {
    raw = FindElfSection(file, kVersionSectionName);
    if (!raw) {
      *error = ERROR_RESOURCE_DATA_NOT_FOUND;
      return std::nullopt;
    }
  } else {
    *error = ERROR_BAD_FORMAT;
    return std::nullopt;
  }
  const auto length = raw->U16(0);
  // The container may hold more bytes than the block, such as padding, and the surplus is cut off
  // below: 400 bytes with a wLength of 396 yield 396. A stated length beyond the data is refused.
  if (!length || *length < kNodeHeaderSize || *length > raw->size()) {
    *error = ERROR_INVALID_DATA;
    return std::nullopt;
  }
  *error = ERROR_SUCCESS;
  return raw->Sub(0, *length);
}

std::optional<std::string> BuildVersionInfoBuffer(ByteView block, DWORD* error) {
  DWORD ignored = 0;
  if (!error) error = &ignored;
  const auto root = ReadNode(block, 0, block.size(), false);
  // The root must span the block exactly, because VerQueryValueW recovers the block's size from
  // the root's wLength alone and locates the header from it.
  if (!root || root->end != block.size()) {
    *error = ERROR_INVALID_DATA;
    return std::nullopt;
  }
  std::vector<TextValue> texts;
  CollectText(block, *root, 0, false, false, texts);

  // With a block of 300 bytes and one text of 5 characters, the header is at 304, its entry at 320
  // and the copy at 332; the total is 332 + 6 * 4 = 356.
  const std::size_t headerAt = Align8(block.size());
  std::size_t copiesAt = headerAt + kBufferHeaderSize + texts.size() * kEntrySize;
  copiesAt = Align4(copiesAt);
  std::size_t total = copiesAt;
  for (const TextValue& t : texts) total += (t.text.size() + 1) * sizeof(wchar_t);
  // Offsets and sizes are stored in 32-bit fields, and the size is also returned as a DWORD.
  if (total > 0xFFFFFFFFu) {
    *error = ERROR_INVALID_DATA;
    return std::nullopt;
  }

  // The zero fill supplies the alignment gaps and the NUL after each copy, neither of which is
  // written below.
  std::string buffer(total, '\0');
  std::memcpy(buffer.data(), block.data(), block.size());
  const auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(buffer.data() + at, &v, 4); };
  put32(headerAt, kBufferMagic);
  put32(headerAt + 4, static_cast<std::uint32_t>(texts.size()));
  put32(headerAt + 8, static_cast<std::uint32_t>(block.size()));
  put32(headerAt + 12, static_cast<std::uint32_t>(total));
  std::size_t copyAt = copiesAt;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::size_t entry = headerAt + kBufferHeaderSize + i * kEntrySize;
    put32(entry, static_cast<std::uint32_t>(texts[i].valueStart));
    put32(entry + 4, static_cast<std::uint32_t>(copyAt));
    put32(entry + 8, static_cast<std::uint32_t>(texts[i].text.size()));
    std::memcpy(buffer.data() + copyAt, texts[i].text.data(), texts[i].text.size() * sizeof(wchar_t));
    copyAt += (texts[i].text.size() + 1) * sizeof(wchar_t);
  }
  *error = ERROR_SUCCESS;
  return buffer;
}

// Each part needs at least one digit and must fit in 16 bits. "1.2" gives ms 0x00010002 and ls 0;
// an empty text, "1.", ".1" and "1.2.3.4.5" fail. On failure ms and ls keep their old values.
bool ParseFourPartVersion(std::wstring_view text, DWORD& ms, DWORD& ls) {
  DWORD parts[4] = {0, 0, 0, 0};
  int index = 0;
  bool digit = false;
  for (wchar_t c : text) {
    if (c == L'.') {
      if (!digit || ++index >= 4) return false;
      digit = false;
    } else if (c >= L'0' && c <= L'9') {
      parts[index] = parts[index] * 10 + static_cast<DWORD>(c - L'0');
      // Tested after each digit, so the next multiplication starts from at most 0xFFFF and cannot
      // wrap a DWORD.
      if (parts[index] > 0xFFFF) return false;
      digit = true;
    } else {
      return false;
    }
  }
  if (!digit) return false;
  ms = (parts[0] << 16) | parts[1];
  ls = (parts[2] << 16) | parts[3];
  return true;
}

namespace {

// Appends one node: header, key, value, then children, each part 4-byte aligned from the start
// of the block (every node starts aligned). wValueLength counts characters for text values.
class NodeWriter {
 public:
  // Children arrive as finished nodes, so a tree is built from its leaves up. Padding measured
  // from this node's start stays right after nesting, because the parent places each child on a
  // 4-byte boundary.
  static std::string Write(std::wstring_view key, std::string_view value, bool text,
                           const std::vector<std::string>& children) {
    std::string node(kNodeHeaderSize, '\0');
    node += WideToUtf16Le(key);
    node.append(2, '\0');
    Pad(node);
    node += value;
    for (const std::string& child : children) {
      // Padding goes before a child and not after the last one, so wLength ends with the last
      // child's own bytes.
      Pad(node);
      node += child;
    }
    // The header is filled in last, when the size is known. Its length field has 16 bits, so a
    // node can be at most 65535 bytes long.
    const auto length = static_cast<WORD>(node.size());
    const auto valueLength = static_cast<WORD>(text ? value.size() / 2 : value.size());
    const WORD type = text ? 1 : 0;
    std::memcpy(node.data(), &length, 2);
    std::memcpy(node.data() + 2, &valueLength, 2);
    std::memcpy(node.data() + 4, &type, 2);
    return node;
  }

 private:
  static void Pad(std::string& s) { s.append(Align4(s.size()) - s.size(), '\0'); }
};

}  // namespace

std::string WriteVersionResource(const VersionResource& resource) {
  std::vector<std::string> top;
  if (!resource.stringTables.empty()) {
    std::vector<std::string> tables;
    for (const VersionStringTable& table : resource.stringTables) {
      std::vector<std::string> strings;
      for (const auto& [key, value] : table.strings) {
        std::string text = WideToUtf16Le(value);
        // The terminator belongs to the value and is counted in wValueLength: "1.0" takes 8 bytes
        // and is stated as 4 characters.
        text.append(2, '\0');
        strings.push_back(NodeWriter::Write(key, text, true, {}));
      }
      tables.push_back(NodeWriter::Write(table.key, {}, true, strings));
    }
    top.push_back(NodeWriter::Write(L"StringFileInfo", {}, true, tables));
  }
  if (resource.withVarFileInfo) {
    std::string pairs;
    // Copied in host byte order; on a little-endian machine 0x04B00804 becomes 04 08 B0 04, the
    // language word first.
    for (DWORD t : resource.translations) pairs.append(reinterpret_cast<const char*>(&t), 4);
    std::vector<std::string> vars{NodeWriter::Write(L"Translation", pairs, false, {})};
    top.push_back(NodeWriter::Write(L"VarFileInfo", {}, true, vars));
  }
  const std::string fixed(reinterpret_cast<const char*>(&resource.fixed), sizeof(VS_FIXEDFILEINFO));
  return NodeWriter::Write(L"VS_VERSION_INFO", fixed, false, top);
}

}  // namespace win32

// Returns 0 on failure, with the reason in the last error. It builds the full buffer just to
// measure it, so the size matches what GetFileVersionInfoW copies as long as the file does not
// change in between.
DWORD GetFileVersionInfoSizeW(LPCWSTR path, LPDWORD handle) {
  if (handle) *handle = 0;
  std::shared_ptr<const win32::MappedFile> file;
  const auto block = win32::ReadBlockFromFile(path, file);
  if (!block) return 0;
  DWORD error = 0;
  const auto buffer = win32::BuildVersionInfoBuffer(*block, &error);
  if (!buffer) {
    SetLastError(error);
    return 0;
  }
  return static_cast<DWORD>(buffer->size());
}

// The second parameter is ignored. The copy is the last step, so `data` is untouched when the call
// fails.
BOOL GetFileVersionInfoW(LPCWSTR path, DWORD, DWORD length, LPVOID data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::shared_ptr<const win32::MappedFile> file;
  const auto block = win32::ReadBlockFromFile(path, file);
  if (!block) return FALSE;
  DWORD error = 0;
  const auto buffer = win32::BuildVersionInfoBuffer(*block, &error);
  if (!buffer) {
    SetLastError(error);
    return FALSE;
  }
  if (buffer->size() > length) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(data, buffer->data(), buffer->size());
  return TRUE;
}

namespace {

// The wide copy of the text value that starts at `valueStart`, from the buffer's entry table.
const wchar_t* WideCopy(const std::uint8_t* buffer, std::size_t blockSize, std::size_t valueStart,
                        std::size_t& characters) {
  const std::size_t headerAt = win32::Align8(blockSize);
  std::uint32_t header[4];
  std::memcpy(header, buffer + headerAt, sizeof header);
  // The magic and the repeated block size tie the header to this block; a mismatch ends in
  // ERROR_INVALID_DATA from VerQueryValueW.
  if (header[0] != win32::kBufferMagic || header[2] != blockSize) return nullptr;
  const std::size_t total = header[3];
  const win32::ByteView whole(buffer, total);
  for (std::uint32_t i = 0; i < header[1]; ++i) {
    const std::size_t entry = headerAt + win32::kBufferHeaderSize + i * win32::kEntrySize;
    const auto raw = whole.U32(entry);
    const auto copy = whole.U32(entry + 4);
    const auto count = whole.U32(entry + 8);
    if (!raw || !copy || !count) return nullptr;
    if (*raw != valueStart) continue;
    // The copy must be aligned for wchar_t and lie inside the buffer together with its NUL. The
    // count is widened to 64 bits first, so adding 1 and multiplying cannot wrap.
    if (*copy % sizeof(wchar_t) != 0 || !whole.Contains(*copy, (std::uint64_t{*count} + 1) * sizeof(wchar_t))) {
      return nullptr;
    }
    characters = *count;
    return reinterpret_cast<const wchar_t*>(buffer + *copy);
  }
  return nullptr;
}

}  // namespace

// The result points into the caller's buffer and lives only as long as that does; nothing is
// allocated. The outputs are cleared first, so a failed query leaves null and 0 in those that were
// given.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length) {
  if (buffer) *buffer = nullptr;
  if (length) *length = 0;
  if (!block || !subBlock || !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(block);
  WORD rootLength = 0;
  std::memcpy(&rootLength, bytes, 2);
  const win32::ByteView view(bytes, rootLength);
  auto node = win32::ReadNode(view, 0, view.size(), false);
  if (!node) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }

  // Walk the path's pieces ("\\StringFileInfo\\080404b0\\ProductVersion").
  std::wstring_view path(subBlock);
  int depth = 0;
  bool underStringFileInfo = false;
  bool isText = false;
  while (!path.empty()) {
    // Leading, doubled and trailing separators are skipped, so an empty path and a lone backslash
    // both select the root.
    if (path.front() == L'\\') {
      path.remove_prefix(1);
      continue;
    }
    const std::size_t cut = path.find(L'\\');
    const std::wstring_view piece = path.substr(0, cut);
    path = cut == std::wstring_view::npos ? std::wstring_view() : path.substr(cut);
    // In the path above, "ProductVersion" is looked up while depth is 2, so its own depth is 3 and
    // it counts as text even if its wType says binary.
    if (depth == 0) underStringFileInfo = win32::KeyEquals(piece, L"StringFileInfo");
    const bool childText = win32::ChildrenAreText(depth + 1, underStringFileInfo);
    std::optional<win32::Node> next;
    if (depth < win32::kMaxDepth) {
      for (win32::Node& child : win32::Children(view, *node, childText)) {
        if (win32::KeyEquals(child.key, piece)) {
          next = std::move(child);
          break;
        }
      }
    }
    if (!next) {
      SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
      return FALSE;
    }
    node = std::move(next);
    isText = childText;
    ++depth;
  }

  if (isText || node->type == 1) {
    std::size_t characters = 0;
    const wchar_t* text = WideCopy(bytes, view.size(), node->valueStart, characters);
    if (!text) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    *buffer = const_cast<wchar_t*>(text);
    // The count includes the NUL, unlike the one kept in the entry: 5 characters are reported as
    // 6.
    if (length) *length = static_cast<UINT>(characters + 1);
    return TRUE;
  }
  *buffer = const_cast<std::uint8_t*>(bytes + node->valueStart);
  if (length) *length = static_cast<UINT>(node->valueBytes);
  return TRUE;
}
