#include "win32/codepage.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win32/error.h"

namespace {

const char* CharsetName(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_THREAD_ACP:
    case CP_GBK: return "GBK";
    case CP_UTF8: return "UTF-8";
    default: return nullptr;
  }
}

// Open converters, kept for reuse and never closed: opening one per call is slow, and closing
// the last one of a pair unloads its converter module while other threads may be loading it.
class ConverterPool {
 public:
  iconv_t Take(const char* to, const char* from) {
    {
      std::lock_guard<std::mutex> lock(lock_);
      auto& idle = idle_[{to, from}];
      if (!idle.empty()) {
        iconv_t cd = idle.back();
        idle.pop_back();
        return cd;
      }
    }
    return iconv_open(to, from);
  }
  void Give(const char* to, const char* from, iconv_t cd) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
    std::lock_guard<std::mutex> lock(lock_);
    idle_[{to, from}].push_back(cd);
  }

 private:
  std::mutex lock_;
  std::map<std::pair<std::string, std::string>, std::vector<iconv_t>> idle_;
};

ConverterPool& Pool() {
  static ConverterPool* pool = new ConverterPool;  // lives until the process ends
  return *pool;
}

// Wide text as iconv holds it inside (UCS-4 in the machine's order, which is what wchar_t holds
// here): a converter between it and a code page is one step, with no buffer between steps and no
// converter module of its own. It lets any 32-bit value through, so text that holds values which
// are no Unicode character goes through the checking form, which replaces them.
constexpr char kWideCharset[] = "WCHAR_T";
constexpr char kCheckedWideCharset[] = "UTF-32LE";
static_assert(sizeof(wchar_t) == 4 && std::endian::native == std::endian::little, "wide text is UTF-32LE in wchar_t");

bool IsWideCharset(const char* charset) {
  return std::strcmp(charset, kWideCharset) == 0 || std::strcmp(charset, kCheckedWideCharset) == 0;
}

bool AllUnicode(std::wstring_view text) {
  for (wchar_t c : text) {
    const auto u = static_cast<std::uint32_t>(c);
    if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return false;
  }
  return true;
}

const char* WideCharsetFor(std::wstring_view text) { return AllUnicode(text) ? kWideCharset : kCheckedWideCharset; }

// Converts with iconv; characters that do not convert are replaced by `replacement` (or the
// call fails when `strict`). Returns false when the code page is unknown or strict failed.
bool Convert(const char* from, const char* to, const char* in, size_t inLen, std::string& out, const char* replacement,
             size_t replacementLen, bool strict) {
  iconv_t cd = Pool().Take(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
  out.reserve(inLen * 4 + 8);
  char buffer[4096];
  char* inPtr = const_cast<char*>(in);
  size_t inLeft = inLen;
  bool ok = true;
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    if (r != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    if (strict) {
      ok = false;
      break;
    }
    // EILSEQ or EINVAL: skip one unit of input and put the replacement in its place.
    size_t unit = IsWideCharset(from) ? 4 : std::strcmp(from, "UTF-16LE") == 0 ? 2 : 1;
    if (unit > inLeft) unit = inLeft;
    inPtr += unit;
    inLeft -= unit;
    out.append(replacement, replacementLen);
  }
  if (ok) {
    char* outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
  }
  Pool().Give(to, from, cd);
  return ok;
}

std::wstring FromUtf32Bytes(const std::string& bytes) {
  std::wstring out(bytes.size() / 4, L'\0');
  std::memcpy(out.data(), bytes.data(), out.size() * 4);
  return out;
}

// Both code pages of this layer keep ASCII as it is, so text of ASCII alone needs no converter.
bool IsAscii(std::string_view bytes) {
  for (unsigned char c : bytes)
    if (c >= 0x80) return false;
  return true;
}

bool IsAscii(std::wstring_view text) {
  for (wchar_t c : text)
    if (static_cast<std::uint32_t>(c) >= 0x80) return false;
  return true;
}

constexpr char kReplacementUtf32[4] = {static_cast<char>(0xFD), static_cast<char>(0xFF), 0, 0};

// Decodes `from` into wide text, each byte sequence that does not convert replaced by U+FFFD (or
// the call fails when `strict`).
bool DecodeToWide(const char* from, const char* in, size_t inLen, std::wstring& wide, bool strict) {
  std::string out;
  bool ok = Convert(from, kWideCharset, in, inLen, out, kReplacementUtf32, 4, strict);
  wide = FromUtf32Bytes(out);
  if (ok && !AllUnicode(wide)) {  // a decoder let a value beyond Unicode through
    ok = Convert(from, kCheckedWideCharset, in, inLen, out, kReplacementUtf32, 4, strict);
    wide = FromUtf32Bytes(out);
  }
  return ok;
}

}  // namespace

