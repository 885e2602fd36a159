/*
 * Converts bytes to Base64, digests, percent-escapes and other code pages, and reads and lists
 * files. The narrow and wide path overloads both go through SystemPath into one shared helper, so
 * the two forms behave alike. Both digest functions end in Base64Encode, whose line breaks begin
 * only at 76 characters, so their 24 and 28 characters stay on one line. The functions keep no
 * state between calls; failure is reported by return value in the file readers and by exception in
 * the digests and the date.
 */
#include "core/encoding.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <locale>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "win32/codepage.h"

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kGroupsPerLine = 19;  // 19 groups of four characters make a 76-character line

// ASCII is the same text in UTF-8 and in the ANSI code page.
bool IsAscii(const std::string& text) {
  // Taken as unsigned, since a plain char of 0x80 or more can be negative and would pass as ASCII.
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

// Splits three bytes into four 6-bit indexes. "Man" is 4D 61 6E, giving 19, 22, 5 and 46, which is
// "TWFu".
void AppendGroup(std::string& out, const unsigned char* in) {
  out += kBase64Alphabet[in[0] >> 2];
  out += kBase64Alphabet[((in[0] & 0x03) << 4) | (in[1] >> 4)];
  out += kBase64Alphabet[((in[1] & 0x0F) << 2) | (in[2] >> 6)];
  out += kBase64Alphabet[in[2] & 0x3F];
}

// Encodes the last one or two bytes, with zero bits filling the unfinished index: "M" gives "TQ=="
// and "Ma" gives "TWE=". The second byte is read only when count says it exists, so nothing past
// the input is touched.
void AppendRemainder(std::string& out, const unsigned char* in, std::size_t count) {
  if (count == 0) return;
  unsigned char group[3] = {in[0], count > 1 ? in[1] : static_cast<unsigned char>(0), 0};
  out += kBase64Alphabet[group[0] >> 2];
  out += kBase64Alphabet[((group[0] & 0x03) << 4) | (group[1] >> 4)];
  out += count > 1 ? kBase64Alphabet[(group[1] & 0x0F) << 2] : '=';
  out += '=';
}

std::string Base64(const unsigned char* bytes, std::size_t length, bool lineBreaks) {
  std::string out;
  // An upper bound, so the text grows without reallocation: 57 bytes with breaks reserve 76 + 4 +
  // 2 = 82 characters for the 78 produced.
  out.reserve(length / 3 * 4 + 4 + (lineBreaks ? length / 57 * 2 : 0));
  std::size_t whole = length / 3;
  int groupsOnLine = 0;
  for (std::size_t g = 0; g < whole; ++g) {
    AppendGroup(out, bytes + g * 3);
    // The break follows a full line even when no input is left, so exactly 57 bytes end in "\r\n".
    if (lineBreaks && ++groupsOnLine == kGroupsPerLine) {
      out += "\r\n";
      groupsOnLine = 0;
    }
  }
  AppendRemainder(out, bytes + whole * 3, length % 3);
  return out;
}

// The narrow path (ANSI code page) as the system's path.
std::filesystem::path SystemPath(const std::string& ansiPath) {
  return std::filesystem::path(win32::ToSystemPath(win32::AnsiToWide(ansiPath)));
}
std::filesystem::path SystemPath(const wchar_t* widePath) {
  // A null path is treated as an empty one.
  return std::filesystem::path(win32::ToSystemPath(widePath ? widePath : L""));
}

bool IsReadableFile(const std::filesystem::path& path) {
  std::error_code ec;
  // The error_code overload returns false instead of throwing when the path is missing or can't be
  // examined. Opening the file afterwards also tests the access rights.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  return in.is_open();
}

std::int64_t FileLength(const std::filesystem::path& path) {
  std::error_code ec;
  // Directories are refused first, because a stream may open one on POSIX systems and then report
  // a meaningless size.
  if (std::filesystem::is_directory(path, ec)) return -1;
  // Opened at the end, so the first tellg is the size.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in.is_open()) return -1;
  std::streamoff end = in.tellg();
  return end < 0 ? -1 : static_cast<std::int64_t>(end);
}

// Shared reader behind both ReadFileBytes overloads. *out is set to null first and receives a
// buffer only on success, so a caller may delete[] it whatever the result. An offset at or past
// the end is no error: the result is 0 with a zeroed buffer.
std::int64_t ReadBytes(const std::filesystem::path& path, std::int64_t offset, std::int64_t length, char** out) {
  *out = nullptr;
  if (length < 0 || offset < 0) return -1;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return -1;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return -1;
  // Length 0 becomes the whole size, not the rest after offset. With offset 10 in a 100-byte file,
  // 100 bytes are requested, 90 are returned and the last 10 stay zero.
  if (length == 0) {
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0) return -1;
    length = static_cast<std::int64_t>(size);
  }
  // Only the bytes the file does not fill are cleared: a part is read without a pass of zeroes.
  std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(length) + 1]);
  // A stream in a failed state ignores reads, so the flags are reset before the seek to the part.
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
  std::int64_t got = 0;
  if (in.good()) {
    in.read(buffer.get(), static_cast<std::streamsize>(length));
    got = static_cast<std::int64_t>(in.gcount());
  }
  // Clears the unread tail and the one extra byte allocated past length, so the buffer is
  // zero-terminated even after a full read.
  std::memset(buffer.get() + got, 0, static_cast<std::size_t>(length - got) + 1);
  *out = buffer.release();
  return got;
}

}  // namespace

