/*
 * Reads shortcut files, either binary shell links or text desktop entries, into one ShellLinkData
 * and serves its fields through the CShellLink methods. Load maps the file, tries ParseShellLink
 * and then ParseDesktopEntry, and stores the result together with the link's folder. The getters
 * work from that stored state, so Load has to come first. The binary parser walks the sections in
 * file order with one running offset, checking each size before it moves on. GetPath then picks
 * one target out of the several places where a link can name it.
 */
#include "win32/shortcut.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "win32/codepage.h"
#include "win32/error.h"
#include "win32/mapped_file.h"
#include "win32/path_pieces.h"

namespace win32 {
namespace {

constexpr DWORD kHeaderSize = 0x4C;
constexpr std::uint8_t kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                         0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// LinkFlags.
constexpr DWORD kHasLinkTargetIdList = 0x1;
constexpr DWORD kHasLinkInfo = 0x2;
constexpr DWORD kHasName = 0x4;
constexpr DWORD kHasRelativePath = 0x8;
constexpr DWORD kHasWorkingDir = 0x10;
constexpr DWORD kHasArguments = 0x20;
constexpr DWORD kHasIconLocation = 0x40;
constexpr DWORD kIsUnicode = 0x80;
constexpr DWORD kForceNoLinkInfo = 0x100;
constexpr DWORD kHasExpString = 0x200;
constexpr DWORD kHasExpIcon = 0x4000;

// LinkInfoFlags.
constexpr DWORD kVolumeIdAndLocalBasePath = 0x1;
constexpr DWORD kCommonNetworkRelativeLinkAndPathSuffix = 0x2;

// ExtraData blocks that carry paths.
constexpr DWORD kEnvironmentBlock = 0xA0000001u;
constexpr DWORD kIconEnvironmentBlock = 0xA0000007u;
// The sum of the parts read below: 8 bytes of size and signature, 260 of ANSI text and 520 of
// UTF-16 text make 788, which is 0x314.
constexpr DWORD kEnvironmentBlockSize = 0x314;

// A NUL-terminated ANSI (GBK) text at `offset`, ending by the end of `view`.
std::optional<std::wstring> AnsiZ(ByteView view, std::uint64_t offset) {
  // Offsets come from the file, so one outside the view gives no value. That is a failure, unlike
  // an empty text, which is a valid result.
  const auto rest = view.From(offset);
  if (!rest) return std::nullopt;
  const std::string_view text = rest->AsString();
  const std::size_t end = text.find('\0');
  if (end == std::string_view::npos) return std::nullopt;
  return AnsiToWide(text.substr(0, end));
}

// A NUL-terminated UTF-16LE text at `offset`, ending by the end of `view`.
std::optional<std::wstring> UnicodeZ(ByteView view, std::uint64_t offset) {
  std::string units;
  // The loop has no limit of its own: U16 gives nothing past the end of the view, which stops it
  // and rejects an unterminated text.
  for (std::uint64_t at = offset;; at += 2) {
    const auto unit = view.U16(at);
    if (!unit) return std::nullopt;
    if (*unit == 0) break;
    units.push_back(static_cast<char>(*unit & 0xFF));
    units.push_back(static_cast<char>(*unit >> 8));
  }
  return Utf16LeToWide(units);
}

// A text of a fixed-size field (ANSI or UTF-16LE), up to its first NUL.
std::wstring FixedText(ByteView field, bool unicode) {
  if (unicode) {
    std::string units;
    for (std::size_t at = 0; at + 2 <= field.size(); at += 2) {
      // The loop condition keeps both bytes inside the field, so the value is present.
      const WORD unit = *field.U16(at);
      if (unit == 0) break;
      units.push_back(static_cast<char>(unit & 0xFF));
      units.push_back(static_cast<char>(unit >> 8));
    }
    return Utf16LeToWide(units);
  }
  // Without a NUL, find gives npos and substr takes the whole field, so a completely filled field
  // is no error here.
  const std::string_view text = field.AsString();
  return AnsiToWide(text.substr(0, text.find('\0')));
}

// "C:\Docs" and "a.txt" give "C:\Docs\a.txt"; a base that already ends in a backslash gets no
// second one.
std::wstring JoinSuffix(std::wstring base, const std::wstring& suffix) {
  if (suffix.empty()) return base;
  if (!base.empty() && base.back() != L'\\') base += L'\\';
  return base + suffix;
}

// Offsets count from the start of this block. On false, ParseShellLink drops the whole link, so
// partly filled data does not reach the caller.
bool ReadLinkInfo(ByteView info, ShellLinkData& data) {
  const auto headerSize = info.U32(4);
  const auto flags = info.U32(8);
  const auto localOffset = info.U32(16);
  const auto networkOffset = info.U32(20);
  const auto suffixOffset = info.U32(24);
  if (!headerSize || !flags || !localOffset || !networkOffset || !suffixOffset) return false;

  std::wstring suffix;
  // The Unicode offsets sit at 28 and 32, so they exist only if the header reaches 32 + 4 = 36
  // bytes, which is 0x24.
  if (*headerSize >= 0x24) {
    const auto suffixUnicode = info.U32(32);
    if (!suffixUnicode) return false;
    if (*suffixUnicode) {
      auto text = UnicodeZ(info, *suffixUnicode);
      if (!text) return false;
      suffix = std::move(*text);
    }
  }
  // The ANSI suffix is a fallback for a Unicode one that is absent or empty. The same suffix then
  // serves both the local and the network path.
  if (suffix.empty() && *suffixOffset) {
    auto text = AnsiZ(info, *suffixOffset);
    if (!text) return false;
    suffix = std::move(*text);
  }

  if (*flags & kVolumeIdAndLocalBasePath) {
    std::optional<std::wstring> base;
    if (*headerSize >= 0x24) {
      const auto localUnicode = info.U32(28);
      if (!localUnicode) return false;
      if (*localUnicode) base = UnicodeZ(info, *localUnicode);
    }
    if (!base || base->empty()) base = AnsiZ(info, *localOffset);
    if (!base) return false;
    data.localPath = JoinSuffix(std::move(*base), suffix);
  }
  if (*flags & kCommonNetworkRelativeLinkAndPathSuffix) {
    const auto link = info.From(*networkOffset);
    if (!link) return false;
    const auto linkSize = link->U32(0);
    const auto netNameOffset = link->U32(8);
    if (!linkSize || *linkSize < 0x14 || !netNameOffset) return false;
    // The network part is a block of its own with offsets from its own start; narrowing the view
    // keeps its texts from running into what follows.
    const auto linkView = link->Sub(0, *linkSize);
    if (!linkView) return false;
    std::optional<std::wstring> netName;
    // A name offset above 0x14 leaves room for a further field at 0x14, the offset of the Unicode
    // name, which is then used instead of the ANSI one.
    if (*netNameOffset > 0x14) {
      const auto netNameUnicode = linkView->U32(0x14);
      if (!netNameUnicode) return false;
      netName = UnicodeZ(*linkView, *netNameUnicode);
    } else {
      netName = AnsiZ(*linkView, *netNameOffset);
    }
    if (!netName) return false;
    data.networkPath = JoinSuffix(std::move(*netName), suffix);
  }
  return true;
}

}  // namespace

std::optional<ShellLinkData> ParseShellLink(ByteView bytes) {
  // Past this check the 76 header bytes are present, which the comparison at 4 and the unchecked
  // reads at 20 and 56 rely on.
  if (bytes.U32(0) != kHeaderSize || !bytes.Contains(0, kHeaderSize)) return std::nullopt;
  if (std::memcmp(bytes.data() + 4, kLinkClsid, sizeof kLinkClsid) != 0) return std::nullopt;
  const DWORD flags = *bytes.U32(20);
  const bool unicode = (flags & kIsUnicode) != 0;
  ShellLinkData data;
  data.iconIndex = static_cast<int>(*bytes.U32(56));

  std::uint64_t at = kHeaderSize;
  if (flags & kHasLinkTargetIdList) {
    const auto size = bytes.U16(at);
    if (!size || !bytes.Contains(at + 2, *size)) return std::nullopt;
    // The list is stepped over, not interpreted. Its size leaves out the 2-byte size field: with
    // 100 bytes, the offset goes from 76 to 178.
    at += 2 + *size;
  }
  if (flags & kHasLinkInfo) {
    const auto size = bytes.U32(at);
    if (!size || *size < 0x1C) return std::nullopt;
    const auto info = bytes.Sub(at, *size);
    if (!info) return std::nullopt;
    // kForceNoLinkInfo drops the contents but not the bytes, so the offset still moves past the
    // block. This size includes its own 4 bytes.
    if (!(flags & kForceNoLinkInfo) && !ReadLinkInfo(*info, data)) return std::nullopt;
    at += *size;
  }

  // StringData, in the order of the flags.
  const std::pair<DWORD, std::wstring*> strings[] = {
      {kHasName, &data.description},
      {kHasRelativePath, &data.relativePath},
      {kHasWorkingDir, &data.workingDirectory},
      {kHasArguments, &data.arguments},
      {kHasIconLocation, &data.iconLocation},
  };
  // The strings carry no tag, so position alone tells them apart: the array order must stay the
  // order in the file.
  for (const auto& [flag, target] : strings) {
    if (!(flags & flag)) continue;
    const auto count = bytes.U16(at);
    if (!count) return std::nullopt;
    // The count is in characters, not bytes: 5 Unicode characters take 10 bytes and, with the
    // count field, move the offset by 12.
    const std::uint64_t length = std::uint64_t{*count} * (unicode ? 2 : 1);
    const auto text = bytes.Sub(at + 2, length);
    if (!text) return std::nullopt;
    *target = unicode ? Utf16LeToWide(text->AsString()) : AnsiToWide(text->AsString());
    at += 2 + length;
  }

  // ExtraData: blocks until a terminal block (size below 4) or the end of the file.
  while (true) {
    // Bad data here just ends the loop and keeps what was read, while the sections before it
    // reject the file. An accepted block has at least 8 bytes, so the offset moves on each round.
    const auto size = bytes.U32(at);
    if (!size || *size < 4) break;
    const auto block = bytes.Sub(at, *size);
    if (!block || *size < 8) break;  // a block that does not fit ends the data
    const DWORD signature = *block->U32(4);
    if ((signature == kEnvironmentBlock || signature == kIconEnvironmentBlock) && *size >= kEnvironmentBlockSize) {
      // The UTF-16 text lies behind the 260 ANSI bytes and is preferred; the ANSI text is used
      // when it is empty.
      std::wstring text = FixedText(*block->Sub(8 + 260, 520), true);
      if (text.empty()) text = FixedText(*block->Sub(8, 260), false);
      if (signature == kEnvironmentBlock && (flags & kHasExpString)) data.environmentTarget = text;
      // This replaces the icon location from the string section, which an empty text must not
      // erase.
      if (signature == kIconEnvironmentBlock && (flags & kHasExpIcon) && !text.empty()) data.iconLocation = text;
    }
    at += *size;
  }
  return data;
}

namespace {

// Dropping '\r' lets files with CRLF line ends parse like those with plain '\n'.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits an Exec= value into words: double quotes group, a backslash in quotes escapes the next
// character, and the field codes (%f, %U, ...) are dropped ("%%" is a "%").
std::vector<std::string> ExecWords(std::string_view exec) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < exec.size()) {
        word.push_back(exec[++i]);
      } else {
        word.push_back(c);
      }
      continue;
    }
    if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(std::move(word));
      // A moved-from string has unspecified contents, so it is cleared before the next word.
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '"') {
      quoted = true;
    } else if (c == '%' && i + 1 < exec.size()) {
      // The increment consumes the character after the percent sign, so a field code adds nothing.
      // A percent sign at the very end takes the branch below and is kept.
      if (exec[++i] == '%') word.push_back('%');
    } else {
      word.push_back(c);
    }
  }
  if (inWord) words.push_back(std::move(word));
  // A field code standing alone leaves an empty word, which is removed here: "my app" -x %U gives
  // the two words my app and -x.
  std::vector<std::string> kept;
  for (std::string& w : words) {
    if (!w.empty()) kept.push_back(std::move(w));
  }
  return kept;
}