namespace win32 {

std::wstring Decode(std::string_view bytes, UINT codePage) {
  const char* charset = CharsetName(codePage);
  if (!charset) return {};
  if (IsAscii(bytes)) return std::wstring(bytes.begin(), bytes.end());
  std::wstring wide;
  DecodeToWide(charset, bytes.data(), bytes.size(), wide, false);
  return wide;
}

std::string Encode(std::wstring_view text, UINT codePage) {
  const char* charset = CharsetName(codePage);
  if (!charset) return {};
  if (IsAscii(text)) return std::string(text.begin(), text.end());
  std::string out;
  Convert(WideCharsetFor(text), charset, reinterpret_cast<const char*>(text.data()), text.size() * 4, out, "?", 1,
          false);
  return out;
}

std::wstring Utf16LeToWide(std::string_view bytes) {
  std::wstring wide;
  DecodeToWide("UTF-16LE", bytes.data(), bytes.size() & ~size_t{1}, wide, false);
  return wide;
}

std::string WideToUtf16Le(std::wstring_view text) {
  std::string out;
  Convert(WideCharsetFor(text), "UTF-16LE", reinterpret_cast<const char*>(text.data()), text.size() * 4, out, "?\0", 2,
          false);
  return out;
}

std::string WinePrefixFolder() {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix && *prefix) return prefix;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.wine";
}

std::string ToSystemPath(std::wstring_view path) {
  std::wstring p(path);
  for (auto& c : p)
    if (c == L'\\') c = L'/';
  // A Windows drive path ("C:\Program Files\...") names a file of the Wine prefix, where the
  // Windows programs live: its dosdevices folder holds one link per drive ("c:").
  const bool drivePath = p.size() >= 3 && p[1] == L':' && p[2] == L'/' &&
                         ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z'));
  if (drivePath) {
    wchar_t drive = p[0] >= L'A' && p[0] <= L'Z' ? static_cast<wchar_t>(p[0] - L'A' + L'a') : p[0];
    return WinePrefixFolder() + "/dosdevices/" + static_cast<char>(drive) + ":" + WideToUtf8(p.substr(2));
  }
  return WideToUtf8(p);
}

std::wstring FromSystemPath(std::string_view path) { return Utf8ToWide(path); }

}  // namespace win32

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int cbMultiByte, LPWSTR dst, int cchWideChar) {
  const char* charset = CharsetName(codePage);
  if (!src || !charset || cbMultiByte == 0 || cchWideChar < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t len = cbMultiByte < 0 ? std::strlen(src) + 1 : static_cast<size_t>(cbMultiByte);
  std::wstring wide;
  if (!DecodeToWide(charset, src, len, wide, (flags & MB_ERR_INVALID_CHARS) != 0)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  if (cchWideChar == 0) return static_cast<int>(wide.size());
  if (wide.size() > static_cast<size_t>(cchWideChar)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dst, wide.data(), wide.size() * sizeof(wchar_t));
  return static_cast<int>(wide.size());
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR src, int cchWideChar, LPSTR dst, int cbMultiByte,
                        LPCSTR defaultChar, BOOL* usedDefaultChar) {
  const char* charset = CharsetName(codePage);
  if (!src || !charset || cchWideChar == 0 || cbMultiByte < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t len = cchWideChar < 0 ? std::wcslen(src) + 1 : static_cast<size_t>(cchWideChar);
  const char* repl = (defaultChar && codePage != CP_UTF8) ? defaultChar : "?";
  const char* wideCharset = WideCharsetFor(std::wstring_view(src, len));
  std::string out;
  std::string strictOut;
  bool clean = Convert(wideCharset, charset, reinterpret_cast<const char*>(src), len * 4, strictOut, "", 0, true);
  if (clean) {
    out = std::move(strictOut);
  } else {
    Convert(wideCharset, charset, reinterpret_cast<const char*>(src), len * 4, out, repl, std::strlen(repl), false);
  }
  if (usedDefaultChar) *usedDefaultChar = clean ? FALSE : TRUE;
  if (cbMultiByte == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(cbMultiByte)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dst, out.data(), out.size());
  return static_cast<int>(out.size());
}