std::string Base64Encode(const unsigned char* bytes, std::size_t length) { return Base64(bytes, length, true); }

int Base64EncodeToBuffer(const unsigned char* bytes, std::size_t length, char** out) {
  std::string text = Base64(bytes, length, false);
  // Room for the padded text and a terminator: 1 byte gives 5 for "TQ==" plus zero, 3 bytes give
  // 8. The buffer is allocated zeroed, which supplies the terminator.
  std::size_t size = length * 4 / 3 + 4;
  char* buffer = new char[size]();
  std::memcpy(buffer, text.data(), text.size());  // text.size() + 1 <= size for every length
  *out = buffer;
  return 1;
}

std::string Md5Base64(const unsigned char* bytes, std::size_t length) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  if (EVP_Digest(bytes, length, digest, &digestLength, EVP_md5(), nullptr) != 1) {
    throw std::runtime_error("MD5 digest failed");
  }
  return Base64Encode(digest, digestLength);
}

std::string HmacSha1Base64(const std::string& key, const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  if (!HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
            data.size(), digest, &digestLength)) {
    throw std::runtime_error("HMAC-SHA1 digest failed");
  }
  return Base64Encode(digest, digestLength);
}

std::string GetGmtDateText() {
  // universal_time() raises "could not convert calendar time to UTC time" when gmtime fails.
  boost::posix_time::ptime now = boost::posix_time::second_clock::universal_time();
  // The locale set up next owns the facet and deletes it with its last copy, so the bare new needs
  // no delete.
  std::ostringstream out;
  // The classic locale keeps day and month names English and digits plain.
  out.imbue(std::locale(std::locale::classic(), new boost::posix_time::time_facet("%a, %d %b %Y %H:%M:%S GMT")));
  out << now;
  return out.str();
}

std::string AnsiToUtf8(const std::string& text) {
  // Pure ASCII skips both conversions; other text goes through wide characters.
  return IsAscii(text) ? text : win32::WideToUtf8(win32::AnsiToWide(text));
}

std::string Utf8ToAnsi(const std::string& text) {
  return IsAscii(text) ? text : win32::WideToAnsi(win32::Utf8ToWide(text));
}

std::string GetTextBetween(const std::string& text, const std::string& startMarker, const std::string& endMarker) {
  std::size_t start = text.find(startMarker);
  start = start == std::string::npos ? 0 : start + startMarker.size();
  // The search begins behind the start marker, so earlier end markers don't count: "a=1;b=2" with
  // "b=" and ";" gives "2".
  std::size_t end = text.find(endMarker, start);
  if (end == std::string::npos) return text.substr(start);
  return text.substr(start, end - start);
}

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  // An empty pattern matches at each position without advancing, so the loop below would never
  // end.
  if (from.empty()) return text;
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  // The scan runs over the source text, never over the output, so replacing "a" with "aa" ends and
  // turns "aa" into "aaaa".
  for (std::size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
    out.append(text, pos, hit - pos);
    out += to;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

bool FileExists(const std::string& path) { return IsReadableFile(SystemPath(path)); }
bool FileExists(const wchar_t* path) { return IsReadableFile(SystemPath(path)); }

std::int64_t GetFileLength(const std::string& path) { return FileLength(SystemPath(path)); }
std::int64_t GetFileLength(const wchar_t* path) { return FileLength(SystemPath(path)); }

std::int64_t ReadFileBytes(const std::string& path, std::int64_t offset, std::int64_t length, char** out) {
  return ReadBytes(SystemPath(path), offset, length, out);
}
std::int64_t ReadFileBytes(const wchar_t* path, std::int64_t offset, std::int64_t length, char** out) {
  return ReadBytes(SystemPath(path), offset, length, out);
}

std::vector<std::string> ListFolderFiles(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  fs::path root = SystemPath(folder);
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return files;
  // Both stepping the iterator and testing an entry can throw; the catch keeps what was gathered
  // so far.
  try {
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
      if (entry.is_directory()) continue;
      // Converted back to an ANSI path, the form the narrow functions here take.
      files.push_back(win32::WideToAnsi(win32::FromSystemPath(entry.path().string())));
    }
  } catch (const fs::filesystem_error& e) {
    std::cerr << e.what() << '\n';
  }
  return files;
}

std::string CURLEncode::URLEncode(const std::string& text) {
  std::string out;
  // Worst case: each byte becomes three characters.
  out.reserve(text.size() * 3);
  for (char c : text) {
    if (IsUnsafe(c)) {
      out += EncodeChar(c);
    } else {
      out += c;
    }
  }
  return out;
}

std::string CURLEncode::EncodeChar(char c) {
  // Unsigned before the shift, so byte 0xE4 gives "%E4" rather than a sign-extended value.
  unsigned char byte = static_cast<unsigned char>(c);
  return {'%', ToHex(byte >> 4), ToHex(byte & 0x0F)};
}

char CURLEncode::ToHex(int value) { return "0123456789ABCDEF"[value & 0x0F]; }

bool CURLEncode::IsUnsafe(char c) {
  static constexpr char kUnsafeSet[] = "\"<>%\\^[]`+$,@;!#?=&";
  signed char s = static_cast<signed char>(c);
  // This test also catches the zero byte, which strchr below would otherwise find as the set's
  // terminator. Characters in neither test, such as "/", ":", "-" and "_", stay as they are.
  if (s <= 0x20 || s > 0x7A) return true;  // blanks, controls, bytes of 0x80 and above, "{|}~" and DEL
  return std::strchr(kUnsafeSet, c) != nullptr;
}