// Gives the name back unchanged if it contains a slash, PATH is unset or no match is found, so a
// result does not prove that the program exists.
std::string FindOnPath(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  if (!path) return program;
  std::string_view rest(path);
  while (!rest.empty()) {
    const std::size_t cut = rest.find(':');
    const std::string_view dir = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    if (dir.empty()) continue;
    const std::string candidate = std::string(dir) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return program;
}

}  // namespace

std::optional<ShellLinkData> ParseDesktopEntry(std::string_view text) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  ShellLinkData data;
  data.desktopEntry = true;
  bool inEntry = false;
  bool sawEntry = false;
  while (!text.empty()) {
    const std::size_t cut = text.find('\n');
    const std::string_view line = Trim(text.substr(0, cut));
    text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Any other group header switches reading off, so an Exec line under "[Desktop Action new]"
      // cannot replace the main one.
      inEntry = line == "[Desktop Entry]";
      sawEntry = sawEntry || inEntry;
      continue;
    }
    if (!inEntry) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    const std::string value(Trim(line.substr(eq + 1)));
    // Keys must match exactly, so a translated "Name[de]" is passed over. A repeated key
    // overwrites the earlier value.
    if (key == "Exec") {
      const std::vector<std::string> words = ExecWords(value);
      if (words.empty()) continue;
      data.desktopTarget = Utf8ToWide(FindOnPath(words[0]));
      std::string arguments;
      for (std::size_t i = 1; i < words.size(); ++i) {
        // Words with a space are quoted again so that the joined string keeps their limits: for
        // app "a b" c the arguments are "a b" c.
        if (!arguments.empty()) arguments += ' ';
        arguments += words[i].find(' ') != std::string::npos ? "\"" + words[i] + "\"" : words[i];
      }
      data.arguments = Utf8ToWide(arguments);
    } else if (key == "Icon") {
      data.iconLocation = Utf8ToWide(value);
    } else if (key == "Path") {
      data.workingDirectory = Utf8ToWide(value);
    } else if (key == "Name") {
      data.description = Utf8ToWide(value);
    }
  }
  // Text without the group header is no shortcut at all; an entry that merely lacks Exec is still
  // returned, with an empty target.
  if (!sawEntry) return std::nullopt;
  return data;
}

}  // namespace win32

