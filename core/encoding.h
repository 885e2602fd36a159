#pragma once
// Encoding and hashing helpers on narrow byte strings, shared by the server protocol and the
// object-storage client: Base64, MD5 and HMAC-SHA1 digests as Base64, the HTTP date, ANSI <-> UTF-8,
// text cutting and replacing, small file readers, a folder listing and the percent-encoder.
//
// Texts are byte strings whose code page the caller decides. Narrow paths are in the ANSI code page
// (GBK), as the narrow file functions of the system take them; '\\' and '/' both separate.
// Every function is re-entrant.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Standard Base64 (RFC 4648 alphabet, "=" padding) with "\r\n" after every 76 characters.
std::string Base64Encode(const unsigned char* bytes, std::size_t length);
inline std::string Base64Encode(std::string_view bytes) {
  return Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Standard Base64 without line breaks into a new zero-terminated buffer of length * 4 / 3 + 4 bytes
// (*out; the caller frees it with delete[]). Returns 1.
int Base64EncodeToBuffer(const unsigned char* bytes, std::size_t length, char** out);

// MD5 of the bytes; the 16-byte digest as Base64Encode text (the "Content-Md5" header).
std::string Md5Base64(const unsigned char* bytes, std::size_t length);
inline std::string Md5Base64(std::string_view bytes) {
  return Md5Base64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// HMAC-SHA1 of the data keyed with the key; the 20-byte digest as Base64Encode text.
std::string HmacSha1Base64(const std::string& key, const std::string& data);

// The current UTC time as "%a, %d %b %Y %H:%M:%S GMT" with English names, whatever the locale.
// Throws std::runtime_error("could not convert calendar time to UTC time") when the clock fails.
std::string GetGmtDateText();

// ANSI code page <-> UTF-8; characters without an ANSI form become "?".
std::string AnsiToUtf8(const std::string& text);
std::string Utf8ToAnsi(const std::string& text);

// The text after the first start marker (from the beginning when absent) up to the first following
// end marker (to the end when absent).
std::string GetTextBetween(const std::string& text, const std::string& startMarker, const std::string& endMarker);

// Every occurrence of `from` replaced by `to`, scanning on after each inserted text; an empty `from`
// leaves the text unchanged.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to);

// True when the path names a regular file that opens for reading (a folder is not a file).
bool FileExists(const std::string& path);
bool FileExists(const wchar_t* path);

// The file's size in bytes, -1 when it does not open. 64-bit, so files of 2 GiB and more are sized
// correctly.
std::int64_t GetFileLength(const std::string& path);
std::int64_t GetFileLength(const wchar_t* path);

// Reads `length` bytes from `offset` (a length of 0 means the file's whole size) into a new zeroed
// buffer of that length (*out; the caller frees it with delete[]). Returns the number of bytes
// actually read, which is short when the file ends early; -1 (and *out null) when the file does not
// open or the length is negative.
std::int64_t ReadFileBytes(const std::string& path, std::int64_t offset, std::int64_t length, char** out);
std::int64_t ReadFileBytes(const wchar_t* path, std::int64_t offset, std::int64_t length, char** out);

// Paths of the entries directly in the folder that are not folders, in directory order; empty when
// the path is not a folder. A file-system error ends the listing (its text goes to std::cerr) and
// the paths gathered so far are returned.
std::vector<std::string> ListFolderFiles(const std::string& folder);

// Percent-encoding of unsafe bytes as "%" and two upper-case hexadecimal digits.
class CURLEncode {
 public:
  static std::string URLEncode(const std::string& text);
  static std::string EncodeChar(char c);  // "%" + two upper-case hex digits
  static char ToHex(int value);           // 0..15 -> '0'..'9', 'A'..'F'
  static bool IsUnsafe(char c);
};
