#pragma once
// Code-page conversion. The "ANSI" code page (CP_ACP, CP_THREAD_ACP, 936) is always GBK,
// whatever the process locale; CP_UTF8 is UTF-8. Wide text is UTF-32 (wchar_t).

#include <string>
#include <string_view>

#include "win32/types.h"

#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_THREAD_ACP 3u
#define CP_GBK 936u
#define CP_UTF8 65001u

#define MB_ERR_INVALID_CHARS 0x00000008u
#define WC_NO_BEST_FIT_CHARS 0x00000400u

// Windows semantics: cbMultiByte / cchWideChar of -1 means "up to and including the NUL";
// an output size of 0 asks for the needed size. Characters that cannot be converted become
// '?' (or U+FFFD when decoding), unless MB_ERR_INVALID_CHARS is given.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int cbMultiByte, LPWSTR dst, int cchWideChar);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int cchWideChar, LPSTR dst, int cbMultiByte,
                        LPCSTR defaultChar, BOOL* usedDefaultChar);

namespace win32 {
// Whole-text conversions for the layer's own use.
std::wstring Decode(std::string_view bytes, UINT codePage);
std::string Encode(std::wstring_view text, UINT codePage);
inline std::wstring AnsiToWide(std::string_view s) { return Decode(s, CP_ACP); }
inline std::string WideToAnsi(std::wstring_view s) { return Encode(s, CP_ACP); }
inline std::wstring Utf8ToWide(std::string_view s) { return Decode(s, CP_UTF8); }
inline std::string WideToUtf8(std::wstring_view s) { return Encode(s, CP_UTF8); }
// UTF-16LE (without BOM) to and from wide text.
std::wstring Utf16LeToWide(std::string_view bytes);
std::string WideToUtf16Le(std::wstring_view text);
// The path a system call gets: wide text with '\\' mapped to '/', in UTF-8. A drive path
// ("C:\\...") is a file of the Wine prefix: <prefix>/dosdevices/c:/...
std::string ToSystemPath(std::wstring_view path);
// The Wine prefix the maker's Windows programs live in: $WINEPREFIX, else ~/.wine.
std::string WinePrefixFolder();
std::wstring FromSystemPath(std::string_view path);
}  // namespace win32