namespace {

constexpr std::size_t kMaxLinkFileSize = 1 << 20;  // shortcuts are a few kilobytes

// cch counts the terminator: with 4, "abcdef" becomes "abc". A cut text still gives S_OK.
HRESULT CopyOut(const std::wstring& text, LPWSTR out, int cch) {
  if (!out || cch <= 0) return E_INVALIDARG;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(cch - 1));
  std::wmemcpy(out, text.data(), n);
  out[n] = L'\0';
  return S_OK;
}

// `relative` taken from `folder`: "." and ".." steps are folded, '\\' and '/' both separate,
// and the folder's own separator style is kept.
std::wstring ResolveRelative(const std::wstring& folder, const std::wstring& relative) {
  // With folder "/home/me/links/" and relative "..\app.exe" the separator is '/' and the result
  // "/home/me/app.exe".
  const wchar_t separator = folder.find(L'/') != std::wstring::npos ? L'/' : L'\\';
  const std::wstring joined = folder + relative;
  const bool absolute = !joined.empty() && (joined[0] == L'/' || joined[0] == L'\\');
  const std::vector<std::wstring> pieces = win32::FoldedPathPieces(joined);
  std::wstring out = absolute ? std::wstring(1, separator) : std::wstring();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i) out += separator;
    out += pieces[i];
  }
  return out;
}

}  // namespace

HRESULT CShellLink::Load(LPCWSTR fileName, DWORD) {
  // Clearing first means that a failed load leaves the object empty instead of still answering for
  // the previous link.
  data_.reset();
  linkFolder_.clear();
  if (!fileName || !*fileName) return E_INVALIDARG;
  DWORD error = 0;
  const auto file = win32::MappedFile::Open(fileName, &error);
  if (!file) return HRESULT_FROM_WIN32(error);
  const win32::ByteView bytes = file->bytes();
  if (bytes.size() > kMaxLinkFileSize) return HRESULT_FROM_WIN32(ERROR_BAD_FORMAT);
  data_ = win32::ParseShellLink(bytes);
  if (!data_) data_ = win32::ParseDesktopEntry(bytes.AsString());
  if (!data_) return HRESULT_FROM_WIN32(ERROR_BAD_FORMAT);
  const std::wstring path(fileName);
  const std::size_t cut = path.find_last_of(L"\\/");
  // The trailing separator is kept because ResolveRelative joins folder and relative path without
  // adding one.
  if (cut != std::wstring::npos) linkFolder_ = path.substr(0, cut + 1);
  return S_OK;
}

// Takes the first target that is not empty: local, network, environment, then relative path, with
// the network path moved to the front by SLGP_UNCPRIORITY. If none is found, the buffer holds an
// empty string and the result is S_FALSE.
HRESULT CShellLink::GetPath(LPWSTR file, int cch, WIN32_FIND_DATAW*, DWORD flags) {
  if (!file || cch <= 0) return E_INVALIDARG;
  if (!data_) {
    file[0] = L'\0';
    return E_FAIL;
  }
  std::wstring target;
  if (data_->desktopEntry) {
    target = data_->desktopTarget;
  } else if ((flags & SLGP_UNCPRIORITY) && !data_->networkPath.empty()) {
    target = data_->networkPath;
  } else if (!data_->localPath.empty()) {
    target = data_->localPath;
  } else if (!data_->networkPath.empty()) {
    target = data_->networkPath;
  } else if (!data_->environmentTarget.empty()) {
    target = data_->environmentTarget;
  } else if (!data_->relativePath.empty()) {
    target = ResolveRelative(linkFolder_, data_->relativePath);
  }
  CopyOut(target, file, cch);
  return target.empty() ? S_FALSE : S_OK;
}

// The index is written before the other checks, so it is set (0 with nothing loaded) even when the
// call fails.
HRESULT CShellLink::GetIconLocation(LPWSTR iconPath, int cch, int* iconIndex) {
  if (iconIndex) *iconIndex = data_ ? data_->iconIndex : 0;
  if (!data_) {
    if (iconPath && cch > 0) iconPath[0] = L'\0';
    return E_FAIL;
  }
  return CopyOut(data_->iconLocation, iconPath, cch);
}

// With nothing loaded this gives an empty text and S_OK, unlike GetPath, which fails. The two
// getters below do the same.
HRESULT CShellLink::GetArguments(LPWSTR arguments, int cch) {
  return CopyOut(data_ ? data_->arguments : std::wstring(), arguments, cch);
}

HRESULT CShellLink::GetWorkingDirectory(LPWSTR folder, int cch) {
  return CopyOut(data_ ? data_->workingDirectory : std::wstring(), folder, cch);
}

HRESULT CShellLink::GetDescription(LPWSTR description, int cch) {
  return CopyOut(data_ ? data_->description : std::wstring(), description, cch);
}
